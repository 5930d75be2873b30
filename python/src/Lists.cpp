// The library's value lists as Python sequences that take and give numpy
// arrays.

#include "Lists.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Arrays.h"
#include "Bindings.h"
#include "KelVrmlA/VrmlErrors.h"
#include "Ownership.h"
#include "Values.h"

namespace kelvrmla_python {

using namespace KelVrmlA;
using namespace py::literals;

namespace {

// The list argument is never read: its type alone picks the overload, so Assign and the extend
// binding can call Take without naming an item kind. The result carries the numbers together with
// the array they lie in, so the numbers may be used only while that array is kept.
ArrayView<std::int32_t> Take(const TKelVRMLMFInt32&, py::handle values, std::string_view what) {
  return TakeInt32s(values, what);
}
// Reals tells TakeReals that each number is an item of its own, unlike colors and vectors, which
// take three numbers an item.
ArrayView<double> Take(const TKelVRMLMFFloat&, py::handle values, std::string_view what) {
  return TakeReals(values, what, Items::Reals);
}
// Colors and vectors both have three reals an item, but they need separate kinds: a color is held
// to 0..1 and may come as uint8 in 0..255, while a vector may hold any finite numbers.
ArrayView<double> Take(const TKelVRMLMFColor&, py::handle values, std::string_view what) {
  return TakeReals(values, what, Items::Colors);
}
ArrayView<double> Take(const TKelVrmlMFVec3F&, py::handle values, std::string_view what) {
  return TakeReals(values, what, Items::Triples);
}

// Shared by the four AssignArray overloads. The array is taken first and lent to the list second,
// so values that Take refuses leave the list's old content in place.
template <class List>
void Assign(List& list, py::handle values, std::string_view what) {
  auto view = Take(list, values, what);
  // Borrow gets a view of the numbers and a keeper that owns the array. Moving the array into the
  // keeper moves only the Python reference, not the buffer, so view.numbers still points at the
  // right memory.
  list.Borrow(view.numbers, Keeper(std::move(view.array)));
}

// For the jobs, which have looked at every number already.
template <class List>
void AssignChecked(List& list, py::handle values) {
  // Integers have no infinite or NaN values whose check could be left out, so this list type takes
  // the ordinary path.
  if constexpr (std::is_same_v<List, TKelVRMLMFInt32>) {
    Assign(list, values, "values");
  } else {
    // The nested choice ends in Triples for the one list type left, Vec3List. A further list type
    // would fall into that case too unless it got a branch of its own.
    const Items items = std::is_same_v<List, TKelVRMLMFFloat>   ? Items::Reals
                        : std::is_same_v<List, TKelVRMLMFColor> ? Items::Colors
                                                                : Items::Triples;
    // The last argument tells TakeReals that the caller has already looked at the numbers. Data
    // that was not checked must go through Assign instead.
    auto view = TakeReals(values, "values", items, true);
    list.Borrow(view.numbers, Keeper(std::move(view.array)));
  }
}

}  // namespace

// These plain overloads are what Lists.h declares, so the node fields can fill lists while the
// template and Take stay private to this file.
void AssignArray(TKelVRMLMFInt32& list, py::handle values, std::string_view what) { Assign(list, values, what); }
void AssignArray(TKelVRMLMFFloat& list, py::handle values, std::string_view what) { Assign(list, values, what); }
void AssignArray(TKelVRMLMFColor& list, py::handle values, std::string_view what) { Assign(list, values, what); }
void AssignArray(TKelVrmlMFVec3F& list, py::handle values, std::string_view what) { Assign(list, values, what); }

// Collects all strings in a vector of its own and hands it to the list at the end, so a wrong item
// halfway through an iterable leaves the list unchanged.
void AssignStrings(TKelVRMLMFString& list, py::handle values, std::string_view what) {
  std::vector<std::string> strings;
  const std::string name(what);
  // A str must be tested first because it is iterable too: without this case 'abc' would become
  // the three items 'a', 'b' and 'c' instead of one.
  if (py::isinstance<py::str>(values)) {
    strings.push_back(values.cast<std::string>());
  } else if (py::isinstance<py::bytes>(values) || !py::isinstance<py::iterable>(values)) {
    throw py::type_error(name + ": a str or an iterable of str, not " + Repr(values));
  } else {
    for (py::handle item : values) strings.push_back(Text(item, name));
  }
  list.Strings = std::move(strings);
}

namespace {

// Python's negative indexes count from the end; an index outside the list
// gets the library's own error with the index as given.
int Index(py::ssize_t index, int count) {
  // With 5 items, -2 becomes 3. With -7 the sum is still negative, so the index falls through
  // unchanged and the error shows -7, the number the caller wrote, rather than -2.
  if (index < 0 && index + count >= 0) return static_cast<int>(index + count);
  // An index too large for int is reported as the nearest int limit. A plain cast could wrap it
  // round to a small number that selects a real item.
  if (index < INT32_MIN || index > INT32_MAX) throw EListError(index < 0 ? INT32_MIN : INT32_MAX);
  // An index past the end is returned as it is, so the result is not yet known to be in the list.
  // The callers rely on the library's access to refuse it, or check it themselves as StringAt
  // does.
  return static_cast<int>(index);
}

// The indexes a slice selects, in order.
std::vector<int> Selected(const py::slice& slice, int count) {
  py::ssize_t start = 0, stop = 0, step = 0, length = 0;
  // compute clips the slice to count items as Python does and fails with a Python error already
  // set, for example for a step of 0.
  if (!slice.compute(count, &start, &stop, &step, &length)) throw py::error_already_set();
  std::vector<int> indexes(static_cast<std::size_t>(length));
  for (auto& index : indexes) {
    // For 5 items and the slice [::-2], compute gives start 4, step -2 and length 3, so the result
    // is 4, 2, 0. The order is the slice's own and may fall.
    index = static_cast<int>(start);
    start += step;
  }
  return indexes;
}

// Removes the items of a slice, from the last so that the others stay put.
void DeleteSelected(TKelVRMLMFType& list, const py::slice& slice) {
  std::vector<int> indexes = Selected(slice, list.Count());
  // Sorting is needed because a slice with a negative step gives falling indexes. Deleting 1
  // before 3 would move item 3 to place 2, and the next deletion would hit its neighbour.
  std::sort(indexes.begin(), indexes.end());
  for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) list.Delete(*it);
}

// Strings is indexed directly, without a range check on the way, so this method does the check
// that the other lists leave to the library.
std::size_t StringAt(const TKelVRMLMFString& list, py::ssize_t index) {
  const int at = Index(index, list.Count());
  if (at < 0 || at >= list.Count()) throw EListError(at);
  return static_cast<std::size_t>(at);
}

template <class Number>
py::array_t<Number> NumbersArray(const TKelVRMLMFNumbers<Number>& list) {
  // No owner is passed with the pointer, so pybind11 copies the numbers and the array stays valid
  // when the list changes or goes away.
  const std::span<const Number> values = list.Values();
  return py::array_t<Number>(static_cast<py::ssize_t>(values.size()), values.data());
}

// Fills an array of count rows and three columns row by row. ValueAt is used instead of GetItem,
// as reading must not turn the list's numbers into separate item objects.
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

// Chooses the copying method by list type, so the templates below can ask for a new array without
// knowing whether the items are single numbers or triples.
py::array NewArray(const TKelVRMLMFInt32& list) { return NumbersArray(list); }
py::array NewArray(const TKelVRMLMFFloat& list) { return NumbersArray(list); }
py::array NewArray(const TKelVRMLMFColor& list) { return TriplesArray(list); }
py::array NewArray(const TKelVrmlMFVec3F& list) { return TriplesArray(list); }

// numpy's view of the list: the array the list reads in place (so that
// np.asarray gives it back without a copy), or a new array of its items.
template <class List>
py::array View(const List& list) {
  // The owner lent to Borrow leads back to the array. None means that the list holds its own
  // numbers, and only then is a new array made.
  py::object kept = KeptArray(list.BorrowOwner());
  if (kept.is_none()) return NewArray(list);
  // The lists built on TKelVRMLMFNumbers have one number an item; what is left, colors and
  // vectors, has three.
  constexpr bool triples = !std::is_base_of_v<TKelVRMLMFNumbers<double>, List> &&
                           !std::is_base_of_v<TKelVRMLMFNumbers<std::int32_t>, List>;
  // The caller's array may have another shape than the list. Heights given as a 2 by 3 grid come
  // back as 6 numbers in a row, while triples always have 3 columns. Either way the data is
  // shared.
  return kept.attr("reshape")(triples ? py::make_tuple(-1, 3) : py::make_tuple(-1));
}

// Implements numpy's __array__ call on top of View, so without a dtype or a requested copy the
// result may share its numbers with the list.
template <class List>
py::array ArrayFor(const List& list, const py::object& dtype, const py::object& copy) {
  py::array array = View(list);
  const bool mustCopy = !copy.is_none() && copy.cast<bool>();
  // astype may return the very same array when the dtype already fits and no copy is demanded, so
  // the flag has to be passed on here.
  if (!dtype.is_none()) return array.attr("astype")(dtype, "copy"_a = mustCopy);
  return mustCopy ? py::array(array.attr("copy")()) : array;
}

// Works on each of the three components apart, so the two corners need not be items of the list.
// For (1, 5, 0) and (3, 2, -1) the result is (1, 2, -1) and (3, 5, 0).
py::object Bounds(const TKelVrmlMFVec3F& list) {
  const int count = list.Count();
  if (count == 0) return py::none();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Starting from the infinities makes the first item replace both corners, so it needs no case of
  // its own. An empty list would keep them, which is why it returns None before.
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
    "Other dtypes and orders are converted once, so later changes to the\n"
    "caller's array do not show. Wrong shapes or dtypes and numbers that are\n"
    "not finite raise ValueError.";

constexpr const char* kExtendDoc =
    "Appends copies of the items of `values` (as for assign); returns the index\n"
    "of the first. A list reading an array in place copies it first.";

constexpr const char* kArrayDoc =
    "numpy's view of the list (numpy.asarray(list)): the very array the list\n"
    "reads in place, or a new array of its items when it holds its own.";

// Adds what the four numeric list classes share. The functions keep the pointer what, not a copy
// of its text, so callers must pass a string that lives as long as the module, as the literals in
// BindLists do.
template <class List>
void BindArrayAccess(py::class_<List, TKelVRMLMFType1, std::shared_ptr<List>>& list, const char* what,
                     const char* itemsDoc) {
  // The constructor and assign lend the array to the list. extend differs: its array is a
  // temporary that lives until AddRange returns, so the list may not hold on to it and appends
  // copies.
  list.def(py::init([what](py::object values) {
             auto made = PythonMade<List>();
             if (!values.is_none()) AssignArray(*made, values, what);
             return made;
           }),
           "values"_a = py::none(), itemsDoc)
      .def(
          "extend",
          [what](List& self, py::object values) { return self.AddRange(Take(self, values, what).numbers); },
          "values"_a, kExtendDoc)
      .def(
          "assign", [what](List& self, py::object values) { AssignArray(self, values, what); }, "values"_a,
          kAssignDoc)
      .def(
          "_assign_checked", [](List& self, py::object values) { AssignChecked(self, values); }, "values"_a,
          "assign() of numbers the caller has found finite (and colors within 0..1).")
      .def(
          "to_numpy", [](const List& self) { return NewArray(self); },
          "A new numpy array of the items, whether or not the list reads an array in place.")
      .def(
          "__array__", [](const List& self, py::object dtype, py::object copy) { return ArrayFor(self, dtype, copy); },
          "dtype"_a = py::none(), "copy"_a = py::none(), kArrayDoc)
      .def(
          "__deepcopy__",
          [](const List& self, py::object) {
            // The new list reads a fresh array that nothing else was given, so it shares no
            // numbers with the original even when the original reads a caller's array in place.
            auto copy = PythonMade<List>();
            // none
            py::array items = NewArray(self);
            AssignArray(*copy, items, "copy");
            return copy;
          },
          "memo"_a, "A list of its own with the same items (an array read in place is copied).");
}

// Number comes first among the template parameters so that a caller names it alone and List is
// deduced from the class object.
template <class Number, class List>
void BindNumbers(py::class_<List, TKelVRMLMFType1, std::shared_ptr<List>>& list, const char* what, const char* doc) {
  BindArrayAccess(list, what, doc);
  list.def(
          "add",
          [what](List& self, py::handle value) {
            // The branch is chosen at compile time by item type. Both checks throw before Add is
            // called, so a refused value adds nothing.
            if constexpr (std::is_same_v<Number, double>) {
              return self.Add(FiniteReal(value, std::string(what) + ".add"));
            } else {
              return self.Add(Int32(value, std::string(what) + ".add"));
            }
          },
          "value"_a, "Appends one item and returns its index.")
      .def(
          "__getitem__",
          [](const List& self, py::object index) -> py::object {
            // A slice is copied into a new array, so writing to the result does not reach the
            // list. The array has the list's own number type, and it is empty when the slice
            // selects nothing.
            if (py::isinstance<py::slice>(index)) {
              const std::vector<int> at = Selected(index, self.Count());
              py::array_t<Number> items(static_cast<py::ssize_t>(at.size()));
              Number* out = items.mutable_data();
              for (int i : at) *out++ = self.GetItem(i);
              return items;
            }
            // A for loop over the list calls this with 0, 1, 2 and so on. It ends because the
            // library's error for an index past the end reaches Python as ListError, which is also
            // an IndexError.
            return py::cast(self.GetItem(Index(IndexValue(index, "index"), self.Count())));
          },
          "index"_a, "One item, or a new numpy array of the items of a slice.");
}

template <class Item, class List>
void BindTriples(py::class_<List, TKelVRMLMFType1, std::shared_ptr<List>>& list, const char* what, bool colors,
                 const char* doc) {
  // Three-number items share the array access of the plain numbers; only add and item access are
  // written apart, since they deal in tuples.
  BindArrayAccess(list, what, doc);
  const char* names = colors ? "red, green, blue" : "x, y, z";
  list.def(
          "add",
          [what, colors](List& self, py::handle a, py::handle b, py::handle c) {
            const std::string where = std::string(what) + ".add";
            // The three arguments are packed into a tuple so that the same check serves add and
            // item assignment.
            const py::tuple item = py::make_tuple(a, b, c);
            const Triple value = colors ? ColorValue(item, where) : Reals<3>(item, where, "(x, y, z)");
            return self.Add(value[0], value[1], value[2]);
          },
          colors ? py::arg("red") : py::arg("x"), colors ? py::arg("green") : py::arg("y"),
          colors ? py::arg("blue") : py::arg("z"),
          (std::string("Appends one item (") + names + ") and returns its index.").c_str())
      .def(
          "__getitem__",
          [](const List& self, py::object index) -> py::object {
            if (py::isinstance<py::slice>(index)) {
              const std::vector<int> at = Selected(index, self.Count());
              py::array_t<double> items = NewTriples(at.size());
              double* out = items.mutable_data();
              for (int i : at) {
                const Triple value = ToTuple(self.ValueAt(i));
                // copy returns the place after the last number written, which moves out on by
                // three to the next row.
                out = std::copy(value.begin(), value.end(), out);
              }
              return items;
            }
            // ValueAt reads the item without making an object for it, so looping over a large list
            // does not make it grow.
            return TupleOf(self.ValueAt(Index(IndexValue(index, "index"), self.Count())));
          },
          "index"_a, "One item as a tuple, or a new (K, 3) numpy array of the items of a slice; never changes the list.")
      .def(
          "__setitem__",
          [what, colors](List& self, py::handle at, py::handle value) {
            // The index is read first because the error text for a bad value names it as the
            // caller wrote it, for example Vec3List[-1].
            const py::ssize_t index = IndexValue(at, std::string(what) + ": index");
            const std::string where = std::string(what) + "[" + std::to_string(index) + "]";
            // The value is checked before GetItem is called. A refused value therefore neither
            // changes the item nor makes the list switch to separate item objects.
            const Triple item = colors ? ColorValue(value, where) : Reals<3>(value, where, "(x, y, z)");
            self.GetItem(Index(index, self.Count()))->SetValue(item[0], item[1], item[2]);
          },
          "index"_a, "value"_a,
          "Changes one item. From then on the list keeps every item as an object of\n"
          "its own, which takes more memory than its numbers alone.");
}

}  // namespace

// Base classes are registered before the classes derived from them, as pybind11 requires, and all
// use shared_ptr as holder so that base and derived objects can stand in for each other.
void BindLists(py::module_& module) {
  py::class_<TKelVRMLMFType, std::shared_ptr<TKelVRMLMFType>>(
      module, "ValueList",
      "A field that holds a list of values: a sequence. len(list) counts the\n"
      "items, list[i] reads one (negative i counts from the end), list[i:j] a\n"
      "slice, del list[i] or del list[i:j] removes them, and iteration gives\n"
      "every item.")
      .def("__len__", &TKelVRMLMFType::Count)
      .def(
          "__delitem__",
          [](TKelVRMLMFType& self, py::object index) {
            // One binding on the base class serves all list types. A slice is tested first, since
            // IndexValue reads a single index.
            if (py::isinstance<py::slice>(index)) return DeleteSelected(self, index);
            self.Delete(Index(IndexValue(index, "index"), self.Count()));
          },
          "index"_a)
      .def("clear", &TKelVRMLMFType::Clear, "Removes every item; an array read in place is let go.")
      .def(
          "text",
          [](const TKelVRMLMFType& self, py::object precision, py::object encoding) {
            return self.GetText(WriteOptions(precision, encoding));
          },
          "precision"_a = py::none(), "encoding"_a = py::none(),
          "The list's text: \"[item,item]\", or \"[]\" without items.")
      .def("__repr__", [](py::object self) {
        // The name is taken from the object's own Python type, so a list of three integers shows
        // as <kelvrmla.Int32List of 3 items> although the method is bound on the base class.
        return "<kelvrmla." + std::string(py::str(py::type::of(self).attr("__name__"))) + " of " +
               std::to_string(self.cast<const TKelVRMLMFType&>().Count()) + " items>";
      });

  // Sits between ValueList and the four numeric lists. StringList derives from ValueList directly
  // and so has neither reserve nor is_borrowed.
  py::class_<TKelVRMLMFType1, TKelVRMLMFType, std::shared_ptr<TKelVRMLMFType1>>(
      module, "NumericList", "A list of numbers, colors or vectors.")
      .def(
          "reserve",
          [](TKelVRMLMFType1& self, py::handle count) {
            const std::int32_t room = Int32(count, "reserve: count");
            // Refused here so that a negative count never reaches the library; 0 is allowed.
            if (room < 0) throw py::value_error("reserve: count is not negative, not " + std::to_string(room));
            self.Reserve(room);
          },
          "count"_a, "Makes room for this many items in all, so that adding them copies nothing.")
      .def_property_readonly("is_borrowed", &TKelVRMLMFType1::IsBorrowed,
                             "Whether the list reads a caller's array in place.");

  py::class_<TKelVRMLMFInt32, TKelVRMLMFType1, std::shared_ptr<TKelVRMLMFInt32>> ints(
      module, "Int32List", "A list of 32-bit integers (coordIndex, colorIndex, ...).");
  BindNumbers<std::int32_t>(ints, "Int32List", "Int32List(values=None): empty, or the integers of values.");

  py::class_<TKelVRMLMFFloat, TKelVRMLMFType1, std::shared_ptr<TKelVRMLMFFloat>> floats(
      module, "FloatList", "A list of reals (ElevationGrid heights, angles, ...).");
  BindNumbers<double>(floats, "FloatList", "FloatList(values=None): empty, or the numbers of values.");
  floats.def(
      "bounds",
      [](const TKelVRMLMFFloat& self) -> std::optional<std::pair<double, double>> {
        // The span lets the search run over the list's numbers where they lie, without building an
        // array.
        const std::span<const double> values = self.Values();
        // minmax_element gives the end position for an empty range, and reading through that is
        // undefined, so this return must come first. Python sees it as None.
        if (values.empty()) return std::nullopt;
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return std::pair{*low, *high};
      },
      "(smallest, largest) item, or None for an empty list.");

  py::class_<TKelVRMLMFColor, TKelVRMLMFType1, std::shared_ptr<TKelVRMLMFColor>> colors(
      module, "ColorList",
      "A list of colors, each (red, green, blue) within 0..1; uint8 arrays are read\n"
      "as 0..255. Components outside that range raise ValueError.");
  BindTriples<TKelVRMLSFColor>(colors, "ColorList", true, "ColorList(values=None): empty, or the colors of values.");

  py::class_<TKelVrmlMFVec3F, TKelVRMLMFType1, std::shared_ptr<TKelVrmlMFVec3F>> vectors(
      module, "Vec3List", "A list of 3-D vectors (x, y, z): coordinates and normals.");
  BindTriples<TKelVrmlSFVec3F>(vectors, "Vec3List", false, "Vec3List(values=None): empty, or the vectors of values.");
  // Bound on Vec3List alone; ColorList shares the remaining access code but gets no bounds.
  vectors.def("bounds", &Bounds,
              "((min x, min y, min z), (max x, max y, max z)) of the items, or None for an\n"
              "empty list; reads the items in place.");

  py::class_<TKelVRMLMFString, TKelVRMLMFType, std::shared_ptr<TKelVRMLMFString>>(
      module, "StringList", "A list of strings, written quoted; empty strings are kept but not written.")
      .def(py::init([](py::object values) {
             // PythonMade makes the list as one that belongs to its Python object. None is told
             // apart from an empty iterable, though both end in an empty list.
             auto made = PythonMade<TKelVRMLMFString>();
             if (!values.is_none()) AssignStrings(*made, values, "StringList");
             return made;
           }),
           "values"_a = py::none(), "StringList(values=None): empty, a str as one item, or the str of an iterable.")
      .def(
          "add", [](TKelVRMLMFString& self, py::handle text) { return self.Add(Text(text, "StringList.add")); },
          "text"_a, "Appends a string and returns its index.")
      .def(
          "assign", [](TKelVRMLMFString& self, py::object values) { AssignStrings(self, values, "StringList"); },
          "values"_a, "Replaces the content: a str is one item, any other iterable one item each.")
      .def(
          "__getitem__",
          [](const TKelVRMLMFString& self, py::object index) -> py::object {
            if (py::isinstance<py::slice>(index)) {
              py::list items;
              // Selected gives indexes inside the list, so they are used without the check of
              // StringAt.
              for (int i : Selected(index, self.Count())) items.append(self.Strings[static_cast<std::size_t>(i)]);
              return items;
            }
            return py::str(self.Strings[StringAt(self, IndexValue(index, "index"))]);
          },
          "index"_a, "One string, or a new list of the strings of a slice.")
      .def(
          "__setitem__",
          [](TKelVRMLMFString& self, py::handle at, py::handle text) {
            const py::ssize_t index = IndexValue(at, "StringList: index");
            // Both the index and the text are checked before the assignment happens, so a failure
            // of either leaves the stored string as it was.
            self.Strings[StringAt(self, index)] = Text(text, "StringList[" + std::to_string(index) + "]");
          },
          "index"_a, "text"_a)
      .def(
          "__deepcopy__",
          [](const TKelVRMLMFString& self, py::object) {
            auto copy = PythonMade<TKelVRMLMFString>();
            // The strings are copied by value, so later changes to either list do not show in the
            // other.
            copy->Strings = self.Strings;
            return copy;
          },
          "memo"_a, "A list of its own with the same strings.")
      .def(
          "to_list", [](const TKelVRMLMFString& self) { return self.Strings; }, "The strings as a new list.");
}

}  // namespace kelvrmla_python
