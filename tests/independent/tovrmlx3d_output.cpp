/*
 * Turns what tovrmlx3d prints into values that can be compared between runs. Its stderr text has
 * the scene's path masked, is grouped into messages and sorted. Its classic-encoding output is
 * read twice: as tokens, to count nodes and USEs by type, and as trimmed, sorted lines without the
 * header.
 */
#include "vrml_independent_checks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace vrml_independent {
namespace {

void ReplaceAll(std::string& text, std::string_view piece, std::string_view replacement) {
  if (piece.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains the piece cannot
  // loop forever.
  for (auto at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + replacement.size()))
    text.replace(at, piece.size(), replacement);
}

// The words, strings and brackets of classic-encoding text; comments and
// separators (blanks, commas) dropped. A string keeps its quotes, so that it
// never passes for a word.
std::vector<std::string> Tokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      const std::size_t start = i++;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      // The increment takes the closing quote into the token. In an unterminated string i may end
      // up past the end of the text; substr then cuts the length to what is there.
      tokens.emplace_back(text.substr(start, ++i - start));
    } else if (c == '{' || c == '}' || c == '[' || c == ']') {
      tokens.emplace_back(1, c);
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
      ++i;
    } else {
      const std::size_t start = i;
      constexpr std::string_view kWordEnds = " \t\r\n,{}[]\"#";
      while (i < text.size() && kWordEnds.find(text[i]) == std::string_view::npos) ++i;
      tokens.emplace_back(text.substr(start, i - start));
    }
  }
  return tokens;
}

bool IsHeaderLine(std::string_view line) {
  return line.empty() || line.starts_with('#') || line.starts_with("PROFILE ") ||
         line.starts_with("META ") || line.starts_with("COMPONENT ") || line.starts_with("UNIT ");
}

}  // namespace

std::vector<std::string> Tovrmlx3dMessages(const ConvertResult& result, const std::string& scenePath) {
  std::string text = result.errorOutput;
  // The full path goes first: were the bare file name replaced before it, the directory would stay
  // in the text and differ between folders.
  ReplaceAll(text, std::filesystem::absolute(scenePath).string(), "<file>");
  ReplaceAll(text, std::filesystem::path(scenePath).filename().string(), "<file>");
  std::vector<std::string> messages;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Text ahead of the first prefixed line opens a message of its own, since back() needs one to
    // append to.
    if (line.starts_with("tovrmlx3d:") || messages.empty())
      messages.push_back(line);
    else
      messages.back() += "\n" + line;
  }
  std::sort(messages.begin(), messages.end());
  return messages;
}

ConvertedScene ReadConvertedScene(std::string_view classicText) {
  ConvertedScene scene;
  const std::vector<std::string> tokens = Tokens(classicText);
  std::map<std::string, std::string, std::less<>> typeOfName;
  // Starts at 1 because both cases look back one token. In DEF A Shape { the brace has index 3,
  // Shape 2, A 1 and DEF 0; a later USE A then counts under Shape.
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i] == "{" && std::isalpha(static_cast<unsigned char>(tokens[i - 1].front()))) {
      const std::string& type = tokens[i - 1];
      ++scene.nodeCounts[type];
      if (i >= 3 && tokens[i - 3] == "DEF") typeOfName[tokens[i - 2]] = type;
    } else if (tokens[i - 1] == "USE") {
      const auto defined = typeOfName.find(tokens[i]);
      ++scene.useCounts[defined == typeOfName.end() ? "<undefined " + tokens[i] + ">" : defined->second];
    }
  }

  std::istringstream lines{std::string(classicText)};
  for (std::string line; std::getline(lines, line);) {
    const auto first = line.find_first_not_of(" \t");
    const auto last = line.find_last_not_of(" \t\r");
    line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    if (!IsHeaderLine(line)) scene.sortedLines.push_back(line);
  }
  std::sort(scene.sortedLines.begin(), scene.sortedLines.end());
  return scene;
}

}  // namespace vrml_independent
