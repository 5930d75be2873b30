// The library's value lists as Python sequences that take and give numpy
// arrays.

#include "Lists.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "Arrays.h"
#include "Bindings.h"
#include "KelVrmlA/VrmlErrors.h"
#include "Values.h"

namespace kelvrmla_python {

using namespace KelVrmlA;
using namespace py::literals;

namespace {

ArrayView<std::int32_t> Take(const TKelVRMLMFInt32&, py::handle values, std::string_view what) {
  return TakeInt32s(values, what);
}
ArrayView<double> Take(const TKelVRMLMFFloat&, py::handle values, std::string_view what) {
  return TakeReals(values, what, Items::Reals);
}
ArrayView<double> Take(const TKelVRMLMFColor&, py::handle values, std::string_view what) {
  return TakeReals(values, what, Items::Colors);
}
ArrayView<double> Take(const TKelVrmlMFVec3F&, py::handle values, std::string_view what) {
  return TakeReals(values, what, Items::Triples);
}

template <class List>
void Assign(List& list, py::handle values, std::string_view what) {
  auto view = Take(list, values, what);
  list.Borrow(view.numbers, Keeper(std::move(view.array)));
}

}  // namespace

void AssignArray(TKelVRMLMFInt32& list, py::handle values, std::string_view what) { Assign(list, values, what); }
void AssignArray(TKelVRMLMFFloat& list, py::handle values, std::string_view what) { Assign(list, values, what); }
void AssignArray(TKelVRMLMFColor& list, py::handle values, std::string_view what) { Assign(list, values, what); }
void AssignArray(TKelVrmlMFVec3F& list, py::handle values, std::string_view what) { Assign(list, values, what); }

void AssignStrings(TKelVRMLMFString& list, py::handle values) {
  std::vector<std::string> strings;
  if (py::isinstance<py::str>(values) || py::isinstance<py::bytes>(values)) {
    strings.push_back(values.cast<std::string>());
  } else {
    for (py::handle item : values) strings.push_back(item.cast<std::string>());
  }
  list.Strings = std::move(strings);
}

namespace {

// Python's negative indexes count from the end; an index outside the list
// gets the library's own error with the index as given.
int Index(int index, int count) {
  if (index < 0 && index + count >= 0) return index + count;
  return index;
}

// Where a Python index falls in a string list; outside it, the library's
// index error.
std::size_t StringAt(const TKelVRMLMFString& list, int index) {
  const int at = Index(index, list.Count());
  if (at < 0 || at >= list.Count()) throw EListError(at);
  return static_cast<std::size_t>(at);
}

py::array WithDtype(py::array array, const py::object& dtype) {
  if (dtype.is_none()) return array;
  return array.attr("astype")(dtype);
}

template <class Number>
py::array_t<Number> NumbersArray(const TKelVRMLMFNumbers<Number>& list) {
  const std::span<const Number> values = list.Values();
  return py::array_t<Number>(static_cast<py::ssize_t>(values.size()), values.data());
}

template <class Item>
py::array_t<double> TriplesArray(const TKelVRMLMFObjects<Item>& list) {
  const int count = list.Count();
  py::array_t<double> array = NewTriples(static_cast<std::size_t>(count));
  double* out = array.mutable_data();
  for (int i = 0; i < count; ++i, out += 3) {
    const Triple value = ToTuple(list.ValueAt(i));
    std::copy(value.begin(), value.end(), out);
  }
  return array;
}

py::object Bounds(const TKelVrmlMFVec3F& list) {
  const int count = list.Count();
  if (count == 0) return py::none();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  Triple low{kInf, kInf, kInf}, high{-kInf, -kInf, -kInf};
  for (int i = 0; i < count; ++i) {
    const Triple value = ToTuple(list.ValueAt(i));
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], value[c]);
      high[c] = std::max(high[c], value[c]);
    }
  }
  return py::make_tuple(AsTuple(low), AsTuple(high));
}

