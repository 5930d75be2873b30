/*
 * Stores and range-checks the components of single values, and turns them and string lists into
 * VRML text. Each AppendText writes into the caller's VrmlWriter, while GetText runs that same
 * AppendText through a temporary writer by way of TextOf, so both share one layout. The setters of
 * rotations and colors drop a refused component silently, and its neighbours are judged on their
 * own.
 */
#include "KelVrmlA/VrmlValues.h"

#include <cmath>

namespace KelVrmlA {

void TKelVrmlSFVec3F::SetValue(double x, double y, double z) {
  X = x;
  Y = y;
  Z = z;
}

std::string TKelVrmlSFVec3F::GetText() const { return TextOf(*this); }

void TKelVrmlSFVec3F::AppendText(VrmlWriter& out) const {
  out.Short(X);
  out.Put(' ');
  out.Short(Y);
  out.Put(' ');
  out.Short(Z);
}

void TKelVrmlSFVec3F::AppendPlainText(VrmlWriter& out) const {
  out.Plain(X);
  out.Put(' ');
  out.Plain(Y);
  out.Put(' ');
  out.Plain(Z);
}

namespace {
// NaN fails both comparisons, so it is refused like any value out of range.
bool Within(double value, double low, double high) { return value >= low && value <= high; }
}  // namespace

// The members already hold 0 from their initializers, so a refused component stays 0: an axis of 2
// 0 1 becomes 0 0 1.
TKelVRMLSFRotation::TKelVRMLSFRotation(double x, double y, double z, double angle) {
  SetValue(x, y, z, angle);
}

void TKelVRMLSFRotation::SetValue(double x, double y, double z, double angle) {
  SetX(x);
  SetY(y);
  SetZ(z);
  // Stored without a range check, unlike the axis.
  Angle = angle;
}

void TKelVRMLSFRotation::SetX(double value) {
  if (Within(value, -1, 1)) x_ = value;
}
void TKelVRMLSFRotation::SetY(double value) {
  if (Within(value, -1, 1)) y_ = value;
}
void TKelVRMLSFRotation::SetZ(double value) {
  if (Within(value, -1, 1)) z_ = value;
}

std::string TKelVRMLSFRotation::GetText() const { return TextOf(*this); }

void TKelVRMLSFRotation::AppendText(VrmlWriter& out) const {
  out.Plain(x_);
  out.Put(' ');
  out.Plain(y_);
  out.Put(' ');
  out.Plain(z_);
  out.Put(' ');
  out.Plain(Angle);
}

TKelVRMLSFColor::TKelVRMLSFColor(double red, double green, double blue) {
  SetValue(red, green, blue);
}

// With 0.5, 2, 0.1 red and blue change and green keeps its old value.
void TKelVRMLSFColor::SetValue(double red, double green, double blue) {
  SetRed(red);
  SetGreen(green);
  SetBlue(blue);
}

void TKelVRMLSFColor::SetRed(double value) {
  if (Within(value, 0, 1)) red_ = value;
}
void TKelVRMLSFColor::SetGreen(double value) {
  if (Within(value, 0, 1)) green_ = value;
}
void TKelVRMLSFColor::SetBlue(double value) {
  if (Within(value, 0, 1)) blue_ = value;
}

namespace {
// Only `given` can be NaN, since the setters refuse NaN for the stored component.
bool SameComponent(double mine, double given) { return std::isnan(given) || mine == given; }
}  // namespace

bool TKelVRMLSFColor::Equals(double red, double green, double blue) const {
  return SameComponent(red_, red) && SameComponent(green_, green) && SameComponent(blue_, blue);
}

std::string TKelVRMLSFColor::GetText() const { return TextOf(*this); }

void TKelVRMLSFColor::AppendText(VrmlWriter& out) const {
  out.Short(red_);
  out.Put(' ');
  out.Short(green_);
  out.Put(' ');
  out.Short(blue_);
}

// AppendText is virtual, so the concrete list writes its own items here.
std::string TKelVRMLMFType::GetText() const { return TextOf(*this); }

int TKelVRMLMFString::Add(const std::string& text) {
  Strings.push_back(text);
  return static_cast<int>(Strings.size()) - 1;
}

void TKelVRMLMFString::Delete(int index) {
  CheckListIndex(index, Strings.size());
  Strings.erase(Strings.begin() + index);
}

void TKelVRMLMFString::AppendText(VrmlWriter& out) const {
  out.ListBegin();
  bool first = true;
  for (const std::string& text : Strings) {
    // Skipped before `first` is touched, so an empty string leaves no separator: a, empty, b gives
    // ["a""b"] in VRML.
    if (text.empty()) continue;
    if (!first) out.ListNext("");
    first = false;
    out.QuotedItem(text);
  }
  out.ListEnd();
}

}  // namespace KelVrmlA
