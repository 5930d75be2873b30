#pragma once
// Single values as Python sees them: reals that must be finite, and vectors,
// rotations and colors as tuples.

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cmath>
#include <string>

#include "KelVrmlA/VrmlValues.h"

namespace kelvrmla_python {

namespace py = pybind11;

using Triple = std::array<double, 3>;
using Quad = std::array<double, 4>;

// A number in messages: Python's form, and NaN and infinity as the
// library's messages name them.
inline std::string NumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "infinity" : "-infinity";
  return py::str(py::float_(value));
}

inline double Finite(double value, const char* what) {
  if (!std::isfinite(value)) throw py::value_error(std::string(what) + ": " + NumberText(value) + " is not a finite number");
  return value;
}

inline Triple FiniteTriple(const Triple& value, const char* what) {
  for (double component : value) Finite(component, what);
  return value;
}

inline Triple ToTuple(const KelVrmlA::TKelVrmlSFVec3F& value) { return {value.X, value.Y, value.Z}; }
inline Triple ToTuple(const KelVrmlA::TKelVRMLSFColor& value) { return {value.Red(), value.Green(), value.Blue()}; }
inline Quad ToTuple(const KelVrmlA::TKelVRMLSFRotation& value) {
  return {value.X(), value.Y(), value.Z(), value.Angle};
}

// Values go to Python as tuples (pybind11 would give lists).
template <std::size_t N>
py::tuple AsTuple(const std::array<double, N>& values) {
  py::tuple tuple(N);
  for (std::size_t i = 0; i < N; ++i) tuple[i] = py::float_(values[i]);
  return tuple;
}

template <class Value>
py::tuple TupleOf(const Value& value) {
  return AsTuple(ToTuple(value));
}

// The library ignores a color component outside 0..1; Python is told.
inline void SetColor(KelVrmlA::TKelVRMLSFColor& color, const Triple& value, const char* what) {
  for (double component : value) {
    if (!(component >= 0 && component <= 1))
      throw py::value_error(std::string(what) + ": color components are within 0..1, not " + NumberText(component));
  }
  color.SetValue(value[0], value[1], value[2]);
}

// The same for an axis component outside -1..1.
inline void SetRotation(KelVrmlA::TKelVRMLSFRotation& rotation, const Quad& value, const char* what) {
  for (int i = 0; i < 3; ++i) {
    if (!(value[i] >= -1 && value[i] <= 1))
      throw py::value_error(std::string(what) + ": axis components are within -1..1, not " + NumberText(value[i]));
  }
  Finite(value[3], what);
  rotation.SetValue(value[0], value[1], value[2], value[3]);
}

inline void SetVec3(KelVrmlA::TKelVrmlSFVec3F& vector, const Triple& value, const char* what) {
  FiniteTriple(value, what);
  vector.SetValue(value[0], value[1], value[2]);
}

}  // namespace kelvrmla_python
