#pragma once
// The writers of number texts that every encoding shares.

#include <cstddef>
#include <cstdint>

namespace KelVrmlA::detail {

// Room that any number's text fits in.
constexpr std::size_t kMaxNumberLength = 48;

// Write a number's text at `text` (kMaxNumberLength bytes of room) and
// return its length. The separator and precision are passed in so that a
// writer reads the settings once, not per number.
std::size_t WritePlain(char* text, double value, char separator, int precision);
std::size_t WriteShort(char* text, double value, char separator, int precision);
std::size_t WriteInt(char* text, std::int32_t value);

// A caller's precision as the writers take it: 1 to 17 digits, or 0 for the
// shortest text that reads back as the same float.
constexpr int ClampPrecision(int precision) {
  return precision == 0 ? 0 : precision < 1 ? 1 : precision > 17 ? 17 : precision;
}

}  // namespace KelVrmlA::detail
