#pragma once
// The name in a raw node text "USE name", which the X3D XML encoding writes
// as a USE element.

#include <string_view>

namespace KelVrmlA {

// "USE name" (blanks around allowed): the name, or empty for any other text.
inline std::string_view UsedName(std::string_view raw) {
  constexpr std::string_view kBlanks = " \t\r\n,";
  const auto begin = raw.find_first_not_of(kBlanks);
  if (begin == std::string_view::npos || raw.substr(begin, 3) != "USE") return {};
  raw.remove_prefix(begin + 3);
  const auto name = raw.find_first_not_of(kBlanks);
  if (name == 0 || name == std::string_view::npos) return {};
  raw.remove_prefix(name);
  const auto end = raw.find_first_of(kBlanks);
  if (end != std::string_view::npos && raw.find_first_not_of(kBlanks, end) != std::string_view::npos) return {};
  return raw.substr(0, end);
}

}  // namespace KelVrmlA
