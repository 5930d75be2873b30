#pragma once
// numpy arrays handed to the library: checked, converted at most once, and
// then read by the library in place (borrowed), held alive by the list.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace kelvrmla_python {

namespace py = pybind11;

// A C-ordered array the library may read in place, and what keeps it alive.
template <class Number>
struct ArrayView {
  py::array array;
  std::span<const Number> numbers;
};

// The items of an array: reals, or triples of reals (an array of shape
// (..., 3): coordinates or colors). Any real or integer dtype is taken;
// float64 in C order is not copied; colors of dtype uint8 are read as
// 0..255. Refused with ValueError, naming `what`: other dtypes, a wrong
// shape, numbers that are not finite and, for colors, components outside
// 0..1.
// `checked`: the caller has found every number finite (and every color
// component within 0..1) already.
enum class Items { Reals, Triples, Colors };
ArrayView<double> TakeReals(py::handle object, std::string_view what, Items items, bool checked = false);

// Integers of any integer dtype that fit in 32 bits; int32 in C order is not
// copied.
ArrayView<std::int32_t> TakeInt32s(py::handle object, std::string_view what);

// Owns a reference to `array` for as long as the library reads it; the
// reference is given back under the GIL.
std::shared_ptr<const void> Keeper(py::array array);

// The array a list reads in place, from the owner Keeper made; None for an
// owner that Keeper did not make.
py::object KeptArray(const std::shared_ptr<const void>& owner);

// A new float64 array of `count` triples, shape (count, 3).
py::array_t<double> NewTriples(std::size_t count);

}  // namespace kelvrmla_python
