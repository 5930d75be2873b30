// The document: root nodes, checking and writing, to a string, a file by
// name or any Python binary file object; and the write options.

#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Bindings.h"
#include "KelVrmlA/KelVrmlA.h"
#include "Ownership.h"
#include "Values.h"
#include "WriteGuard.h"

namespace kelvrmla_python {

using namespace KelVrmlA;
using namespace py::literals;

int PrecisionOf(py::handle precision) {
  if (precision.is_none()) return TVrmlWriteOptions::kFloat32Exact;
  // Python's bool is a subclass of int, so PyLong_Check alone would let True through as a
  // precision of 1.
  if (!PyLong_Check(precision.ptr()) || PyBool_Check(precision.ptr()))
    throw py::type_error("precision: None or an integer, not " + std::string(py::repr(precision)));
  // Read wider than int, so that a number such as 4294967297 meets the range test instead of being
  // cut down to 1.
  const auto digits = precision.cast<long long>();
  if (digits < 1 || digits > 17)
    throw py::value_error("precision: None (as exact as float readers keep) or 1 to 17 significant digits, not " +
                          std::to_string(digits));
  // The narrowing loses nothing, as only 1 to 17 get here.
  return static_cast<int>(digits);
}

namespace {

// Changes only the ASCII letters A to Z and ignores the locale; bytes above 127, as in UTF-8
// names, stay as they are.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// The table's format keys, as messages list them: 'wrl', 'x3dv', 'x3d'.
std::string FormatKeys() {
  std::string keys;
  // The separator is chosen while keys is still as the last round left it: a bare quote for the
  // first key, a comma and a quote for the later ones. append() returns the string itself, so the
  // final += closes the quote of the key just added.
  for (const TVrmlFormat& format : VrmlFormats()) keys.append(keys.empty() ? "'" : ", '").append(format.Key) += '\'';
  return keys;
}

// An Encoding, or the name of one in any case: a key or title of the table
// of formats ('wrl', 'X3D XML encoding'), or the Encoding's own names.
TVrmlEncoding EncodingOf(py::handle encoding) {
  // Tries the cheapest and most exact reading first: an Encoding as it is, then a string by the
  // table, then a string by the enum's names. Anything but these two types ends in the TypeError
  // at the bottom, an unknown string in the ValueError.
  if (py::isinstance<TVrmlEncoding>(encoding)) return encoding.cast<TVrmlEncoding>();
  if (py::isinstance<py::str>(encoding)) {
    if (const TVrmlFormat* format = FindVrmlFormat(encoding.cast<std::string>())) return format->Encoding;
    try {
      // A ValueError from here is swallowed on purpose, so that the caller sees the message below,
      // which lists the keys; exceptions of other types pass through.
      return EnumValue<TVrmlEncoding>(encoding, "encoding");
    } catch (const py::value_error&) {
    }
    throw py::value_error("encoding: an Encoding or one of " + FormatKeys() + " (any case), not " + Repr(encoding));
  }
  throw py::type_error("encoding: an Encoding or one of " + FormatKeys() + ", not " + Repr(encoding));
}

// Overlays the keywords on options that already hold defaults or, in save(), the choices made from
// the file name. Precision and indent are always set; encoding and line break only when they are
// not None. A throw can leave options half set, which does no harm as long as callers pass a local
// that the exception discards, as those here do.
void Configure(TVrmlWriteOptions& options, py::handle precision, py::handle indent, py::handle encoding,
               py::handle lineBreak) {
  const int digits = PrecisionOf(precision);
  const std::int32_t blanks = Int32(indent, "indent");
  if (blanks < 0) throw py::value_error("indent: 0 (compact) or more blanks a level, not " + std::to_string(blanks));
  options.Precision = digits;
  options.Indent = blanks;
  // None must not reset the encoding: for save() it means the one the file name chose.
  if (!encoding.is_none()) options.Encoding = EncodingOf(encoding);
  if (!lineBreak.is_none()) options.LineBreak = Text(lineBreak, "line_break");
}

// The level is checked even when nothing will be compressed, so a bad compression_level raises
// whatever gzip says. Of gzip, None keeps what options hold already, while True or False replaces
// it.
void Compress(TVrmlWriteOptions& options, py::handle gzip, py::handle level) {
  const std::int32_t compression = Int32(level, "compression_level");
  if (compression < 1 || compression > 9)
    throw py::value_error("compression_level: 1 to 9, not " + std::to_string(compression));
  if (!gzip.is_none()) options.Gzip = Flag(gzip, "gzip");
  options.CompressionLevel = compression;
}

// A name ending in .gz asks for gzip whatever comes before it.
bool GzipName(const std::string& name) {
  // The length test has to come first, since size() - 3 would wrap around for a shorter name.
  // "a.GZ" has 4 characters, its last three lowered are ".gz", so it counts.
  return name.size() >= 3 && Lower(name.substr(name.size() - 3)) == ".gz";
}

// Hands the text to a Python file object's write(), a piece at a time, with
// the GIL held only for the call. A write() that takes part of a piece is
// called again with the rest.
class PythonFileSink final : public TVrmlSink {
 public:
  // Keeps a reference to the bound write method, so the sink must be created and destroyed with
  // the GIL held, even though Write() itself is called without it.
  explicit PythonFileSink(py::object write) : write_(std::move(write)) {}

