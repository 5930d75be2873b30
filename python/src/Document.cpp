// The document: root nodes, checking and writing, to a string, a file by
// name or any Python binary file object; and the write options.

#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Bindings.h"
#include "KelVrmlA/KelVrmlA.h"
#include "Ownership.h"

namespace kelvrmla_python {

using namespace KelVrmlA;
using namespace py::literals;

int DefaultPrecision() { return TVrmlWriteOptions().Precision; }

namespace {

constexpr auto kInternal = py::return_value_policy::reference_internal;

TVrmlEncoding EncodingOf(const py::object& encoding) {
  if (py::isinstance<TVrmlEncoding>(encoding)) return encoding.cast<TVrmlEncoding>();
  if (py::isinstance<py::str>(encoding)) {
    const auto name = encoding.cast<std::string>();
    if (name == "wrl") return TVrmlEncoding::Vrml2;
    if (name == "x3dv") return TVrmlEncoding::X3dClassic;
    if (name == "x3d") return TVrmlEncoding::X3dXml;
    if (name == "html") return TVrmlEncoding::Html;
  }
  throw py::value_error("encoding: an Encoding or one of 'wrl', 'x3dv', 'x3d', 'html', not " +
                        std::string(py::repr(encoding)));
}

void Configure(TVrmlWriteOptions& options, int precision, int indent, const py::object& encoding,
               const std::optional<std::string>& lineBreak) {
  if (precision < 1 || precision > 17)
    throw py::value_error("precision: 1 to 17 significant digits, not " + std::to_string(precision));
  if (indent < 0) throw py::value_error("indent: 0 (compact) or more blanks a level, not " + std::to_string(indent));
  options.Precision = precision;
  options.Indent = indent;
  if (!encoding.is_none()) options.Encoding = EncodingOf(encoding);
  if (lineBreak) options.LineBreak = *lineBreak;
}

void Compress(TVrmlWriteOptions& options, std::optional<bool> gzip, int level) {
  if (level < 1 || level > 9) throw py::value_error("compression_level: 1 to 9, not " + std::to_string(level));
  if (gzip) options.Gzip = *gzip;
  options.CompressionLevel = level;
}

// Hands the text to a Python file object's write(), a piece at a time, with
// the GIL held only for the call. A write() that takes part of a piece is
// called again with the rest.
class PythonFileSink final : public TVrmlSink {
 public:
  explicit PythonFileSink(py::object write) : write_(std::move(write)) {}

