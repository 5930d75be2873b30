#pragma once
// The buffer every encoding writes into: it hands the text on to a sink in
// pieces of at most TVrmlSink::kMaxPiece bytes and, in a document, keeps the
// line rules (every line ends with CR LF).

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "KelVrmlA/VrmlSink.h"
#include "encoders/PieceThread.h"
#include "numbers/NumberText.h"

namespace KelVrmlA {

class TextOutput {
 public:
  // A document's output: '.' as separator, the line rules, a full buffer.
  // With secondThread, long lists are formatted on a second thread too
  // where one can run.
  static TextOutput Document(TVrmlSink& sink, int precision, bool secondThread = false);
  // A single node's or value's text: the caller's separator, texts as they
  // are, a buffer that starts small.
  static TextOutput Loose(TVrmlSink& sink, char separator, int precision);

  TextOutput(TextOutput&&) = default;
  ~TextOutput();

  // Text of the library's own (keywords, brackets); never holds a line end.
  void Put(std::string_view text) {
    if (text.size() > capacity_ - used_) [[unlikely]]
      return PutInPieces(text);
    std::memcpy(buffer_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) {
    *Room(1) = c;
    ++used_;
  }
  void Plain(double value) { Advance(form_.Plain(Room(detail::kMaxNumberLength), value)); }
  void Short(double value) { Advance(form_.Short(Room(detail::kMaxNumberLength), value)); }
  void Number(double value, bool shortForm) { shortForm ? Short(value) : Plain(value); }
  void Int(std::int32_t value) { used_ += detail::WriteInt(Room(detail::kMaxNumberLength), value); }

  // A list's numbers, items apart by `between`, written a buffer's worth at
  // a time. Triples: x y z (r g b) items from three numbers each; `colors`
  // writes components outside 0..1 as 0.
  void Ints(std::span<const std::int32_t> items, char between);
  void Shorts(std::span<const double> items, char between);
  void ShortTriples(std::span<const double> numbers, char between, bool colors);

  // Text a caller handed in (a line break, a raw node text, a string): in a
  // document a lone CR or LF becomes CR LF.
  void PutCallerText(std::string_view text) {
    if (!document_) return Put(text);
    PutLines(text);
  }
  // A line end of the library's own: CR LF.
  void LineEnd();

  // A document's lines: text between these is one root node's (or header
  // line's), whose last line gets its CR LF if it has none.
  void BeginLines();
  void EndLines();

  bool IsDocument() const { return document_; }
  // Hands everything written so far to the sink.
  void Flush();

 private:
  TextOutput(TVrmlSink& sink, bool document, char separator, int precision, std::size_t capacity);

  char* Room(std::size_t length) {
    if (capacity_ - used_ < length) [[unlikely]]
      MakeRoom(length);
    return buffer_.get() + used_;
  }
  void MakeRoom(std::size_t length);
  void Advance(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  // Calls write(at, first, run, leading) for runs of the `count` items
  // (from item `first`, `run` of them) that fit, each item needing at most
  // `itemRoom` bytes; `leading` is set for every run after the first. A
  // long list's runs are pieces that both threads format, when allowed.
  template <class WriteRun>
  void Runs(std::size_t count, std::size_t itemRoom, WriteRun write);
  template <class WriteRun>
  void RunsOnTwoThreads(std::size_t count, std::size_t itemRoom, WriteRun write);
  // Hands text on to the sink in pieces of at most kMaxPiece.
  void HandOn(const char* data, std::size_t size);
  void PutInPieces(std::string_view text);
  void PutLines(std::string_view text);
  std::uint64_t Position() const { return handedOn_ + used_; }

  TVrmlSink* sink_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::uint64_t handedOn_ = 0;
  detail::RealForm form_;
  bool document_;
  bool secondThread_ = false;
  std::unique_ptr<PieceThread> helper_;

  // Line rules: where the current root node's text began, where the last
  // CR LF that the rules made ends, and where one made from a lone CR ends
  // (an LF right there belongs to it).
  std::uint64_t linesBegin_ = 0;
  std::uint64_t lineEnd_ = UINT64_MAX;
  std::uint64_t crLineEnd_ = UINT64_MAX;
};

}  // namespace KelVrmlA