  // With 10 bytes and a write() that returns 4, data moves on by 4, size drops to 6 and the second
  // call gets those 6. An empty piece never reaches Python. An exception from write() leaves
  // through here and ends the writing.
  void Write(const char* data, std::size_t size) override {
    py::gil_scoped_acquire gil;
    while (size > 0) {
      // py::bytes copies the piece, so the file object may keep what it was given after the writer
      // reuses its buffer.
      const py::object written = write_(py::bytes(data, size));
      if (written.is_none()) return;  // a writer that does not count takes all
      const auto count = written.cast<py::ssize_t>();
      // A count of 0 would repeat the same call for ever, and a negative or too large one would
      // move data outside the piece and wrap size around.
      if (count <= 0 || static_cast<std::size_t>(count) > size)
        throw py::value_error("write() of the file object took " + std::to_string(count) + " of " +
                              std::to_string(size) + " bytes");
      data += count;
      size -= static_cast<std::size_t>(count);
    }
  }

 private:
  py::object write_;
};

template <class Made>
auto DocumentFactory(Made* (TKelVRMLFile::*add)()) {
  // The lambda takes self as a Python object rather than as a C++ reference because HandedNode()
  // needs the owner as well as the new node. One template thus serves the add_ methods that differ
  // only in the member function called.
  return [add](py::object self) { return HandedNode((self.cast<TKelVRMLFile&>().*add)(), self); };
}

// A DEF name no node of the document has: the node's type and a number.
std::string FreeName(const TKelVRMLFile& document, const TKelVrmlSFNode& node) {
  // Names are gathered from the nodes nested in the roots too, since a DEF name deep inside a
  // group clashes just as one on a root does. The whole document is walked on each call, so the
  // cost grows with its size.
  std::unordered_set<std::string> taken;
  for (int i = 0; i < document.NodeCount(); ++i) {
    for (const TKelVrmlSFNode* held : NodesWithin(*document.GetNode(i))) {
      if (!held->DefName.empty()) taken.insert(held->DefName);
    }
  }
  // A node without a type name still needs a usable stem, hence "Node".
  const std::string stem = node.NodeType.empty() ? std::string("Node") : node.NodeType;
  // Counts from 1 until a name is free: with Shape1 and Shape2 taken, a Shape gets Shape3. The
  // loop needs no limit, as the set of taken names is finite.
  for (std::size_t number = 1;; ++number) {
    std::string name = stem + std::to_string(number);
    if (taken.count(name) == 0) return name;
  }
}

// Lets Python's signal handlers run between the pieces of a save on the
// main thread (the only one that runs them), at most every 50 ms and once
// more at the end: Ctrl-C then abandons the save and the old file stays,
// where it would otherwise wait for the end and raise over a file already
// replaced. What a handler raises stops the save and reaches the caller.
class SignalsBetweenPieces final : public TVrmlSink {
 public:
  explicit SignalsBetweenPieces(TVrmlSink& next) : next_(next) {}

