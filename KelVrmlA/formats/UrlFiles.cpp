/*
 * Turns a url into a path on this machine, or into an empty string where it names no local file.
 * LocalFileOfUrl cuts the fragment and query, then takes off scheme and host, and decodes percent
 * escapes only after that, so an escaped '#' or '?' stays part of the name. The folder goes in
 * front last, when the path has no leading slash.
 */
#include "formats/UrlFiles.h"

namespace KelVrmlA {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "%20" becomes 2 * 16 + 0 = 32, a space; an incomplete or non-hex escape, as in "100%", is
    // copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// The url's scheme ("http"), or empty for a path.
std::string_view SchemeOf(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon < 2) return {};  // "C:" stays a path's drive.
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // A slash before the colon ends up here, so "maps/a:b.png" is a path.
    if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) return {};
  }
  return url.substr(0, colon);
}

// Setting bit 0x20 folds ASCII letters, which is exact here because both callers compare with a
// word of letters only.
bool SameInAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

}  // namespace

std::string LocalFileOfUrl(std::string_view url, const std::string& folder) {
  // A fragment or query is no part of a file's name.
  url = url.substr(0, url.find_first_of("#?"));
  const std::string_view scheme = SchemeOf(url);
  if (!scheme.empty()) {
    if (!SameInAnyCase(scheme, "file")) return {};
    url.remove_prefix(scheme.size() + 1);
    if (url.substr(0, 2) == "//") {
      url.remove_prefix(2);
      // Only this machine's files: file:///path or file://localhost/path.
      const std::size_t slash = url.find('/');
      if (slash == std::string_view::npos) return {};
      const std::string_view host = url.substr(0, slash);
      if (!host.empty() && !SameInAnyCase(host, "localhost")) return {};
      // The slash stays, which makes the path absolute and keeps the folder off it.
      url.remove_prefix(slash);
    }
  }
  std::string path = PercentDecoded(url);
  if (path.empty()) return {};
  if (path.front() != '/' && !folder.empty()) path = folder + (folder.back() == '/' ? "" : "/") + path;
  return path;
}

}  // namespace KelVrmlA