constexpr const char* kAssignDoc =
    "Makes the list's whole content the numbers of `values` (a numpy array or\n"
    "anything numpy.asarray takes). A C-ordered array of the list's own dtype\n"
    "(float64, or int32 for indexes) is read in place, not copied: the list\n"
    "keeps it alive, and later changes to its numbers show in the next write.\n"
    "Other dtypes and orders are converted once. Wrong shapes or dtypes and\n"
    "numbers that are not finite raise ValueError.";

constexpr const char* kExtendDoc =
    "Appends copies of the items of `values` (as for assign); returns the index\n"
    "of the first. A list reading an array in place copies it first.";

template <class Number, class PyClass>
void BindNumbers(PyClass& list, const char* what) {
  using List = typename PyClass::type;
  list.def(py::init<>())
      .def(
          "add", [](List& self, Number value) { return self.Add(value); }, "value"_a,
          "Appends one item and returns its index.")
      .def(
          "extend",
          [what](List& self, py::object values) { return self.AddRange(Take(self, values, what).numbers); },
          "values"_a, kExtendDoc)
      .def(
          "assign", [what](List& self, py::object values) { AssignArray(self, values, what); }, "values"_a,
          kAssignDoc)
      .def(
          "__getitem__", [](const List& self, int index) { return self.GetItem(Index(index, self.Count())); },
          "index"_a)
      .def(
          "to_numpy", [](const List& self) { return NumbersArray(self); },
          "A new 1-D numpy array of the items.")
      .def(
          "__array__",
          [](const List& self, py::object dtype, py::object) { return WithDtype(NumbersArray(self), dtype); },
          "dtype"_a = py::none(), "copy"_a = py::none());
}

// An item after the checks of a single value, which Python is told of.
template <class Item>
Item CheckedItem(const Triple& value, const char* what) {
  Item item;
  if constexpr (std::is_same_v<Item, TKelVRMLSFColor>) {
    SetColor(item, value, what);
  } else {
    SetVec3(item, value, what);
  }
  return item;
}

template <class Item, class PyClass>
void BindTriples(PyClass& list, const char* what, bool colors) {
  using List = typename PyClass::type;
  const char* names = colors ? "red, green, blue" : "x, y, z";
  list.def(py::init<>())
      .def(
          "add",
          [what](List& self, double a, double b, double c) {
            CheckedItem<Item>({a, b, c}, what);
            return self.Add(a, b, c);
          },
          colors ? py::arg("red") : py::arg("x"), colors ? py::arg("green") : py::arg("y"),
          colors ? py::arg("blue") : py::arg("z"),
          (std::string("Appends one item (") + names + ") and returns its index.").c_str())
      .def(
          "extend",
          [what](List& self, py::object values) { return self.AddRange(Take(self, values, what).numbers); },
          "values"_a, kExtendDoc)
      .def(
          "assign", [what](List& self, py::object values) { AssignArray(self, values, what); }, "values"_a,
          (std::string(kAssignDoc) + "\nThe array's shape is (N, 3) or any (..., 3).").c_str())
      .def(
          "__getitem__", [](const List& self, int index) { return TupleOf(self.ValueAt(Index(index, self.Count()))); },
          "index"_a, "The item as a tuple; never changes the list.")
      .def(
          "__setitem__",
          [what](List& self, int index, const Triple& value) {
            *self.GetItem(Index(index, self.Count())) = CheckedItem<Item>(value, what);
          },
          "index"_a, "value"_a,
          "Changes one item. From then on the list keeps every item as an object of\n"
          "its own, which takes more memory than its numbers alone.")
      .def(
          "to_numpy", [](const List& self) { return TriplesArray(self); },
          "A new numpy array of shape (N, 3).")
      .def(
          "__array__",
          [](const List& self, py::object dtype, py::object) { return WithDtype(TriplesArray(self), dtype); },
          "dtype"_a = py::none(), "copy"_a = py::none());
}

}  // namespace

