#pragma once
// Single values as Python sees them: numbers, flags, texts, enum values by
// name, and vectors, rotations and colors as tuples. Every wrong value
// raises ValueError or TypeError naming the parameter or property.

#include <pybind11/pybind11.h>

#include <array>
#include <cmath>
#include <cstdint>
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

inline std::string Repr(py::handle value) { return py::repr(value); }

inline double Finite(double value, const std::string& what) {
  if (!std::isfinite(value)) throw py::value_error(what + ": " + NumberText(value) + " is not a finite number");
  return value;
}

// A real number: any Python or numpy number but bool.
inline double Real(py::handle value, const std::string& what) {
  if (PyBool_Check(value.ptr()) || !PyNumber_Check(value.ptr()) || PyComplex_Check(value.ptr()) ||
      py::isinstance<py::str>(value))
    throw py::type_error(what + ": a number, not " + Repr(value));
  const double number = PyFloat_AsDouble(value.ptr());
  if (number == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    throw py::type_error(what + ": a number, not " + Repr(value));
  }
  return number;
}

inline double FiniteReal(py::handle value, const std::string& what) { return Finite(Real(value, what), what); }

// An index of a sequence: any Python or numpy integer but bool.
inline py::ssize_t IndexValue(py::handle index, const std::string& what) {
  if (PyBool_Check(index.ptr()) || !PyIndex_Check(index.ptr()))
    throw py::type_error(what + ": an integer or a slice, not " + Repr(index));
  const py::ssize_t value = PyNumber_AsSsize_t(index.ptr(), PyExc_IndexError);
  if (value == -1 && PyErr_Occurred()) throw py::error_already_set();
  return value;
}

inline std::int32_t Int32(py::handle value, const std::string& what) {
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
    throw py::type_error(what + ": an integer, not " + Repr(value));
  const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
  const long long wide = number.cast<long long>();
  if (wide < INT32_MIN || wide > INT32_MAX) throw py::value_error(what + ": beyond 32-bit integers: " + Repr(value));
  return static_cast<std::int32_t>(wide);
}

// True or False; numpy's bools too, and nothing else.
inline bool Flag(py::handle value, const std::string& what) {
  if (PyBool_Check(value.ptr())) return value.ptr() == Py_True;
  if (py::hasattr(value, "dtype") && std::string(py::str(value.attr("dtype"))) == "bool") return value.cast<bool>();
  throw py::type_error(what + ": True or False, not " + Repr(value));
}

inline std::string Text(py::handle value, const std::string& what) {
  if (!py::isinstance<py::str>(value)) throw py::type_error(what + ": a str, not " + Repr(value));
  return value.cast<std::string>();
}

// N real numbers: a tuple, list or array of them.
template <std::size_t N>
std::array<double, N> Reals(py::handle value, const std::string& what, const char* form) {
  const std::string wanted = what + ": " + form + ", not " + Repr(value);
  if (py::isinstance<py::str>(value) || !PySequence_Check(value.ptr())) {
    if (!py::hasattr(value, "__len__") || !py::hasattr(value, "__getitem__")) throw py::type_error(wanted);
  }
  const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
  if (py::len(items) != N) throw py::value_error(wanted);
  std::array<double, N> numbers{};
  for (std::size_t i = 0; i < N; ++i) {
    const py::object item = items[i];
    if (PyBool_Check(item.ptr()) || !PyNumber_Check(item.ptr()) || py::isinstance<py::str>(item))
      throw py::type_error(wanted);
    numbers[i] = Finite(Real(item, what), what);
  }
  return numbers;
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
inline Triple ColorValue(py::handle value, const std::string& what) {
  const Triple rgb = Reals<3>(value, what, "(red, green, blue)");
  for (double component : rgb) {
    if (!(component >= 0 && component <= 1))
      throw py::value_error(what + ": color components are within 0..1, not " + NumberText(component));
  }
  return rgb;
}

inline void SetColor(KelVrmlA::TKelVRMLSFColor& color, py::handle value, const std::string& what) {
  const Triple rgb = ColorValue(value, what);
  color.SetValue(rgb[0], rgb[1], rgb[2]);
}

// The same for an axis component outside -1..1.
inline void SetRotation(KelVrmlA::TKelVRMLSFRotation& rotation, py::handle value, const std::string& what) {
  const Quad turn = Reals<4>(value, what, "(axis x, axis y, axis z, angle)");
  for (int i = 0; i < 3; ++i) {
    if (!(turn[i] >= -1 && turn[i] <= 1))
      throw py::value_error(what + ": axis components are within -1..1, not " + NumberText(turn[i]));
  }
  rotation.SetValue(turn[0], turn[1], turn[2], turn[3]);
}

inline void SetVec3(KelVrmlA::TKelVrmlSFVec3F& vector, py::handle value, const std::string& what) {
  const Triple xyz = Reals<3>(value, what, "(x, y, z)");
  vector.SetValue(xyz[0], xyz[1], xyz[2]);
}

// An enum value: the enum itself, or its name as a str in any case, with
// blanks, '-' or '_' between words or none ("elevation grid",
// "ElevationGrid", "ELEVATION_GRID").
template <class Enum>
Enum EnumValue(py::handle value, const std::string& what) {
  const py::object type = py::type::of<Enum>();
  if (py::isinstance(value, type)) return value.cast<Enum>();
  const auto squeezed = [](std::string text) {
    std::string key;
    for (char c : text) {
      if (c == '_' || c == '-' || c == ' ') continue;
      key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return key;
  };
  const py::dict members = type.attr("__members__");
  std::string names;
  if (py::isinstance<py::str>(value)) {
    const std::string key = squeezed(value.cast<std::string>());
    for (const auto& item : members) {
      if (squeezed(std::string(py::str(item.first))) == key) return item.second.template cast<Enum>();
    }
  }
  for (const auto& item : members) names += (names.empty() ? "" : ", ") + std::string(py::str(item.first));
  const std::string message = what + ": a " + std::string(py::str(type.attr("__name__"))) + " or one of the names " +
                              names + " (any case), not " + Repr(value);
  if (py::isinstance<py::str>(value)) throw py::value_error(message);
  throw py::type_error(message);
}

}  // namespace kelvrmla_python
