#pragma once
// The file on this machine that a url names, for writers that hold a
// texture's image in the file they write.

#include <string>
#include <string_view>

namespace KelVrmlA {

// A relative name or a file: url (file:///path, file://localhost/path),
// percent-decoded, relative names looked up in `folder` (empty: the current
// folder); empty for a url that names no file here (the web, another host).
std::string LocalFileOfUrl(std::string_view url, const std::string& folder);

}  // namespace KelVrmlA
