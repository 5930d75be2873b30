/*
 * Builds JSON text by appending to a string, with commas and escapes taken care of. Each value or
 * key first passes through BeforeValue, which decides on the comma from a stack with one flag per
 * open object or array. The caller must pair the Begin and End calls and follow each Key with one
 * value; nothing checks this.
 */
#include "gltf/JsonText.h"

#include <charconv>
#include <cstdio>

namespace KelVrmlA::gltf {

namespace {

// The length of the UTF-8 sequence at the start of `text`, 0 if there is none.
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong forms, so
  // none of them may lead.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                           : lead >= 0xF0 && lead <= 0xF4                                  ? 4
                                                                                                           : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  // Overlong forms, surrogates and values past U+10FFFF.
  if (length == 3 && ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0))) return 0;
  if (length == 4 && ((lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))) return 0;
  return length;
}

}  // namespace

// Valid UTF-8 is copied as it is. A byte that starts no valid sequence becomes U+FFFD, and reading
// resumes at the next byte: in "a\xE9b" the middle byte is replaced and the b survives.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  while (!text.empty()) {
    const char c = text.front();
    const std::size_t length = Utf8Length(text);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      text.remove_prefix(1);
      continue;
    }
    if (length > 1) {
      out.append(text.substr(0, length));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
    text.remove_prefix(length);
  }
  out += '"';
}

// In {"a":1,"b":2} the key a finds no item and sets the flag, 1 follows a key and gets no comma,
// and the key b gets one. At the outermost level the stack is empty.
void JsonText::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!hasItem_.empty()) {
    if (hasItem_.back()) out_ += ',';
    hasItem_.back() = true;
  }
}

JsonText& JsonText::Key(std::string_view name) {
  BeforeValue();
  AppendJsonString(out_, name);
  out_ += ':';
  afterKey_ = true;
  return *this;
}

JsonText& JsonText::BeginObject() {
  BeforeValue();
  out_ += '{';
  hasItem_.push_back(false);
  return *this;
}

JsonText& JsonText::EndObject() {
  out_ += '}';
  hasItem_.pop_back();
  return *this;
}

JsonText& JsonText::BeginArray() {
  BeforeValue();
  out_ += '[';
  hasItem_.push_back(false);
  return *this;
}

JsonText& JsonText::EndArray() {
  out_ += ']';
  hasItem_.pop_back();
  return *this;
}

JsonText& JsonText::String(std::string_view text) {
  BeforeValue();
  AppendJsonString(out_, text);
  return *this;
}

JsonText& JsonText::Number(double value) {
  BeforeValue();
  if (value == 0) value = 0;  // no "-0"
  // to_chars gives the shortest text that reads back as the same double, at most 24 characters.
  // The value must be finite, as JSON has no infinity or NaN.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out_.append(text, result.ptr);
  return *this;
}

JsonText& JsonText::Integer(std::int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
  return *this;
}

JsonText& JsonText::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

// The text must be one complete JSON value; it is neither checked nor escaped.
JsonText& JsonText::Raw(std::string_view json) {
  BeforeValue();
  out_ += json;
  return *this;
}

}  // namespace KelVrmlA::gltf
