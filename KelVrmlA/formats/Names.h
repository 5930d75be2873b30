#pragma once
// Which texts are names (DEF names, node types) under each format's rules, and which
// texts XML can hold.

#include <string_view>

#include "KelVrmlA/VrmlFormats.h"

namespace KelVrmlA {

// A DEF name or node type that readers following `rules` take as one name.
bool IsName(std::string_view name, TVrmlNameRules rules);
// A node type that VRML 2.0 allows but some of its readers stop at.
bool IsX3dStatement(std::string_view type);
// What the error message calls such a name: "a VRML name".
std::string_view NameKind(TVrmlNameRules rules);

// The first byte of `text` that XML cannot hold in an attribute (a control
// character other than tab, CR and LF; a byte that is not part of valid
// UTF-8; U+FFFE or U+FFFF), or npos.
std::size_t FirstNonXmlByte(std::string_view text);

}  // namespace KelVrmlA
