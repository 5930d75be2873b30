#include "formats/Names.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace KelVrmlA {

namespace {

// VRML 2.0 identifiers: no leading digit or sign, none of the characters that
// separate or start other tokens, and not a keyword. Bytes above 0x7f (UTF-8)
// are allowed.
bool IsVrmlName(std::string_view name) {
  static constexpr std::string_view kKeywords[] = {
      "DEF", "EXTERNPROTO", "FALSE", "IS",        "NULL",     "PROTO",        "ROUTE",
      "TO",  "TRUE",        "USE",   "eventIn", "eventOut", "exposedField", "field"};
  if (name.empty() || (name[0] >= '0' && name[0] <= '9') || name[0] == '+' || name[0] == '-') return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return false;
    if (std::string_view("\"#',.[\\]{}").find(c) != std::string_view::npos) return false;
  }
  return std::find(std::begin(kKeywords), std::end(kKeywords), name) == std::end(kKeywords);
}

// The classic X3D encoding reserves more words than VRML 2.0, and the colon,
// which separates a component from its level.
bool IsX3dName(std::string_view name) {
  static constexpr std::string_view kKeywords[] = {
      "AS",        "COMPONENT",  "EXPORT",      "IMPORT",         "META",       "PROFILE",
      "UNIT",      "inputOnly",  "outputOnly",  "initializeOnly", "inputOutput"};
  return IsVrmlName(name) && name.find(':') == std::string_view::npos &&
         std::find(std::begin(kKeywords), std::end(kKeywords), name) == std::end(kKeywords);
}

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the UTF-8 sequence at text[i], advancing i; kInvalid for anything
// that is not a shortest-form encoding of a code point.
char32_t Decode(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int more;
  char32_t code;
  char32_t least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3, code = lead & 0x07, least = 0x10000;
  } else {
    return kInvalid;
  }
  for (int k = 0; k < more; ++k) {
    if (i >= text.size()) return kInvalid;
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return kInvalid;
    code = (code << 6) | (next & 0x3F);
    ++i;
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalid;
  return code;
}

bool IsXmlNameStart(char32_t c) {
  return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsXmlNameChar(char32_t c) {
  return IsXmlNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// An XML name without a colon (an NCName), as X3D's IDs and element names
// must be.
bool IsXmlName(std::string_view name) {
  std::size_t i = 0;
  bool first = true;
  while (i < name.size()) {
    const char32_t c = Decode(name, i);
    if (c == kInvalid || !(first ? IsXmlNameStart(c) : IsXmlNameChar(c))) return false;
    first = false;
  }
  return !first;
}

}  // namespace

bool IsName(std::string_view name, TVrmlNameRules rules) {
  switch (rules) {
    case TVrmlNameRules::Vrml: return IsVrmlName(name);
    case TVrmlNameRules::X3dClassic: return IsX3dName(name);
    // The XML file is also read as X3D, whose names follow the classic rule.
    case TVrmlNameRules::X3dXml: return IsX3dName(name) && IsXmlName(name);
  }
  return false;
}

// Readers of VRML 2.0 that also read X3D (tovrmlx3d) stop at these X3D
// statements where a node's type should stand; as DEF names they read them.
bool IsX3dStatement(std::string_view type) {
  static constexpr std::string_view kStatements[] = {"AS", "EXPORT", "IMPORT", "META"};
  return std::find(std::begin(kStatements), std::end(kStatements), type) != std::end(kStatements);
}

std::string_view NameKind(TVrmlNameRules rules) {
  switch (rules) {
    case TVrmlNameRules::Vrml: return "a VRML name";
    case TVrmlNameRules::X3dClassic: return "an X3D name";
    case TVrmlNameRules::X3dXml: return "an X3D XML name";
  }
  return "a name";
}

std::size_t FirstNonXmlByte(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x80) {
      ++i;
      continue;
    }
    if (byte < 0x20) {
      if (byte != '\t' && byte != '\n' && byte != '\r') return at;
      ++i;
      continue;
    }
    const char32_t c = Decode(text, i);
    if (c == kInvalid || c == 0xFFFE || c == 0xFFFF) return at;
  }
  return std::string_view::npos;
}

}  // namespace KelVrmlA