  void Write(const char* data, std::size_t size) override {
    py::gil_scoped_acquire gil;
    while (size > 0) {
      const py::object written = write_(py::bytes(data, size));
      if (written.is_none()) return;  // a writer that does not count takes all
      const auto count = written.cast<py::ssize_t>();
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

// The Python object of something Python holds already.
template <class Object>
py::object Held(const Object& object) {
  return py::cast(&object, py::return_value_policy::reference);
}


}  // namespace

py::str Decoded(const std::string& text) {
  PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (decoded == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

TVrmlWriteOptions WriteOptions(int precision, int indent, const py::object& encoding,
                               const std::optional<std::string>& lineBreak) {
  TVrmlWriteOptions options;
  Configure(options, precision, indent, encoding, lineBreak);
  return options;
}

void BindDocument(py::module_& module) {
  py::class_<TKelVRMLFile>(
      module, "Document",
      "A scene: ordered root nodes, written whole as VRML 2.0, X3D classic or X3D\n"
      "XML, plain or gzipped.\n\n"
      "Every write checks the whole document first and refuses, with\n"
      "kelvrmla.Error naming the node and field, what readers reject (a number\n"
      "that is not finite, a NUL character, a DEF name that is not a name, ...);\n"
      "a refused document writes nothing anywhere. The GIL is released while a\n"
      "document is written; it must not be changed meanwhile, from any thread.")
      .def(py::init<>())
      .def("add_shape", &TKelVRMLFile::AddShape, kInternal, "Appends a new Shape and returns it.")
      .def("add_group", &TKelVRMLFile::AddGroup, kInternal, "Appends a new Group and returns it.")
      .def("add_transform", &TKelVRMLFile::AddTransform, kInternal, "Appends a new Transform and returns it.")
      .def("add_anchor", &TKelVRMLFile::AddAnchor, kInternal, "Appends a new Anchor and returns it.")
      .def("add_viewpoint", &TKelVRMLFile::AddViewpoint, kInternal, "Appends a new Viewpoint and returns it.")
      .def("add_background", &TKelVRMLFile::AddBackground, kInternal, "Appends a new Background and returns it.")
      .def(
          "add_node",
          [](TKelVRMLFile& self, TKelVrmlSFNode& node) {
            int index = -1;
            PythonOwned<TKelVrmlSFNode>::Transfer(Held(node), Held(self), "add_node",
                                                  [&](std::unique_ptr<TKelVrmlSFNode>& made) {
                                                    index = self.AddNode(std::move(made));
                                                  });
            return index;
          },
          "node"_a,
          "Appends a node made in Python (any node may be a root) and returns its\n"
          "index; from then on it belongs to the document.")
      .def(
          "get_node",
          [](TKelVRMLFile& self, int index) {
            return self.GetNode(index < 0 && index + self.NodeCount() >= 0 ? index + self.NodeCount() : index);
          },
          "index"_a, kInternal, "The root node at `index` (negative counts from the end).")
      .def_property_readonly("node_count", &TKelVRMLFile::NodeCount)
      .def_property_readonly(
          "nodes",
          [](TKelVRMLFile& self) {
            py::list nodes;
            for (int i = 0; i < self.NodeCount(); ++i) nodes.append(py::cast(self.GetNode(i), kInternal, Held(self)));
            return nodes;
          },
          "The root nodes, in order, as a new list.")
      .def(
          "check",
          [](const TKelVRMLFile& self, py::object encoding) {
            const TVrmlWriteOptions options = WriteOptions(DefaultPrecision(), 0, encoding, std::nullopt);
            py::gil_scoped_release release;
            self.Check(options);
          },
          "encoding"_a = py::none(), "Raises what writing in this encoding would raise; writes nothing.")
      .def(
          "text",
          [](const TKelVRMLFile& self, int precision, int indent, py::object encoding,
             std::optional<std::string> lineBreak) {
            const TVrmlWriteOptions options = WriteOptions(precision, indent, encoding, lineBreak);
            std::string text;
            {
              py::gil_scoped_release release;
              text = self.GetText(options);
            }
            return Decoded(text);
          },
          "precision"_a = DefaultPrecision(), "indent"_a = 0, "encoding"_a = py::none(), "line_break"_a = py::none(),
          "The whole text. precision: significant digits (1 to 17); indent: 0 for\n"
          "the compact layout, N for one field or node a line indented N blanks a\n"
          "level; encoding: Encoding, or 'wrl' (VRML 2.0, the default), 'x3dv' or\n"
          "'x3d'; line_break: written in front of every item in the compact layout.\n"
          "Lines end with CR LF.")
      .def(
          "save",
          [](const TKelVRMLFile& self, py::object path, int precision, int indent, py::object encoding,
             std::optional<bool> gzip, int compressionLevel, std::optional<std::string> lineBreak) {
            const auto name = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
            TVrmlWriteOptions options = TVrmlWriteOptions::ForFileName(name);
            Configure(options, precision, indent, encoding, lineBreak);
            Compress(options, gzip, compressionLevel);
            py::gil_scoped_release release;
            self.SaveToFile(name, options);
          },
          "path"_a, "precision"_a = DefaultPrecision(), "indent"_a = 0, "encoding"_a = py::none(),
          "gzip"_a = py::none(), "compression_level"_a = 6, "line_break"_a = py::none(),
          "Writes the document to a file. The name chooses encoding and compression\n"
          "unless encoding or gzip say otherwise: .wrl, .x3dv, .x3d, each optionally\n"
          "followed by .gz, and .wrz, .x3dvz, .x3dz; any other name gives VRML 2.0.\n"
          "The file is replaced only once the new text is complete; a failure raises\n"
          "kelvrmla.FileError with the system's reason and leaves the old file as it\n"
          "was. Other keywords as for text().")
      .def(
          "write",
          [](const TKelVRMLFile& self, py::object file, int precision, int indent, py::object encoding, bool gzip,
             int compressionLevel, std::optional<std::string> lineBreak) {
            TVrmlWriteOptions options = WriteOptions(precision, indent, encoding, lineBreak);
            Compress(options, gzip, compressionLevel);
            PythonFileSink sink(file.attr("write"));
            py::gil_scoped_release release;
            self.Save(sink, options);
          },
          "file"_a, "precision"_a = DefaultPrecision(), "indent"_a = 0, "encoding"_a = py::none(), "gzip"_a = false,
          "compression_level"_a = 6, "line_break"_a = py::none(),
          "Writes the document to a binary file object (anything with write(bytes):\n"
          "an open file, io.BytesIO, a socket's makefile('wb'), gzip.open(...)) in\n"
          "pieces of at most 64 KiB. What write() raises stops the writing and\n"
          "reaches the caller. Keywords as for text(); gzip compresses.");
}

void BindSettings(py::module_& module) {
  py::enum_<TVrmlEncoding>(module, "Encoding", "The file formats a document can be written in.")
      .value("VRML2", TVrmlEncoding::Vrml2, "VRML 2.0 (.wrl)")
      .value("X3D_CLASSIC", TVrmlEncoding::X3dClassic, "X3D 3.3, classic VRML encoding (.x3dv)")
      .value("X3D_XML", TVrmlEncoding::X3dXml, "X3D 3.3, XML encoding (.x3d)")
      .value("HTML", TVrmlEncoding::Html, "a web page that shows the scene offline (.html)");

  module.def("format_plain", &FormatPlain, "value"_a, "precision"_a = DefaultPrecision(),
             "A number in the plain form: 0.5, 1.5E2 (the separator of get_decimal_separator()).");
  module.def("float_to_vrml", &FloatToVrml, "value"_a, "precision"_a = DefaultPrecision(),
             "A number in the short form: .5 for 0.5.");
  module.def(
      "get_line_break", [] { return VrmlLineBreak; },
      "The process-wide line break that write options start from (empty at first).");
  module.def(
      "set_line_break", [](const std::string& text) { VrmlLineBreak = text; }, "text"_a,
      "Sets the process-wide line break; writes already started keep theirs.");
  module.def(
      "get_decimal_separator", [] { return std::string(1, DecimalSeparator); },
      "The separator of numbers in single nodes' and values' texts; documents always write '.'.");
  module.def(
      "set_decimal_separator",
      [](const std::string& separator) {
        if (separator.size() != 1) throw py::value_error("set_decimal_separator: one character, not '" + separator + "'");
        DecimalSeparator = separator[0];
      },
      "separator"_a);
}

}  // namespace kelvrmla_python