void BindLists(py::module_& module) {
  py::class_<TKelVRMLMFType>(module, "ValueList",
                             "A field that holds a list of values. len(list) counts the items;\n"
                             "list[i] reads one (negative i counts from the end).")
      .def("__len__", &TKelVRMLMFType::Count)
      .def(
          "__delitem__", [](TKelVRMLMFType& self, int index) { self.Delete(Index(index, self.Count())); },
          "index"_a)
      .def("clear", &TKelVRMLMFType::Clear, "Removes every item; an array read in place is let go.")
      .def(
          "text",
          [](const TKelVRMLMFType& self, py::object precision, py::object encoding) {
            return self.GetText(WriteOptions(precision, 0, encoding, std::nullopt));
          },
          "precision"_a = py::none(), "encoding"_a = py::none(),
          "The list's text: \"[item,item]\", or \"[]\" without items.")
      .def("__repr__", [](const TKelVRMLMFType& self) {
        const py::object held = py::cast(&self, py::return_value_policy::reference);
        return "<kelvrmla." + std::string(py::str(py::type::of(held).attr("__name__"))) + " of " +
               std::to_string(self.Count()) + " items>";
      });

  py::class_<TKelVRMLMFType1, TKelVRMLMFType>(module, "NumericList",
                                              "A list of numbers, colors or vectors.")
      .def(
          "reserve",
          [](TKelVRMLMFType1& self, int count) {
            if (count < 0) throw py::value_error("reserve: a count is not negative");
            self.Reserve(count);
          },
          "count"_a, "Makes room for this many items in all, so that adding them copies nothing.")
      .def_property_readonly("is_borrowed", &TKelVRMLMFType1::IsBorrowed,
                             "Whether the list reads a caller's array in place.");

  py::class_<TKelVRMLMFInt32, TKelVRMLMFType1> ints(module, "Int32List",
                                                   "A list of 32-bit integers (coordIndex, colorIndex, ...).");
  BindNumbers<std::int32_t>(ints, "Int32List");

  py::class_<TKelVRMLMFFloat, TKelVRMLMFType1> floats(module, "FloatList",
                                                      "A list of reals (ElevationGrid heights, angles, ...).");
  BindNumbers<double>(floats, "FloatList");
  floats.def(
      "bounds",
      [](const TKelVRMLMFFloat& self) -> std::optional<std::pair<double, double>> {
        const std::span<const double> values = self.Values();
        if (values.empty()) return std::nullopt;
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return std::pair{*low, *high};
      },
      "(smallest, largest) item, or None for an empty list.");

  py::class_<TKelVRMLMFColor, TKelVRMLMFType1> colors(
      module, "ColorList",
      "A list of colors, each (red, green, blue) within 0..1. Components outside\n"
      "that range raise ValueError.");
  BindTriples<TKelVRMLSFColor>(colors, "ColorList", true);

  py::class_<TKelVrmlMFVec3F, TKelVRMLMFType1> vectors(module, "Vec3List",
                                                       "A list of 3-D vectors (x, y, z): coordinates.");
  BindTriples<TKelVrmlSFVec3F>(vectors, "Vec3List", false);
  vectors.def("bounds", &Bounds,
              "((min x, min y, min z), (max x, max y, max z)) of the items, or None for an\n"
              "empty list; reads the items in place.");

  py::class_<TKelVRMLMFString, TKelVRMLMFType>(module, "StringList",
                                               "A list of strings, written quoted; empty strings are kept but not written.")
      .def(py::init<>())
      .def("add", &TKelVRMLMFString::Add, "text"_a, "Appends a string and returns its index.")
      .def(
          "assign", [](TKelVRMLMFString& self, py::object values) { AssignStrings(self, values); }, "values"_a,
          "Replaces the content: a str is one item, any other iterable one item each.")
      .def(
          "__getitem__",
          [](const TKelVRMLMFString& self, int index) { return self.Strings[StringAt(self, index)]; },
          "index"_a)
      .def(
          "__setitem__",
          [](TKelVRMLMFString& self, int index, const std::string& text) {
            self.Strings[StringAt(self, index)] = text;
          },
          "index"_a, "text"_a)
      .def(
          "to_list", [](const TKelVRMLMFString& self) { return self.Strings; }, "The strings as a new list.");
}

}  // namespace kelvrmla_python