  // Runs without the GIL and looks at the clock first, so that most of the quick pieces do not pay
  // for taking the GIL. The check comes before the piece is passed on: when a handler raises, that
  // piece is not written.
  void Write(const char* data, std::size_t size) override {
    if (std::chrono::steady_clock::now() >= nextCheck_) Check();
    next_.Write(data, size);
  }
  void Check() {
    py::gil_scoped_acquire gil;
    // A nonzero result means that a handler raised and the Python error is set; error_already_set
    // picks it up, which has to happen while the GIL is held.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    // The 50 ms count from the end of the handlers, so a slow handler does not make the next check
    // due at once.
    nextCheck_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  }

 private:
  // Only a reference: the sink behind it must outlive this one, as the file sink in save() does.
  TVrmlSink& next_;
  // Starts at the clock's epoch, which makes the first piece trigger a check.
  std::chrono::steady_clock::time_point nextCheck_{};
};

// Imports a module and calls Python, so it has to run with the GIL held; save() asks before
// releasing it.
bool OnMainThread() {
  const py::module_ threading = py::module_::import("threading");
  return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

// The Python object of something Python holds already.
template <class Object>
py::object Held(const Object& object) {
  // The reference policy neither copies nor takes ownership: pybind11 looks the address up among
  // its registered instances and returns the Python object that exists for it.
  return py::cast(&object, py::return_value_policy::reference);
}


}  // namespace

// Bytes that are not valid UTF-8 do not raise but become lone surrogates, 0xFF for instance
// U+DCFF, and encoding with the same error handler gives the bytes back.
py::str Decoded(const std::string& text) {
  PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (decoded == nullptr) throw py::error_already_set();
  // The decoder returned a new reference; stealing it avoids a second count that nobody would
  // drop.
  return py::reinterpret_steal<py::str>(decoded);
}

// For the writers without a file name to go by: what the keywords leave open comes from the
// defaults of TVrmlWriteOptions.
TVrmlWriteOptions WriteOptions(py::handle precision, py::handle indent, py::handle encoding, py::handle lineBreak) {
  TVrmlWriteOptions options;
  Configure(options, precision, indent, encoding, lineBreak);
  return options;
}

// The short form for check(), where layout plays no part: compact, with the line break left at its
// default.
TVrmlWriteOptions WriteOptions(py::handle precision, py::handle encoding) {
  return WriteOptions(precision, py::int_(0), encoding, py::none());
}

// Methods that hand out nodes take self as py::object, because HandedNode() ties a node to its
// owner; the others take the C++ document directly. A node leaves the document through TakeNode(),
// whose result goes straight to Release(). The writing methods share one order: read the Python
// arguments, mark the document with BeingWritten, release the GIL, write.
void BindDocument(py::module_& module) {
  py::class_<TKelVRMLFile>(
      module, "Document", py::dynamic_attr(),
      "A scene: ordered root nodes, written whole as VRML 2.0, X3D classic or X3D\n"
      "XML, plain or gzipped.\n\n"
      "Every write checks the whole document first and refuses, with\n"
      "kelvrmla.Error naming the node and field, what readers reject (a number\n"
      "that is not finite, a NUL character, a DEF name that is not a name, ...);\n"
      "a refused document writes nothing anywhere. The GIL is released while a\n"
      "document is written; changing it or any of its nodes and lists meanwhile,\n"
      "from another thread or from write()'s file object, raises kelvrmla.Error.")
      .def(py::init<>())
      .def("add_shape", DocumentFactory(&TKelVRMLFile::AddShape), "Appends a new Shape and returns it.")
      .def("add_group", DocumentFactory(&TKelVRMLFile::AddGroup), "Appends a new Group and returns it.")
      .def("add_transform", DocumentFactory(&TKelVRMLFile::AddTransform), "Appends a new Transform and returns it.")
      .def("add_anchor", DocumentFactory(&TKelVRMLFile::AddAnchor), "Appends a new Anchor and returns it.")
      .def("add_billboard", DocumentFactory(&TKelVRMLFile::AddBillboard), "Appends a new Billboard and returns it.")
      .def("add_viewpoint", DocumentFactory(&TKelVRMLFile::AddViewpoint), "Appends a new Viewpoint and returns it.")
      .def("add_background", DocumentFactory(&TKelVRMLFile::AddBackground), "Appends a new Background and returns it.")
      .def(
          "add_node",
          [](py::object self, py::object node) {
            // Filled in by the callback, which is the step that moves the node into the document;
            // -1 is no valid index and stands only until then.
            int index = -1;
            HandOverChild(node, self, nullptr, "add_node", [&](std::unique_ptr<TKelVrmlSFNode>& made) {
              index = self.cast<TKelVRMLFile&>().AddNode(std::move(made));
            });
            return index;
          },
          "node"_a,
          "Appends a node made in Python (any node may be a root) and returns its\n"
          "index; from then on it belongs to the document.")
      .def("__len__", &TKelVRMLFile::NodeCount)
      .def(
          "__getitem__",
          [](py::object self, py::object index) -> py::object {
            auto& document = self.cast<TKelVRMLFile&>();
            if (py::isinstance<py::slice>(index)) {
              py::list nodes;
              // The slice gives a new Python list, but its items are the document's own nodes, not
              // copies.
              for (int i : SliceIndexes(index, document.NodeCount())) nodes.append(HandedNode(document.GetNode(i), self));
              return nodes;
            }
            return HandedNode(document.GetNode(ChildIndex(IndexValue(index, "index"), document.NodeCount())), self);
          },
          "index"_a, "The root node at index (negative counts from the end), or a new list of a slice's.")
      .def(
          "pop",
          [](TKelVRMLFile& self, py::handle index) {
            return Release(self.TakeNode(ChildIndex(IndexValue(index, "pop: index"), self.NodeCount())));
          },
          "index"_a = -1,
          "Takes the root node at index out and returns it; from then on it belongs to\n"
          "its Python object, which may give it to another parent.")
      .def(
          "__delitem__",
          [](TKelVRMLFile& self, py::object index) {
            if (!py::isinstance<py::slice>(index)) {
              Release(self.TakeNode(ChildIndex(IndexValue(index, "index"), self.NodeCount())));
              return;
            }
            // Removed from the highest index down, because each removal shifts the later nodes.
            // For del doc[0:2] on A, B, C the order 1, 0 leaves C; going up, index 1 would already
            // be C after A had gone. Sorting the reversed range yields that descending order, also
            // for slices with a negative step.
            std::vector<int> indexes = SliceIndexes(index, self.NodeCount());
            std::sort(indexes.rbegin(), indexes.rend());
            for (int i : indexes) Release(self.TakeNode(i));
          },
          "index"_a, "Takes root nodes out; a node still held in Python lives on there.")
      .def(
          "clear",
          [](TKelVRMLFile& self) {
            while (self.NodeCount() > 0) Release(self.TakeNode(self.NodeCount() - 1));
          },
          "Takes every root node out; those still held in Python live on there.")
      .def(
          "index",
          [](const TKelVRMLFile& self, py::handle given) {
            // Compares addresses, not contents: an equal but separate node is not found, nor is
            // one nested below a root.
            const TKelVrmlSFNode& node = NodeOf(given, "index");
            for (int i = 0; i < self.NodeCount(); ++i)
              if (self.GetNode(i) == &node) return i;
            throw py::value_error("index: the node is not a root node of this document");
          },
          "node"_a, "Where the node is among the root nodes; ValueError if it is not one.")
      .def(
          "use",
          [](const TKelVRMLFile& self, py::handle given) {
            const TKelVrmlSFNode& node = NodeOf(given, "use");
            // A USE needs a name to point at, so the given node itself may be changed below,
            // although NodeOf() is taken as const here.
            auto& named = const_cast<TKelVrmlSFNode&>(node);
            if (!node.RawText.empty()) throw py::value_error("use: a node with a raw text cannot be reused; use the node it names");
            // An existing name is kept, so using a node twice gives two references to one name. A
            // new name stays on the node after the call.
            if (named.DefName.empty()) named.DefName = FreeName(self, node);
            return Release(UseOf(node, named.DefName));
          },
          "node"_a,
          "A new node of the node's class that reuses it (USE): add it as a child or\n"
          "assign it to a node field, after the node itself in the document. A node\n"
          "without a def_name is given one that no node of the document has.")
      .def(
          "_add_view_all",
          [](py::object self, const Triple& direction, double margin) {
            auto view = std::make_unique<ViewAllViewpoint>();
            std::copy(direction.begin(), direction.end(), view->Direction);
            view->Margin = margin;
            // The plain pointer is taken before the move empties view; the node itself stays where
            // it is, now owned by the document, so the pointer still serves for HandedNode().
            ViewAllViewpoint* placed = view.get();
            self.cast<TKelVRMLFile&>().AddNode(std::move(view));
            return HandedNode(placed, self);
          })
      .def(
          "_views",
          [](py::object self) {
            // Returns a tuple of node, direction and margin for each view, in document order,
            // including views nested inside other nodes and not just the roots that
            // _add_view_all() appends.
            py::list views;
            const auto& document = self.cast<const TKelVRMLFile&>();
            for (int i = 0; i < document.NodeCount(); ++i) {
              for (const TKelVrmlSFNode* node : NodesWithin(*document.GetNode(i))) {
                // The cast gives null for nodes of other classes, which the next line passes over.
                const auto* view = dynamic_cast<const ViewAllViewpoint*>(node);
                if (view == nullptr) continue;
                views.append(py::make_tuple(HandedNode(const_cast<ViewAllViewpoint*>(view), self),
                                            py::make_tuple(view->Direction[0], view->Direction[1], view->Direction[2]),
                                            view->Margin));
              }
            }
            return views;
          })
      .def(
          "_append_copies",
          [](TKelVRMLFile& self, const TKelVRMLFile& from) {
            for (int i = 0; i < from.NodeCount(); ++i) self.AddNode(CloneNode(*from.GetNode(i)));
          })
      .def(
          "check",
          [](const TKelVRMLFile& self, py::object encoding) {
            // The options are built first because reading the encoding touches Python objects and
            // may raise, neither of which may happen once the GIL is released.
            const TVrmlWriteOptions options = WriteOptions(py::none(), encoding);
            const BeingWritten written(Held(self));
            py::gil_scoped_release release;
            self.Check(options);
          },
          "encoding"_a = py::none(), "Raises what writing in this encoding would raise; writes nothing.")
      .def(
          "text",
          [](const TKelVRMLFile& self, py::object precision, py::object indent, py::object encoding,
             py::object lineBreak, py::object secondThread) {
            TVrmlWriteOptions options = WriteOptions(precision, indent, encoding, lineBreak);
            options.SecondThread = Flag(secondThread, "second_thread");
            // Declared outside the block so that the text outlives it. The block's end takes the
            // GIL back and then lifts the mark on the document, and Decoded() needs the GIL to
            // make the Python string.
            std::string text;
            {
              const BeingWritten written(Held(self));
              py::gil_scoped_release release;
              text = self.GetText(options);
            }
            return Decoded(text);
          },
          "precision"_a = py::none(), "indent"_a = 0, "encoding"_a = py::none(), "line_break"_a = py::none(),
          "second_thread"_a = true,
          "The whole text. precision: None (the default) writes each number with the\n"
          "fewest digits that read back as the same float, which is what VRML and X3D\n"
          "readers keep; 1 to 17 writes that many significant digits. indent: 0 for\n"
          "the compact layout, N for one field or node a line indented N blanks a\n"
          "level; encoding: Encoding, or 'wrl' (VRML 2.0, the default), 'x3dv' or\n"
          "'x3d'; line_break: written in front of every item in the compact layout.\n"
          "second_thread: long lists are formatted on a second thread as well where a\n"
          "second processor is there (the same text); False keeps to one thread.\n"
          "Lines end with CR LF.")
      .def(
          "save",
          [](const TKelVRMLFile& self, py::object path, py::object precision, py::object indent, py::object encoding,
             py::object gzip, py::object compressionLevel, py::object lineBreak, py::object secondThread) {
            // os.fsencode takes str, bytes and path objects alike and returns the bytes of the
            // name in the file system's encoding, so the rest works on bytes.
            const auto name = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
            // The system would take the name only up to the NUL.
            if (name.find('\0') != std::string::npos)
              throw py::value_error("path: a file name cannot hold a NUL character: " + std::string(py::repr(path)));
            // Order matters: the name sets encoding and gzip first, then Configure() and
            // Compress() replace only what the caller gave explicitly. "scene.dat.gz" is thus
            // gzipped by its ending, yet gzip=False still turns that off.
            TVrmlWriteOptions options = TVrmlWriteOptions::ForFileName(name);
            if (GzipName(name)) options.Gzip = true;
            Configure(options, precision, indent, encoding, lineBreak);
            Compress(options, gzip, compressionLevel);
            options.SecondThread = Flag(secondThread, "second_thread");
            // As SaveToFile does: textures beside the file, a page titled by its name.
            const std::size_t slash = name.find_last_of('/');
            // The slash is kept, so "out/a.wrl" gives "out/" and "/a.wrl" gives "/" rather than an
            // empty folder; a bare "a.wrl" gives ".".
            if (options.ResourceFolder.empty()) options.ResourceFolder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
            if (options.Title.empty()) {
              const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
              // Cuts at the last dot only: "scene.wrl.gz" becomes "scene.wrl". Without a dot
              // find_last_of() returns npos and the whole name is the title.
              options.Title = file.substr(0, file.find_last_of('.'));
            }
            // Has to be asked here, while the GIL is still held.
            const bool signals = OnMainThread();
            // Declared before the GIL is released, so that on the way out, also by an exception,
            // the GIL is back before this guard's destructor runs. The same order holds in
            // check(), text() and write().
            const BeingWritten written(Held(self));
            py::gil_scoped_release release;
            SaveFile(name, [&](TVrmlSink& file) {
              // Off the main thread no Python signal handler would run, so the pieces go to the
              // file directly, without the clock and the GIL in between.
              if (!signals) return self.Save(file, options);
              // Wraps the file sink: pieces pass through the signal check on their way to the
              // file. An exception from it leaves through SaveFile(), which then does not get to
              // finish the file.
              SignalsBetweenPieces sink(file);
              self.Save(sink, options);
              sink.Check();  // the last moment the old file can still stay
            });
          },
          "path"_a, "precision"_a = py::none(), "indent"_a = 0, "encoding"_a = py::none(),
          "gzip"_a = py::none(), "compression_level"_a = 6, "line_break"_a = py::none(), "second_thread"_a = true,
          "Writes the document to a file. The name chooses encoding and compression\n"
          "unless encoding or gzip say otherwise: .wrl, .x3dv, .x3d, each optionally\n"
          "followed by .gz, and .wrz, .x3dvz, .x3dz, in any case; any other name gives\n"
          "VRML 2.0, gzipped when it ends in .gz.\n"
          "The file is replaced only once the new text is complete; a failure raises\n"
          "kelvrmla.FileError with the system's reason and leaves the old file as it\n"
          "was, and so does Ctrl-C (KeyboardInterrupt) during the save. Other\n"
          "keywords as for text().")
      .def(
          "write",
          [](const TKelVRMLFile& self, py::object file, py::object precision, py::object indent, py::object encoding,
             py::object gzip, py::object compressionLevel, py::object lineBreak, py::object secondThread) {
            // No file name is at hand here, so encoding=None means the default format and gzip
            // starts out as False instead of None.
            TVrmlWriteOptions options = WriteOptions(precision, indent, encoding, lineBreak);
            Compress(options, gzip, compressionLevel);
            options.SecondThread = Flag(secondThread, "second_thread");
            // The write attribute is looked up once, before anything is written, so an object
            // without it fails at the start. Like the guard below, the sink is declared before the
            // GIL release and therefore dropped with the GIL held, as its Python reference
            // requires.
            PythonFileSink sink(file.attr("write"));
            const BeingWritten written(Held(self));
            py::gil_scoped_release release;
            self.Save(sink, options);
          },
          "file"_a, "precision"_a = py::none(), "indent"_a = 0, "encoding"_a = py::none(), "gzip"_a = false,
          "compression_level"_a = 6, "line_break"_a = py::none(), "second_thread"_a = true,
          "Writes the document to a binary file object (anything with write(bytes):\n"
          "an open file, io.BytesIO, a socket's makefile('wb'), gzip.open(...)) in\n"
          "pieces of at most 64 KiB. What write() raises stops the writing and\n"
          "reaches the caller. Keywords as for text(); gzip compresses.");
}

// Registers the encoding enum that EncodingOf() tests for and the Format rows return, then the
// table of formats, the number formatters and the process-wide settings.
void BindSettings(py::module_& module) {
  py::enum_<TVrmlEncoding>(module, "Encoding", "The file formats a document can be written in.")
      .value("VRML2", TVrmlEncoding::Vrml2, "VRML 2.0 (.wrl)")
      .value("X3D_CLASSIC", TVrmlEncoding::X3dClassic, "X3D 3.3, classic VRML encoding (.x3dv)")
      .value("X3D_XML", TVrmlEncoding::X3dXml, "X3D 3.3, XML encoding (.x3d)")
      .value("GLTF_BINARY", TVrmlEncoding::GltfBinary, "glTF 2.0, binary (.glb)")
      .value("GLTF_JSON", TVrmlEncoding::GltfJson, "glTF 2.0, one JSON file (.gltf)")
      .value("HTML", TVrmlEncoding::Html, "a web page that shows the scene offline (.html)");

  // Has no constructor and only read-only properties, so Python can look at the rows but neither
  // make nor change one. The strings and suffix lists are copied out on each access.
  py::class_<TVrmlFormat>(module, "Format",
                          "A row of the table of formats: what file names, programs and this module\n"
                          "know of a format.")
      .def_property_readonly("encoding", [](const TVrmlFormat& f) { return f.Encoding; },
                             "The Encoding that save() and write() take for it.")
      .def_property_readonly("key", [](const TVrmlFormat& f) { return std::string(f.Key); },
                             "The short name that encoding= takes ('wrl').")
      .def_property_readonly("title", [](const TVrmlFormat& f) { return std::string(f.Title); },
                             "The name people know it by ('VRML 2.0'); encoding= takes it too.")
      .def_property_readonly("suffixes",
                             [](const TVrmlFormat& f) { return std::vector<std::string>(f.Suffixes.begin(), f.Suffixes.end()); },
                             "The file name endings that choose it ('.wrl').")
      .def_property_readonly(
          "gzip_suffixes",
          [](const TVrmlFormat& f) { return std::vector<std::string>(f.GzipSuffixes.begin(), f.GzipSuffixes.end()); },
          "The endings that choose it gzipped ('.wrz'); empty where it is never gzipped.")
      .def_property_readonly("binary", [](const TVrmlFormat& f) { return f.Binary; },
                             "Bytes rather than text: write() and save() only.")
      .def("__repr__", [](const TVrmlFormat& f) { return "<Format " + std::string(f.Key) + ": " + std::string(f.Title) + ">"; });
  module.def(
      "formats",
      [] {
        // Pointers into the table itself, handed over with the reference policy: Python neither
        // copies nor frees the rows, so the table must outlive the Format objects made from it.
        std::vector<const TVrmlFormat*> all;
        for (const TVrmlFormat& format : VrmlFormats()) all.push_back(&format);
        return all;
      },
      py::return_value_policy::reference, "Every format a document can be written in, as file dialogs offer them.");

  module.def(
      "format_plain",
      [](py::handle value, py::object precision) { return FormatPlain(Real(value, "value"), PrecisionOf(precision)); },
      "value"_a, "precision"_a = py::none(),
      "A number in the plain form: 0.5, 1.5E2 (the separator of get_decimal_separator()).\n"
      "precision: significant digits, 1 to 17, or None for the fewest digits that\n"
      "read back as the same float.");
  module.def(
      "float_to_vrml",
      [](py::handle value, py::object precision) { return FloatToVrml(Real(value, "value"), PrecisionOf(precision)); },
      "value"_a, "precision"_a = py::none(), "A number in the short form: .5 for 0.5; precision as for format_plain().");
  module.def(
      "get_line_break", [] { return VrmlLineBreak; },
      "The process-wide line break that write options start from (empty at first).");
  // Text() runs before the assignment, so an argument it rejects leaves the old line break in
  // place.
  module.def(
      "set_line_break", [](py::handle text) { VrmlLineBreak = Text(text, "set_line_break: text"); }, "text"_a,
      "Sets the process-wide line break; writes already started keep theirs.");
  module.def(
      "get_decimal_separator", [] { return std::string(1, DecimalSeparator); },
      "The separator of numbers in single nodes' and values' texts; documents always write '.'.");
  module.def(
      "set_decimal_separator",
      [](py::handle given) {
        const std::string separator = Text(given, "set_decimal_separator: separator");
        // The separator is stored as a single char, so the text must be exactly one byte long: an
        // empty string is refused, and so is a character that takes several bytes.
        if (separator.size() != 1) throw py::value_error("set_decimal_separator: one character, not '" + separator + "'");
        DecimalSeparator = separator[0];
      },
      "separator"_a);
}

}  // namespace kelvrmla_python
