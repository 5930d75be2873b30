#pragma once
// Number forms and the process-wide output settings shared by every writer.

#include <cstdint>
#include <string>

namespace KelVrmlA {

// Written in front of every field item, children field and closing brace.
// Empty unless a caller sets it.
extern std::string VrmlLineBreak;

// Decimal separator of numbers written outside a document. Taken from the
// user's locale at start ('.' when the locale gives none). A document always
// writes '.', whatever this holds.
extern char DecimalSeparator;

// Significant digits of the plain and short forms (1 to 17; values outside
// count as the nearest bound). At 2 every text is the library's classic one.
extern int VrmlPrecision;

// Plain form: "%.2g"-like, halves rounded away from zero, 1.5E2 style
// exponents outside 0.0001 to below 10^precision.
std::string FormatPlain(double value);

// Short form: the plain form without the leading zero of "0.": 0.5 gives .5.
std::string FloatToVrml(double value);

namespace detail {

// The process-wide settings of loose texts, the precision clamped to 1..17.
char CurrentDecimalSeparator();
int CurrentPrecision();

// Room that any number's text fits in.
constexpr std::size_t kMaxNumberLength = 48;

// Write a number's text at `text` (kMaxNumberLength bytes of room) and
// return its length. The separator and precision are passed in so that a
// writer reads the settings once, not per number.
std::size_t WritePlain(char* text, double value, char separator, int precision);
std::size_t WriteShort(char* text, double value, char separator, int precision);
std::size_t WriteInt(char* text, std::int32_t value);


}  // namespace detail
}  // namespace KelVrmlA
