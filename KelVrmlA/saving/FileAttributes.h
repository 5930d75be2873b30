#pragma once
// Private to the library: the extended attributes a file keeps when a save
// replaces it with a new one.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace KelVrmlA::detail {

// A file's access ACL (system.posix_acl_access), its user.* attributes and
// every other extended attribute the process can see, but the security.*
// ones: the system gives a new file its own label, and file capabilities are
// not to be handed on by a save.
class FileAttributes {
 public:
  // Those of the file `name` in `folder`, which `status` describes; nullopt
  // when one of them cannot be read (a user.* attribute of a file the process
  // may not read), so that the file has to be written in place.
  static std::optional<FileAttributes> Read(int folder, const std::string& name, const struct stat& status);

  // Gives them to the new file `file`, and takes away an ACL it inherited
  // from its folder that the old one did not have; false when one cannot be
  // set there.
  bool ApplyTo(int file) const;

 private:
  std::vector<std::pair<std::string, std::string>> attributes_;  // name, value
  bool hasAcl_ = false;
};

}  // namespace KelVrmlA::detail
