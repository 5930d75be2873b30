#pragma once
// The one growing buffer that every node and value appends its text to.

#include <cstdint>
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

  void Put(std::string_view text) { text_.append(text); }
  void Put(char c) { text_.push_back(c); }
  void Plain(double value) { detail::AppendPlain(text_, value, separator_, precision_); }
  void Short(double value) { detail::AppendShort(text_, value, separator_, precision_); }
  void Int(std::int32_t value) { detail::AppendInt(text_, value); }
  // Writes text between double quotes, escaping quotes and backslashes as
  // VRML strings require.
  void Quoted(std::string_view text);

  // A field item's lead: VrmlLineBreak, then the literal (" diffuseColor ").
  void Field(std::string_view literal) {
    text_.append(VrmlLineBreak);
    text_.append(literal);
  }

  // Called between list items: hands the text so far to the drain once it
  // has grown large.
  void Checkpoint() {
    if (drain_ != nullptr && text_.size() >= kDrainSize) drain_->Take(text_);
  }
  // Hands everything written so far to the drain.
  void Flush() {
    if (drain_ != nullptr) drain_->Take(text_);
  }

  std::string& Text() { return text_; }
  std::string TakeText() { return std::move(text_); }

  static constexpr std::size_t kDrainSize = 64 * 1024;

 private:
  std::string text_;
  VrmlDrain* drain_;
  char separator_;
  int precision_;
};

inline void VrmlWriter::Quoted(std::string_view text) {
  text_.push_back('"');
  for (char c : text) {
    if (c == '"' || c == '\\') text_.push_back('\\');
    text_.push_back(c);
  }
  text_.push_back('"');
}

}  // namespace KelVrmlA
