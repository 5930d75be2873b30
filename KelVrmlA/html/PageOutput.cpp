#include "html/PageOutput.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace KelVrmlA {

namespace {

constexpr std::size_t kCapacity = TVrmlSink::kMaxPiece;
// The longest escape, "&quot;".
constexpr std::size_t kLongestEscape = 6;

// What a byte becomes, or an empty view for a byte written as it is.
std::string_view Escape(char c, bool attribute) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    // The parser would make a raw CR a line feed.
    case '\r': return "&#13;";
    case '"': return attribute ? "&quot;" : std::string_view();
    case '\'': return attribute ? "&#39;" : std::string_view();
    case '>': return attribute ? "&gt;" : std::string_view();
    default: return {};
  }
}

bool NeedsEscape(char c, bool attribute) {
  return c == '&' || c == '<' || c == '\r' || (attribute && (c == '"' || c == '\'' || c == '>'));
}

// The first byte from `at` that text escapes; a payload has few, so they
// are looked for sixteen bytes at a time where the processor can.
const char* NextTextEscape(const char* at, const char* end) {
#ifdef __SSE2__
  const __m128i amp = _mm_set1_epi8('&'), less = _mm_set1_epi8('<'), cr = _mm_set1_epi8('\r');
  for (; end - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i found =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, amp), _mm_cmpeq_epi8(bytes, less)), _mm_cmpeq_epi8(bytes, cr));
    if (const int mask = _mm_movemask_epi8(found)) return at + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  return std::find_if(at, end, [](char c) { return NeedsEscape(c, false); });
}

// Runs this long go to the sink as they are, without a copy.
constexpr std::size_t kDirectRun = 4096;

}  // namespace

PageOutput::PageOutput(TVrmlSink& sink) : sink_(sink), buffer_(new char[kCapacity]) {}

char* PageOutput::Room(std::size_t size) {
  if (size > kCapacity - used_) Flush();
  return buffer_.get() + used_;
}

void PageOutput::Flush() {
  if (used_ == 0) return;
  sink_.Write(buffer_.get(), used_);
  used_ = 0;
}

void PageOutput::Put(std::string_view text) {
  while (!text.empty()) {
    if (used_ == kCapacity) Flush();
    const std::size_t part = std::min(text.size(), kCapacity - used_);
    std::memcpy(buffer_.get() + used_, text.data(), part);
    used_ += part;
    text.remove_prefix(part);
  }
}

void PageOutput::PutText(std::string_view text) { PutEscaped(text, false); }

void PageOutput::PutAttribute(std::string_view text) { PutEscaped(text, true); }

void PageOutput::PutEscaped(std::string_view text, bool attribute) {
  const char* run = text.data();
  const char* const end = run + text.size();
  while (run != end) {
    const char* special = attribute ? std::find_if(run, end, [](char c) { return NeedsEscape(c, true); })
                                    : NextTextEscape(run, end);
    const std::size_t length = static_cast<std::size_t>(special - run);
    if (length >= kDirectRun) {
      Flush();
      sink_.Write(run, length);
    } else {
      Put({run, length});
    }
    if (special == end) break;
    const std::string_view escape = Escape(*special, attribute);
    std::memcpy(Room(kLongestEscape), escape.data(), escape.size());
    used_ += escape.size();
    run = special + 1;
  }
}

void PageOutput::PutBase64(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  // Whole groups of three bytes, a buffer's worth at a time.
  while (bytes.size() - i >= 3) {
    const std::size_t groups = std::min((bytes.size() - i) / 3, kCapacity / 4);
    char* out = Room(groups * 4);
    for (std::size_t g = 0; g < groups; ++g, i += 3) {
      const unsigned value = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
      *out++ = kDigits[value >> 18];
      *out++ = kDigits[(value >> 12) & 63];
      *out++ = kDigits[(value >> 6) & 63];
      *out++ = kDigits[value & 63];
    }
    used_ += groups * 4;
  }
  if (i == bytes.size()) return;
  const unsigned value = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0);
  char* out = Room(4);
  out[0] = kDigits[value >> 18];
  out[1] = kDigits[(value >> 12) & 63];
  out[2] = i + 1 < bytes.size() ? kDigits[(value >> 6) & 63] : '=';
  out[3] = '=';
  used_ += 4;
}

}  // namespace KelVrmlA
