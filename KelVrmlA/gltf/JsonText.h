#pragma once
// JSON text built piece by piece, commas and escapes taken care of. Reals
// are written in their shortest form that reads back as the same double.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KelVrmlA::gltf {

class JsonText {
 public:
  explicit JsonText(std::string& out) : out_(out) {}

  JsonText& Key(std::string_view name);
  JsonText& BeginObject();
  JsonText& EndObject();
  JsonText& BeginArray();
  JsonText& EndArray();
  JsonText& String(std::string_view text);
  JsonText& Number(double value);
  JsonText& Integer(std::int64_t value);
  JsonText& Bool(bool value);
  // A value whose JSON text is already made.
  JsonText& Raw(std::string_view json);

  // Shorthands for a member.
  JsonText& Member(std::string_view name, std::string_view text) { return Key(name).String(text); }
  JsonText& Member(std::string_view name, double value) { return Key(name).Number(value); }
  JsonText& IntegerMember(std::string_view name, std::int64_t value) { return Key(name).Integer(value); }
  template <class List>
  JsonText& Numbers(std::string_view name, const List& values) {
    Key(name).BeginArray();
    for (double value : values) Number(value);
    return EndArray();
  }

 private:
  void BeforeValue();

  std::string& out_;
  // One flag a container that is open: whether it has an item yet.
  std::vector<bool> hasItem_;
  bool afterKey_ = false;
};

// `text` quoted as a JSON string; bytes that are no UTF-8 are written as
// U+FFFD, so the text is always valid.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace KelVrmlA::gltf
