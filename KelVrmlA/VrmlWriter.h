#pragma once
// The one growing buffer that every node and value appends its text to.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "KelVrmlA/VrmlFormat.h"

namespace KelVrmlA {

// Takes finished text away from a writer, e.g. to a file, so that a long
// scene never has to be held whole.
class VrmlDrain {
 public:
  virtual ~VrmlDrain() = default;
  // Consumes text and leaves it empty.
  virtual void Take(std::string& text) = 0;
};

class VrmlWriter {
 public:
  // The number settings are read once here: the separator in force on this
  // thread and the precision.
  explicit VrmlWriter(VrmlDrain* drain = nullptr)
      : drain_(drain),
        separator_(detail::CurrentDecimalSeparator()),
        precision_(detail::CurrentPrecision()) {}

  void Put(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) {
    *Room(1) = c;
    ++used_;
  }
  void Plain(double value) {
    used_ += detail::WritePlain(Room(detail::kMaxNumberLength), value, separator_, precision_);
  }
  void Short(double value) {
    used_ += detail::WriteShort(Room(detail::kMaxNumberLength), value, separator_, precision_);
  }
  void Int(std::int32_t value) { used_ += detail::WriteInt(Room(detail::kMaxNumberLength), value); }
  // Writes text between double quotes, escaping quotes and backslashes as
  // VRML strings require.
  void Quoted(std::string_view text);

  // A field item's lead: VrmlLineBreak, then the literal (" diffuseColor ").
  void Field(std::string_view literal) {
    Put(VrmlLineBreak);
    Put(literal);
  }

  // A field item for a value, list or node that may be missing: nothing is
  // written while it is.
  template <class Value>
  void OptionalField(std::string_view literal, const Value* value) {
    if (value == nullptr) return;
    Field(literal);
    value->AppendText(*this);
  }

  // Called between list items: hands the text so far to the drain once it
  // has grown large.
  void Checkpoint() {
    if (drain_ != nullptr && used_ >= kDrainSize) Flush();
  }
  // Hands everything written so far to the drain.
  void Flush() {
    if (drain_ == nullptr) return;
    text_.resize(used_);
    drain_->Take(text_);
    used_ = 0;
  }

  std::string TakeText() {
    text_.resize(used_);
    used_ = 0;
    return std::move(text_);
  }

  static constexpr std::size_t kDrainSize = 64 * 1024;

 private:
  // The buffer is kept sized beyond what is used, so numbers are written in
  // place rather than copied in.
  char* Room(std::size_t length) {
    if (text_.size() - used_ < length) [[unlikely]]
      Grow(length);
    return text_.data() + used_;
  }
  void Grow(std::size_t length);

  std::string text_;
  std::size_t used_ = 0;
  VrmlDrain* drain_;
  char separator_;
  int precision_;
};

// Kept out of line so that Room stays small enough to inline everywhere.
[[gnu::noinline]] inline void VrmlWriter::Grow(std::size_t length) {
  text_.resize(std::max(2 * text_.size(), used_ + length + 256));
}

// The text with every lone CR and every lone LF made a CR LF; all other
// bytes stay as they are. A document's lines follow the same rule.
std::string WithCrLf(std::string_view text);

// The text of anything that appends itself to a writer: what every public
// GetText returns.
template <class Value>
std::string TextOf(const Value& value) {
  VrmlWriter out;
  value.AppendText(out);
  return out.TakeText();
}

inline void VrmlWriter::Quoted(std::string_view text) {
  Put('"');
  for (char c : text) {
    if (c == '"' || c == '\\') Put('\\');
    Put(c);
  }
  Put('"');
}

}  // namespace KelVrmlA
