/*
 * Gathers text in a char buffer and passes it to a sink in pieces of at most TVrmlSink::kMaxPiece
 * bytes. Writers ask for room, write straight into the buffer and then move used_ past what they
 * wrote; when room runs out the buffer is flushed or grown. Number lists go through Runs, which
 * fills the buffer run by run or, for long lists, lets a PieceThread format pieces that bypass the
 * buffer. The line rules compare absolute output positions, handedOn_ + used_, so whatever goes to
 * the sink must be counted in handedOn_.
 */
#include "encoders/TextOutput.h"

#include <algorithm>

namespace KelVrmlA {

namespace {

constexpr std::size_t kFirstLooseBuffer = 256;

// A list this long is worth a second thread (some 0.3 ms of work and more);
// its pieces have room for this many bytes, some 8 of the sink's pieces.
constexpr std::size_t kTwoThreadItems = 65536;
constexpr std::size_t kThreadPieceRoom = 8 * TVrmlSink::kMaxPiece;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

TextOutput::TextOutput(TVrmlSink& sink, bool document, char separator, int precision, std::size_t capacity)
    : sink_(&sink),
      buffer_(new char[capacity]),
      capacity_(capacity),
      form_(precision, separator),
      document_(document) {}

TextOutput TextOutput::Document(TVrmlSink& sink, int precision, bool secondThread) {
  TextOutput out(sink, true, '.', precision, TVrmlSink::kMaxPiece);
  out.secondThread_ = secondThread;
  return out;
}

// Does not flush: text still in the buffer is dropped unless Flush was called before.
TextOutput::~TextOutput() = default;

TextOutput TextOutput::Loose(TVrmlSink& sink, char separator, int precision) {
  return TextOutput(sink, false, separator, precision, kFirstLooseBuffer);
}

// Makes sure `length` bytes fit behind used_, flushing only when the piece would otherwise grow
// past kMaxPiece. A loose buffer of 256 with 250 used and 32 wanted is not flushed but grown, to
// 512 if kMaxPiece allows that.
void TextOutput::MakeRoom(std::size_t length) {
  if (used_ + length > TVrmlSink::kMaxPiece) Flush();
  if (capacity_ - used_ >= length) return;
  // Only a loose buffer is ever smaller than a piece.
  const std::size_t capacity = std::max(std::min(2 * capacity_, TVrmlSink::kMaxPiece), used_ + length);
  std::unique_ptr<char[]> grown(new char[capacity]);
  std::memcpy(grown.get(), buffer_.get(), used_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

template <class WriteRun>
void TextOutput::Runs(std::size_t count, std::size_t itemRoom, WriteRun write) {
  if (secondThread_ && count >= kTwoThreadItems) return RunsOnTwoThreads(count, itemRoom, write);
  std::size_t first = 0;
  while (first < count) {
    // After this at least one item fits, so `run` is at least 1 and the loop moves on. With 100
    // bytes left and 30 an item, the run is 3 items.
    if (capacity_ - used_ < itemRoom) MakeRoom(itemRoom);
    const std::size_t run = std::min(count - first, (capacity_ - used_) / itemRoom);
    Advance(write(buffer_.get() + used_, first, run, first != 0));
    first += run;
  }
}

template <class WriteRun>
void TextOutput::RunsOnTwoThreads(std::size_t count, std::size_t itemRoom, WriteRun write) {
  if (!helper_) {
    if (!PieceThread::Available()) {
      // Cleared before calling Runs again, which would otherwise come straight back here.
      secondThread_ = false;
      return Runs(count, itemRoom, write);
    }
    helper_ = std::make_unique<PieceThread>();
  }
  // What came before the list goes first.
  Flush();
  const std::size_t perPiece = kThreadPieceRoom / itemRoom;
  // Rounded up, so the last piece may be shorter: 10 items at 4 a piece make 3 pieces, the last
  // with 2 items.
  const std::size_t pieces = (count + perPiece - 1) / perPiece;
  helper_->Run(
      pieces, perPiece * itemRoom,
      [&](std::size_t index, char* at) {
        // The start depends on the index alone, since pieces are formatted out of order and on two
        // threads.
        const std::size_t first = index * perPiece;
        return static_cast<std::size_t>(write(at, first, std::min(perPiece, count - first), index != 0) - at);
      },
      [this](const char* data, std::size_t size) { HandOn(data, size); });
}

void TextOutput::HandOn(const char* data, std::size_t size) {
  while (size > 0) {
    const std::size_t piece = std::min(size, TVrmlSink::kMaxPiece);
    handedOn_ += piece;
    sink_->Write(data, piece);
    data += piece;
    size -= piece;
  }
}

void TextOutput::Ints(std::span<const std::int32_t> items, char between) {
  Runs(items.size(), detail::kMaxIntItem, [&](char* at, std::size_t first, std::size_t run, bool leading) {
    return detail::WriteInts(at, items.data() + first, run, between, leading);
  });
}

void TextOutput::Shorts(std::span<const double> items, char between) {
  Runs(items.size(), detail::RealForm::kMaxListItem, [&](char* at, std::size_t first, std::size_t run, bool leading) {
    return form_.Shorts(at, items.data() + first, run, between, leading);
  });
}

void TextOutput::ShortTriples(std::span<const double> numbers, char between, bool colors) {
  // One or two numbers left over after the last full triple are not written: 7 numbers give 2
  // items.
  Runs(numbers.size() / 3, 3 * detail::RealForm::kMaxListItem,
       [&](char* at, std::size_t first, std::size_t run, bool leading) {
         return form_.ShortTriples(at, numbers.data() + 3 * first, run, between, leading, colors);
       });
}

void TextOutput::PutInPieces(std::string_view text) {
  while (!text.empty()) {
    if (used_ == capacity_) MakeRoom(1);
    const std::size_t size = std::min(text.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, text.data(), size);
    used_ += size;
    text.remove_prefix(size);
  }
}

void TextOutput::Flush() {
  if (used_ == 0) return;
  // Counted first: a sink that throws ends the write anyway.
  handedOn_ += used_;
  const std::size_t size = used_;
  used_ = 0;
  sink_->Write(buffer_.get(), size);
}

void TextOutput::LineEnd() {
  Put("\r\n");
  lineEnd_ = Position();
  crLineEnd_ = UINT64_MAX;
}

// A CR ending one call and an LF starting the next still make one line end. At position 0, "a" CR
// writes three bytes and sets crLineEnd_ to 3; the LF that follows finds Position() at 3 and is
// skipped.
void TextOutput::PutLines(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end) {
    const char* const run = p;
    while (p < end && !IsLineEnd(*p)) ++p;
    if (p != run) Put(std::string_view(run, static_cast<std::size_t>(p - run)));
    if (p == end) break;
    const char c = *p++;
    if (c == '\n' && Position() == crLineEnd_) {
      // Reset because the position has not moved: in CR LF LF the second LF is a line end of its
      // own.
      crLineEnd_ = UINT64_MAX;  // the LF of a CR LF pair
      continue;
    }
    Put("\r\n");
    lineEnd_ = Position();
    crLineEnd_ = c == '\r' ? lineEnd_ : UINT64_MAX;
  }
}

void TextOutput::BeginLines() {
  linesBegin_ = Position();
  crLineEnd_ = UINT64_MAX;
}

void TextOutput::EndLines() {
  // Adds nothing when no text was written since BeginLines, or when the text already ends with a
  // line end made here.
  if (Position() != linesBegin_ && Position() != lineEnd_) LineEnd();
  crLineEnd_ = UINT64_MAX;
}

}  // namespace KelVrmlA
