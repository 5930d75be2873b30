#pragma once
// Number forms and the process-wide settings that default-made write options
// copy.

#include <string>
#include <string_view>

namespace KelVrmlA {

// Written in front of every field item, children field and closing brace.
// Empty unless a caller sets it.
extern std::string VrmlLineBreak;

// Decimal separator of numbers written outside a document. Taken from the
// user's locale at start ('.' when the locale gives none). A document always
// writes '.', whatever this holds.
extern char DecimalSeparator;

// Plain form: "%.2g"-like at the default two significant digits, halves
// rounded away from zero, 1.5E2 style exponents outside 0.0001 to below
// 10^precision; DecimalSeparator as the separator.
std::string FormatPlain(double value, int precision = 2);

// Short form: the plain form without the leading zero of "0.": 0.5 gives .5.
std::string FloatToVrml(double value, int precision = 2);

// The text with every lone CR and every lone LF made a CR LF; all other
// bytes stay as they are. A document's lines follow the same rule.
std::string WithCrLf(std::string_view text);

}  // namespace KelVrmlA
