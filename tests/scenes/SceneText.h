#pragma once
// Small readers of scene texts for the tests: lines, and the items of a list
// field found after a marker.

#include <string>
#include <string_view>
#include <vector>

#include "ExampleTable.h"
#include "test_files.h"

namespace scene_test {

using test_files::ReadFile;

// The text the examples window shows for a scene or sample identifier.
inline std::string SceneText(int id) {
  const KelScenes::TExample* example = KelScenes::FindExample(id);
  if (!example) return {};
  KelVrmlA::TKelVRMLFile file;
  example->Build(file);
  KelVrmlA::TVrmlWriteOptions options;
  options.LineBreak.clear();
  return file.GetText(options);
}

// The pieces of text between separators; a separator at the end starts no
// piece.
inline std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  while (!text.empty()) {
    const auto end = text.find(separator);
    pieces.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + separator.size());
  }
  return pieces;
}

// The lines of a text whose every line ends with CR LF; a last line
// without its CR LF is kept as it is.
inline std::vector<std::string> Lines(std::string_view text) { return Split(text, "\r\n"); }

// The comma-separated items of the bracketed list that starts right after
// the first occurrence of `marker` (which ends with "["). Empty when the
// marker is missing.
inline std::vector<std::string> ListAfter(std::string_view line, std::string_view marker) {
  const auto at = line.find(marker);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = line.substr(at + marker.size());
  return Split(rest.substr(0, rest.find(']')), ",");
}

inline int CountOf(std::string_view text, std::string_view piece) {
  int count = 0;
  for (auto at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1))
    ++count;
  return count;
}

}  // namespace scene_test
