#include "Arrays.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Values.h"

namespace kelvrmla_python {

namespace {

using namespace py::literals;

// NPY_ARRAY_ALIGNED of numpy's C API, a constant of its stable ABI.
constexpr int kAligned = 0x0100;

// numpy's module, imported once and kept for the process: nothing to
// release when Python is already gone.
py::module_& Numpy() {
  static auto* numpy = new py::module_(py::module_::import("numpy"));
  return *numpy;
}

std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t d = 0; d < array.ndim(); ++d) {
    if (d > 0) text += ", ";
    text += std::to_string(array.shape(d));
  }
  return text + (array.ndim() == 1 ? ",)" : ")");
}

[[noreturn]] void Refuse(std::string_view what, const std::string& why) {
  throw py::value_error(std::string(what) + ": " + why);
}

py::array AsArray(py::handle object, std::string_view what) {
  if (py::isinstance<py::array>(object)) return py::reinterpret_borrow<py::array>(object);
  try {
    return Numpy().attr("asarray")(object);
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_ValueError) && !e.matches(PyExc_TypeError)) throw;
    Refuse(what, "not an array of numbers (" + std::string(py::str(e.value())) + ")");
  }
}

// "[2, 1]": where the flat item `index` sits in the array.
std::string Where(const py::array& array, std::size_t index) {
  std::vector<py::ssize_t> place(static_cast<std::size_t>(array.ndim()));
  for (py::ssize_t d = array.ndim() - 1; d >= 0; --d) {
    const auto extent = static_cast<std::size_t>(array.shape(d));
    place[static_cast<std::size_t>(d)] = static_cast<py::ssize_t>(index % extent);
    index /= extent;
  }
  std::string text = "[";
  for (std::size_t d = 0; d < place.size(); ++d) {
    if (d > 0) text += ", ";
    text += std::to_string(place[d]);
  }
  return text + "]";
}

// Whole blocks are tested without a branch per number, so the loop stays
// as fast as reading the memory; only a failing block is searched again.
template <class Good>
std::size_t FirstBad(std::span<const double> numbers, Good good) {
  constexpr std::size_t kBlock = 4096;
  for (std::size_t start = 0; start < numbers.size(); start += kBlock) {
    const std::size_t end = std::min(numbers.size(), start + kBlock);
    bool all = true;
    for (std::size_t i = start; i < end; ++i) all &= good(numbers[i]);
    if (all) continue;
    for (std::size_t i = start; i < end; ++i)
      if (!good(numbers[i])) return i;
  }
  return numbers.size();
}

void CheckNumbers(const py::array& array, std::span<const double> numbers, std::string_view what, Items items) {
  if (items == Items::Colors) {
    const std::size_t bad = FirstBad(numbers, [](double x) { return x >= 0 && x <= 1; });
    if (bad != numbers.size())
      Refuse(what, "the component at " + Where(array, bad) + " is " + NumberText(numbers[bad]) +
                       "; colors are within 0..1");
    return;
  }
  // x - x is 0 for every finite x, NaN for NaN and the infinities.
  const std::size_t bad = FirstBad(numbers, [](double x) { return x - x == 0; });
  if (bad != numbers.size())
    Refuse(what, "the number at " + Where(array, bad) + " is " + NumberText(numbers[bad]) +
                     "; only finite numbers can be written");
}

void CheckKind(const py::array& array, std::string_view what, std::string_view kinds, const char* wanted) {
  const char kind = array.dtype().kind();
  if (kinds.find(kind) != std::string_view::npos) return;
  Refuse(what, std::string("needs ") + wanted + ", not dtype " + std::string(py::str(array.dtype())));
}

bool Aligned(const py::array& array) { return (array.flags() & kAligned) != 0; }

// The array as C-ordered, aligned, native numbers of type Number: itself
// when it is one already, else one new converted array.
template <class Number>
py::array Contiguous(const py::array& array) {
  if (py::array_t<Number, py::array::c_style>::check_(array) && Aligned(array)) return array;
  py::array converted = Numpy().attr("ascontiguousarray")(array, "dtype"_a = py::dtype::of<Number>());
  if (!Aligned(converted)) converted = converted.attr("copy")();
  return converted;
}

}  // namespace

ArrayView<double> TakeReals(py::handle object, std::string_view what, Items items, bool checked) {
  py::array array = AsArray(object, what);
  CheckKind(array, what, "fiu", "real numbers");
  if (items == Items::Reals) {
    if (array.ndim() == 0) Refuse(what, "needs an array, not a single number");
  } else if (array.ndim() < 2 || array.shape(array.ndim() - 1) != 3) {
    Refuse(what, "needs an array of shape (N, 3), not " + ShapeText(array));
  }
  // Colors as bytes are 0..255, as images hold them.
  if (items == Items::Colors && array.dtype().kind() == 'u' && array.dtype().itemsize() == 1)
    array = py::array(Numpy().attr("divide")(array, 255.0));
  array = Contiguous<double>(array);
  const std::span<const double> numbers(static_cast<const double*>(array.data()), static_cast<std::size_t>(array.size()));
  if (!checked) CheckNumbers(array, numbers, what, items);
  return {std::move(array), numbers};
}

ArrayView<std::int32_t> TakeInt32s(py::handle object, std::string_view what) {
  py::array array = AsArray(object, what);
  CheckKind(array, what, "iu", "integers");
  if (array.ndim() == 0) Refuse(what, "needs an array, not a single number");
  if (!py::array_t<std::int32_t>::check_(array) && array.size() > 0) {
    // Checked before the one conversion, which would wrap them silently.
    const py::int_ low = array.attr("min")(), high = array.attr("max")();
    constexpr auto kLow = std::numeric_limits<std::int32_t>::min();
    constexpr auto kHigh = std::numeric_limits<std::int32_t>::max();
    for (const py::int_& extreme : {low, high}) {
      if (extreme < py::int_(kLow) || extreme > py::int_(kHigh))
        Refuse(what, "holds " + std::string(py::str(py::handle(extreme))) + ", beyond 32-bit integers");
    }
  }
  array = Contiguous<std::int32_t>(array);
  return {array, {static_cast<const std::int32_t*>(array.data()), static_cast<std::size_t>(array.size())}};
}

namespace {

// Keeper's deleter, by its type the mark of an owner that holds an array.
struct ArrayRelease {
  void operator()(const void* held) const {
    if (!Py_IsInitialized()) return;  // nothing left to give it back to
    py::gil_scoped_acquire gil;
    Py_DECREF(static_cast<PyObject*>(const_cast<void*>(held)));
  }
};

}  // namespace

std::shared_ptr<const void> Keeper(py::array array) {
  PyObject* reference = array.release().ptr();
  return std::shared_ptr<const void>(reference, ArrayRelease{});
}

py::object KeptArray(const std::shared_ptr<const void>& owner) {
  if (!owner || std::get_deleter<ArrayRelease>(owner) == nullptr) return py::none();
  return py::reinterpret_borrow<py::object>(static_cast<PyObject*>(const_cast<void*>(owner.get())));
}

py::array_t<double> NewTriples(std::size_t count) {
  return py::array_t<double>({static_cast<py::ssize_t>(count), py::ssize_t{3}});
}

}  // namespace kelvrmla_python
