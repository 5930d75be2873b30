// Every node class of the library, its factories, its get-or-create and
// find readers, and its fields as properties.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Arrays.h"
#include "Bindings.h"
#include "KelVrmlA/KelVrmlA.h"
#include "Lists.h"
#include "Ownership.h"
#include "Values.h"
#include "WriteGuard.h"

namespace kelvrmla_python {

using namespace KelVrmlA;
using namespace py::literals;

namespace {

constexpr auto kInternal = py::return_value_policy::reference_internal;

// The bits of FontStyle.family, for Python's enum.
enum class FontFamilyBit : std::uint8_t {
  Sans = FontFamily::Sans,
  Serif = FontFamily::Serif,
  Typewriter = FontFamily::Typewriter,
};

void Set(TKelVrmlSFVec3F& value, const Triple& given, const char* what) { SetVec3(value, given, what); }
void Set(TKelVRMLSFRotation& value, const Quad& given, const char* what) { SetRotation(value, given, what); }

template <class Value>
using ArrayOf = decltype(ToTuple(std::declval<const Value&>()));

// A value that may not exist: its tuple, or None.
template <class Value>
py::object MaybeTuple(const Value* value) {
  if (value == nullptr) return py::none();
  return TupleOf(*value);
}

std::string Joined(const char* a, const char* b) { return std::string(a) + b; }

// A value made on demand (Transform.translation): the property reads it
// without making it (None while it does not exist) and sets it, making it;
// get_<name>() makes it, find_<name>() reads it.
template <class PyClass, class Node, class Value>
void ValueField(PyClass& cls, const char* name, Value* (Node::*get)(), const Value* (Node::*find)() const,
                const char* what, const char* doc) {
  using Array = ArrayOf<Value>;
  cls.def_property(
      name, [find](const Node& node) { return MaybeTuple((node.*find)()); },
      [get, what](Node& node, const Array& given) { Set(*(node.*get)(), given, what); }, doc);
  cls.def(
      Joined("get_", name).c_str(), [get](Node& node) { return TupleOf(*(node.*get)()); },
      (Joined("The ", name) + ", made first if it does not exist yet.").c_str());
  cls.def(
      Joined("find_", name).c_str(), [find](const Node& node) { return MaybeTuple((node.*find)()); },
      (Joined("The ", name) + ", or None while it does not exist; never changes the node.").c_str());
}

// A value that exists only when a caller sets it (Transform.center): None
// removes it.
template <class PyClass, class Node, class Value>
void OptionalValueField(PyClass& cls, const char* name, std::unique_ptr<Value> Node::*member, const char* what,
                        const char* doc) {
  using Array = ArrayOf<Value>;
  cls.def_property(
      name, [member](const Node& node) { return MaybeTuple((node.*member).get()); },
      [member, what](Node& node, const std::optional<Array>& given) {
        if (!given) return (node.*member).reset();
        auto value = std::make_unique<Value>();
        Set(*value, *given, what);
        node.*member = std::move(value);
      },
      doc);
}

// get_<name>() makes the object if it does not exist yet and returns it;
// find_<name>() returns it or None and never changes the node.
template <class PyClass, class Node, class Object>
void Readers(PyClass& cls, const char* name, Object* (Node::*get)(), const Object* (Node::*find)() const) {
  cls.def(Joined("get_", name).c_str(), get, kInternal,
          (Joined("The ", name) + ", made first if it does not exist yet.").c_str());
  cls.def(
      Joined("find_", name).c_str(), [find](const Node& node) { return (node.*find)(); }, kInternal,
      (Joined("The ", name) + ", or None while it does not exist; never changes the node.").c_str());
}

// A node made on demand (Shape.appearance): the property makes it, as
// get_<name>() does.
template <class PyClass, class Node, class Object>
void ObjectField(PyClass& cls, const char* name, Object* (Node::*get)(), const Object* (Node::*find)() const,
                 const char* doc) {
  cls.def_property_readonly(name, get, doc);
  Readers(cls, name, get, find);
}

// The same for a list, whose property also takes an array (or strings).
template <class PyClass, class Node, class List>
void ListField(PyClass& cls, const char* name, List* (Node::*get)(), const List* (Node::*find)() const,
               const char* what, const char* doc) {
  Readers(cls, name, get, find);
  cls.def_property(
      name, get,
      [get, what](Node& node, py::object values) {
        if constexpr (std::is_same_v<List, TKelVRMLMFString>) {
          (void)what;
          AssignStrings(*(node.*get)(), values);
        } else {
          AssignArray(*(node.*get)(), values, what);
        }
      },
      doc);
}

// A list that exists only when a caller sets it (Geometry.color_index):
// None removes it.
template <class PyClass, class Node, class List>
void OptionalListField(PyClass& cls, const char* name, std::unique_ptr<List> Node::*member, const char* what,
                       const char* doc) {
  cls.def_property(
      name, [member](const Node& node) { return (node.*member).get(); },
      [member, what](Node& node, py::object values) {
        std::unique_ptr<List>& list = node.*member;
        if (values.is_none()) {
          PythonOwned<TKelVRMLMFType>::Release(std::unique_ptr<TKelVRMLMFType>(list.release()));
          return;
        }
        auto made = list ? nullptr : std::make_unique<List>();
        List& target = list ? *list : *made;
        if constexpr (std::is_same_v<List, TKelVRMLMFString>) {
          (void)what;
          AssignStrings(target, values);
        } else {
          AssignArray(target, values, what);
        }
        if (made) list = std::move(made);
      },
      doc);
}

template <class PyClass, class Node>
void RealField(PyClass& cls, const char* name, double Node::*member, const char* what, const char* doc) {
  cls.def_property(
      name, [member](const Node& node) { return node.*member; },
      [member, what](Node& node, double value) { node.*member = Finite(value, what); }, doc);
}

template <class PyClass, class Node>
void ColorField(PyClass& cls, const char* name, TKelVRMLSFColor Node::*member, const char* what, const char* doc) {
  cls.def_property(
      name, [member](const Node& node) { return TupleOf(node.*member); },
      [member, what](Node& node, const Triple& value) { SetColor(node.*member, value, what); }, doc);
}

// The Python object of a node or list that Python holds already.
template <class Object>
py::object Self(const Object& object) {
  return py::cast(&object, py::return_value_policy::reference);
}

// Whether `target` is `root` or lies anywhere inside it: as a child, or in
// a geometry's normal field, the one field that takes any node.
bool Holds(const TKelVrmlSFNode& root, const TKelVrmlSFNode* target) {
  std::vector<const TKelVrmlSFNode*> pending{&root};
  while (!pending.empty()) {
    const TKelVrmlSFNode* node = pending.back();
    pending.pop_back();
    if (node == target) return true;
    if (const TKelVrmlMFNode* group = node->AsGroup()) {
      for (int i = 0; i < group->ChildCount(); ++i) pending.push_back(group->GetChild(i));
    }
    const TKelVRMLGeometry* geometry = dynamic_cast<const TKelVRMLGeometry*>(node);
    if (const auto* shape = dynamic_cast<const TVrmlShape*>(node)) geometry = shape->FindGeometry();
    if (geometry != nullptr) {
      if (geometry == target) return true;
      if (geometry->Normal) pending.push_back(geometry->Normal.get());
    }
  }
  return false;
}

// Hands a node Python owns to `adopt`, refusing a node that would come to
// hold itself.
template <class Adopt>
void HandOver(py::handle node, py::handle owner, const TKelVrmlSFNode* ownerNode, const char* what, Adopt adopt) {
  if (!py::isinstance<TKelVrmlSFNode>(node))
    throw py::type_error(std::string(what) + ": needs a kelvrmla node, not " +
                         std::string(py::str(py::type::of(node).attr("__name__"))));
  const TKelVrmlSFNode* given = PythonOwned<TKelVrmlSFNode>::Find(node);
  if (given != nullptr && ownerNode != nullptr && Holds(*given, ownerNode))
    throw py::value_error(std::string(what) + ": a node cannot hold itself or a node that holds it");
  PythonOwned<TKelVrmlSFNode>::Transfer(node, owner, what, adopt);
}

// A node's fields as {name: value}: what the node writes, in its order.
class FieldsReader final : public TVrmlFieldVisitor {
 public:
  explicit FieldsReader(py::object owner) : owner_(std::move(owner)) {}
  py::dict fields;

  void Bool(std::string_view name, bool value) override { Put(name, py::bool_(value)); }
  void Int32(std::string_view name, std::int32_t value) override { Put(name, py::int_(value)); }
  void Float(std::string_view name, double value, TVrmlNumberForm) override { Put(name, py::float_(value)); }
  void String(std::string_view name, std::string_view text) override { Put(name, py::str(text.data(), text.size())); }
  void Strings(std::string_view name, std::span<const std::string> items, TVrmlStringsForm) override {
    Put(name, py::cast(std::vector<std::string>(items.begin(), items.end())));
  }
  void Vec3(std::string_view name, const TKelVrmlSFVec3F& value, TVrmlNumberForm) override {
    Put(name, TupleOf(value));
  }
  void Rotation(std::string_view name, const TKelVRMLSFRotation& value) override { Put(name, TupleOf(value)); }
  void Color(std::string_view name, const TKelVRMLSFColor& value) override { Put(name, TupleOf(value)); }
  void Int32s(std::string_view name, const TKelVRMLMFInt32& list) override { PutList(name, list); }
  void Floats(std::string_view name, const TKelVRMLMFFloat& list) override { PutList(name, list); }
  void Colors(std::string_view name, const TKelVRMLMFColor& list) override { PutList(name, list); }
  void Vec3s(std::string_view name, const TKelVrmlMFVec3F& list) override { PutList(name, list); }
  void Node(std::string_view name, const TKelVrmlSFNode& node) override {
    Put(name, py::cast(&node, kInternal, owner_));
  }

 private:
  void Put(std::string_view name, py::object value) { fields[py::str(name.data(), name.size())] = std::move(value); }
  template <class List>
  void PutList(std::string_view name, const List& list) {
    Put(name, py::cast(&list, py::return_value_policy::reference).attr("to_numpy")());
  }

  py::object owner_;
};

}  // namespace

void BindNodes(py::module_& module) {
  // --- Enums -----------------------------------------------------------------
  py::enum_<TVrmlGeometryKind>(module, "GeometryKind", "The ten geometry kinds of Geometry.kind.")
      .value("BOX", TVrmlGeometryKind::Box)
      .value("CONE", TVrmlGeometryKind::Cone)
      .value("CYLINDER", TVrmlGeometryKind::Cylinder)
      .value("ELEVATION_GRID", TVrmlGeometryKind::ElevationGrid)
      .value("EXTRUSION", TVrmlGeometryKind::Extrusion)
      .value("INDEXED_FACE_SET", TVrmlGeometryKind::IndexedFaceSet)
      .value("INDEXED_LINE_SET", TVrmlGeometryKind::IndexedLineSet)
      .value("POINT_SET", TVrmlGeometryKind::PointSet)
      .value("SPHERE", TVrmlGeometryKind::Sphere)
      .value("TEXT", TVrmlGeometryKind::Text);
  py::enum_<TVrmlTextureKind>(module, "TextureKind", "The node a Texture is written as.")
      .value("IMAGE_TEXTURE", TVrmlTextureKind::ImageTexture)
      .value("MOVIE_TEXTURE", TVrmlTextureKind::MovieTexture)
      .value("PIXEL_TEXTURE", TVrmlTextureKind::PixelTexture);
  py::enum_<TVrmlFontStyleKind>(module, "FontStyleKind", "FontStyle.style.")
      .value("PLAIN", TVrmlFontStyleKind::Plain)
      .value("BOLD", TVrmlFontStyleKind::Bold)
      .value("ITALIC", TVrmlFontStyleKind::Italic)
      .value("BOLD_ITALIC", TVrmlFontStyleKind::BoldItalic);
  py::enum_<TVrmlJustify>(module, "Justify", "FontStyle.major_justify and minor_justify.")
      .value("FIRST", TVrmlJustify::First)
      .value("BEGIN", TVrmlJustify::Begin)
      .value("MIDDLE", TVrmlJustify::Middle)
      .value("END", TVrmlJustify::End);
  py::enum_<FontFamilyBit>(module, "FontFamily", py::arithmetic(),
                           "Bits of FontStyle.family: FontFamily.SANS | FontFamily.SERIF.")
      .value("SANS", FontFamilyBit::Sans)
      .value("SERIF", FontFamilyBit::Serif)
      .value("TYPEWRITER", FontFamilyBit::Typewriter);

  // Every class is made before any function is added, so that signatures
  // name the Python classes.
  py::class_<TKelVrmlSFNode> node(
      module, "Node",
      "A VRML node: the base of every node class.\n\n"
      "Nodes belong to exactly one document or node. Those made by the factories\n"
      "(Document.add_shape(), Group.add_transform(), ...) and readers\n"
      "(Shape.appearance, ...) belong to their parent from the start; a node made\n"
      "in Python (kelvrmla.Group()) belongs to its Python object until it is\n"
      "given to add_child() or Document.add_node(). A Python object of a node\n"
      "keeps the document it belongs to alive.\n\n"
      "Node(node_type, raw_text=''): a bare node, e.g. Node('Normal') or\n"
      "Node(raw_text='USE axis').");
  py::class_<TKelVrmlMFNode, TKelVrmlSFNode> parent(module, "ParentNode", "A node with an ordered list of children.");
  py::class_<TKelVRMLMFNode1, TKelVrmlMFNode> grouping(
      module, "GroupingNode", "Group, Transform and Anchor: children, their factories and a bounding box.");
  py::class_<TVrmlGroup, TKelVRMLMFNode1> group(module, "Group", "Group: children and nothing else.");
  py::class_<TVrmlTransform, TKelVRMLMFNode1> transform(
      module, "Transform",
      "Transform: its children moved, turned and scaled. translation, rotation and\n"
      "scale are None (not written) until set; once made they are always written.");
  py::class_<TVrmlAnchor, TKelVRMLMFNode1> anchor(
      module, "Anchor", "Anchor: children that open a URL when clicked. Writes no fields until url is made.");
  py::class_<TVrmlShape, TKelVrmlSFNode> shape(module, "Shape",
                                               "Shape: an appearance and a geometry, the visible object.");
  py::class_<TVrmlAppearance, TKelVrmlSFNode> appearance(module, "Appearance", "Appearance: material and texture.");
  py::class_<TVrmlMaterial, TKelVrmlSFNode> material(
      module, "Material",
      "Material: colors are (red, green, blue) within 0..1; fields at their VRML\n"
      "default are not written.");
  py::class_<TKelVRMLTexture, TKelVrmlSFNode> texture(module, "Texture",
                                                      "Texture: an ImageTexture, MovieTexture or PixelTexture.");
  py::class_<TKelVRMLGeometry, TKelVrmlSFNode> geometry(
      module, "Geometry",
      "Geometry: one class for the ten kinds (GeometryKind). It holds the fields of\n"
      "every kind side by side; the kind chooses which are written. Setting kind\n"
      "also sets that kind's VRML defaults.\n\n"
      "IndexedFaceSet: coord.point, coord_index (faces apart by -1), color.color,\n"
      "color_per_vertex. ElevationGrid: heights (x_dimension values a row, row by\n"
      "row), x_dimension, z_dimension, x_spacing, z_spacing. Text: text_fields.");
  py::class_<TVrmlCoordinate, TKelVrmlSFNode> coordinate(module, "Coordinate", "Coordinate: the points of a geometry.");
  py::class_<TVRMLColor, TKelVrmlSFNode> color(module, "Color", "Color: the colors of a geometry.");
  py::class_<TVRMLFontStyle, TKelVrmlSFNode> fontStyle(module, "FontStyle", "FontStyle: how a Text is set.");
  py::class_<TVrmlText, TKelVrmlSFNode> text(module, "Text", "Text: lines of text and their font style.");
  py::class_<TVrmlViewpoint, TKelVrmlSFNode> viewpoint(
      module, "Viewpoint", "Viewpoint: a camera. It looks down -z from position, turned by orientation.");
  py::class_<TVrmlBackground, TKelVrmlSFNode> background(module, "Background",
                                                         "Background: sky and ground colors and images.");

  // --- Node ------------------------------------------------------------------
  node.def(py::init([](const std::string& nodeType, const std::string& rawText) {
             auto made = std::make_unique<TKelVrmlSFNode>();
             made->SetNodeType(nodeType);
             if (!rawText.empty()) made->SetRawText(rawText);
             return made;
           }),
           "node_type"_a = "", "raw_text"_a = "")
      .def_property(
          "node_type", [](const TKelVrmlSFNode& self) { return self.NodeType; },
          [](TKelVrmlSFNode& self, const std::string& keyword) { self.SetNodeType(keyword); },
          "The VRML keyword written for the node, e.g. 'Shape'.")
      .def_readwrite("def_name", &TKelVrmlSFNode::DefName,
                     "Written as 'DEF <name>' in front of the node when not empty; another\n"
                     "place reuses the node through a node whose raw_text is 'USE <name>'.")
      .def_property(
          "raw_text", [](const TKelVrmlSFNode& self) { return self.RawText; },
          [](TKelVrmlSFNode& self, const std::string& rawText) { self.SetRawText(rawText); },
          "When not empty, the node's whole text instead of its fields, e.g. 'USE axis'.")
      .def_readwrite("valid_child", &TKelVrmlSFNode::ValidChild,
                     "Whether a grouping node's add_child() takes this node.")
      .def(
          "text",
          [](const TKelVrmlSFNode& self, int precision, int indent, py::object encoding,
             std::optional<std::string> lineBreak) {
            const TVrmlWriteOptions options = WriteOptions(precision, indent, encoding, lineBreak);
            std::string nodeText;
            {
              const BeingWritten written(Self(self));
              py::gil_scoped_release release;  // a shape may hold millions of points
              nodeText = self.GetText(options);
            }
            return Decoded(nodeText);
          },
          "precision"_a = DefaultPrecision(), "indent"_a = 0, "encoding"_a = py::none(), "line_break"_a = py::none(),
          "The node's complete text, nested nodes included, in the encoding asked for\n"
          "(VRML 2.0 by default). Unlike a document's, a single node's text is not\n"
          "checked.")
      .def(
          "fields_text",
          [](const TKelVrmlSFNode& self, int precision, py::object encoding) {
            return self.GetFieldsText(WriteOptions(precision, 0, encoding, std::nullopt));
          },
          "precision"_a = DefaultPrecision(), "encoding"_a = py::none(), "The text of the node's own fields.")
      .def(
          "fields",
          [](const TKelVrmlSFNode& self) {
            FieldsReader reader(Self(self));
            self.DescribeFields(reader);
            return reader.fields;
          },
          "The fields the node writes, in its order, as {VRML field name: value}:\n"
          "bool, int, float, str, a list of str, a tuple (vector, rotation, color), a\n"
          "new numpy array (lists) or the node held in the field. Fields that hold\n"
          "their default are left out, as in the text.")
      .def("__repr__", [](const TKelVrmlSFNode& self) {
        const std::string type = py::str(py::type::of(Self(self)).attr("__name__"));
        std::string shown = "<kelvrmla." + type;
        if (!self.RawText.empty()) return shown + " '" + self.RawText + "'>";
        if (!self.DefName.empty()) shown += " DEF " + self.DefName;
        if (self.NodeType != type) shown += " " + self.NodeType;
        return shown + ">";
      });

  parent
      .def(
          "add_child",
          [](TKelVrmlMFNode& self, TKelVrmlSFNode& child) {
            int index = -1;
            HandOver(Self(child), Self(self), &self, "add_child", [&](std::unique_ptr<TKelVrmlSFNode>& made) {
              index = self.AddChild(std::move(made));
            });
            return index;
          },
          "node"_a,
          "Appends a node made in Python (kelvrmla.Transform(), ...) as the last\n"
          "child and returns its index; from then on it belongs to this node. A node\n"
          "whose valid_child is False is refused with kelvrmla.Error and stays as it\n"
          "was.")
      .def(
          "get_child",
          [](TKelVrmlMFNode& self, int index) {
            return self.GetChild(index < 0 && index + self.ChildCount() >= 0 ? index + self.ChildCount() : index);
          },
          "index"_a, kInternal, "The child at `index` (negative counts from the end).")
      .def_property_readonly("child_count", &TKelVrmlMFNode::ChildCount)
      .def_property_readonly(
          "children",
          [](TKelVrmlMFNode& self) {
            py::list children;
            for (int i = 0; i < self.ChildCount(); ++i) children.append(py::cast(self.GetChild(i), kInternal, Self(self)));
            return children;
          },
          "The children, in order, as a new list.")
      .def(
          "children_text",
          [](const TKelVrmlMFNode& self, int precision, py::object encoding) {
            return self.GetChildrenText(WriteOptions(precision, 0, encoding, std::nullopt));
          },
          "precision"_a = DefaultPrecision(), "encoding"_a = py::none(), "'children[...]' alone.");

  grouping.def("add_group", &TKelVRMLMFNode1::AddGroup, kInternal, "Appends a new Group and returns it.")
      .def("add_shape", &TKelVRMLMFNode1::AddShape, kInternal, "Appends a new Shape and returns it.")
      .def("add_text", &TKelVRMLMFNode1::AddText, kInternal,
           "Appends a new Text node as a child and returns it. For text that every\n"
           "viewer shows, prefer a Shape whose geometry has the kind TEXT (add_label()).")
      .def("add_transform", &TKelVRMLMFNode1::AddTransform, kInternal, "Appends a new Transform and returns it.")
      .def("add_viewpoint", &TKelVRMLMFNode1::AddViewpoint, kInternal, "Appends a new Viewpoint and returns it.");
  OptionalValueField(grouping, "bbox_center", &TKelVRMLMFNode1::BBoxCenter, "bbox_center",
                     "(x, y, z) or None (not written).");
  OptionalValueField(grouping, "bbox_size", &TKelVRMLMFNode1::BBoxSize, "bbox_size", "(x, y, z) or None (not written).");

  group.def(py::init<>());

  transform.def(py::init<>());
  ValueField(transform, "translation", &TVrmlTransform::GetTranslation, &TVrmlTransform::FindTranslation,
             "Transform.translation", "(x, y, z); made as (0, 0, 0).");
  ValueField(transform, "rotation", &TVrmlTransform::GetRotation, &TVrmlTransform::FindRotation,
             "Transform.rotation",
             "(axis x, axis y, axis z, angle in radians); made as (0, 0, 1, 0). Axis\n"
             "components are within -1..1.");
  ValueField(transform, "scale", &TVrmlTransform::GetScale, &TVrmlTransform::FindScale, "Transform.scale",
             "(x, y, z); made as (1, 1, 1).");
  OptionalValueField(transform, "center", &TVrmlTransform::Center, "Transform.center", "(x, y, z) or None.");
  OptionalValueField(transform, "scale_orientation", &TVrmlTransform::ScaleOrientation,
                     "Transform.scale_orientation", "(axis x, axis y, axis z, angle) or None.");

  anchor.def(py::init<>());
  ListField(anchor, "url", &TVrmlAnchor::GetUrl, &TVrmlAnchor::FindUrl, "Anchor.url",
            "StringList of addresses; assigning a str or a list of str replaces it.");
  ListField(anchor, "parameter", &TVrmlAnchor::GetParameter, &TVrmlAnchor::FindParameter, "Anchor.parameter",
            "StringList of parameters for the browser, e.g. 'target=_blank'.");
  anchor.def_readwrite("description", &TVrmlAnchor::Description);

  // --- Shape, appearance, material, texture ------------------------------------
  shape.def(py::init<>());
  ObjectField(shape, "appearance", &TVrmlShape::GetAppearance, &TVrmlShape::FindAppearance,
              "The Appearance, made on first use.");
  ObjectField(shape, "geometry", &TVrmlShape::GetGeometry, &TVrmlShape::FindGeometry,
              "The Geometry, made on first use as a Box of size 2 2 2.");

  appearance.def(py::init<>());
  ObjectField(appearance, "material", &TVrmlAppearance::GetMaterial, &TVrmlAppearance::FindMaterial,
              "The Material, made on first use.");
  ObjectField(appearance, "texture", &TVrmlAppearance::GetTexture, &TVrmlAppearance::FindTexture,
              "The Texture, made on first use as an ImageTexture with an empty url.");

  material.def(py::init<>());
  ColorField(material, "diffuse_color", &TVrmlMaterial::DiffuseColor, "Material.diffuse_color", "Default (0.8, 0.8, 0.8).");
  ColorField(material, "emissive_color", &TVrmlMaterial::EmissiveColor, "Material.emissive_color",
             "Default (0, 0, 0); the color of points and lines without a Color node.");
  ColorField(material, "specular_color", &TVrmlMaterial::SpecularColor, "Material.specular_color", "Default (0, 0, 0).");
  RealField(material, "ambient_intensity", &TVrmlMaterial::AmbientIntensity, "Material.ambient_intensity", "Default 0.2.");
  RealField(material, "shininess", &TVrmlMaterial::Shininess, "Material.shininess", "Default 0.2.");
  RealField(material, "transparency", &TVrmlMaterial::Transparency, "Material.transparency", "Default 0.");

  texture.def(py::init<>())
      .def_property("kind", &TKelVRMLTexture::TextureKind, &TKelVRMLTexture::SetTextureKind,
                    "TextureKind: the node it is written as.")
      .def_readwrite("url", &TKelVRMLTexture::Url, "The address; nothing is written while it is empty.")
      .def_readwrite("repeat_s", &TKelVRMLTexture::RepeatS)
      .def_readwrite("repeat_t", &TKelVRMLTexture::RepeatT);

  // --- Geometry ----------------------------------------------------------------
  geometry.def(py::init<>())
      .def_property("kind", &TKelVRMLGeometry::Kind, &TKelVRMLGeometry::SetKind,
                    "GeometryKind. Setting it sets the kind's keyword and VRML defaults.");
  ValueField(geometry, "size", &TKelVRMLGeometry::GetSize, &TKelVRMLGeometry::FindSize, "Geometry.size",
             "Box size (x, y, z).");
  ObjectField(geometry, "color", &TKelVRMLGeometry::GetColor, &TKelVRMLGeometry::FindColor,
              "The Color node (colors of points, faces or grid cells), made on first use.");
  ObjectField(geometry, "coord", &TKelVRMLGeometry::GetCoord, &TKelVRMLGeometry::FindCoord,
              "The Coordinate node (the points), made on first use.");
  ListField(geometry, "coord_index", &TKelVRMLGeometry::GetCoordIndex, &TKelVRMLGeometry::FindCoordIndex,
            "Geometry.coord_index",
            "Int32List: indexes into coord.point, each face or line ended by -1.\n"
            "Assigning an integer array replaces it (int32 arrays are read in place).");
  ListField(geometry, "heights", &TKelVRMLGeometry::GetHeight, &TKelVRMLGeometry::FindHeight, "Geometry.heights",
            "FloatList: the ElevationGrid's heights (the VRML field 'height'), row by\n"
            "row. A 2-D array heights[z, x] of shape (z_dimension, x_dimension) fits.");
  ObjectField(geometry, "text_fields", &TKelVRMLGeometry::GetTextFields, &TKelVRMLGeometry::FindTextFields,
              "The Text node whose string, font style, length and max_extent the kind\n"
              "TEXT writes, made on first use.");
  geometry.def_readwrite("side", &TKelVRMLGeometry::Side)
      .def_readwrite("top", &TKelVRMLGeometry::Top)
      .def_readwrite("bottom", &TKelVRMLGeometry::Bottom)
      .def_readwrite("solid", &TKelVRMLGeometry::Solid, "False: faces seen from both sides.")
      .def_readwrite("ccw", &TKelVRMLGeometry::Ccw)
      .def_readwrite("color_per_vertex", &TKelVRMLGeometry::ColorPerVertex,
                     "True: one color a point; False: one a face (or grid cell, or line).")
      .def_readwrite("normal_per_vertex", &TKelVRMLGeometry::NormalPerVertex)
      .def_readwrite("x_dimension", &TKelVRMLGeometry::XDimension)
      .def_readwrite("z_dimension", &TKelVRMLGeometry::ZDimension);
  RealField(geometry, "height", &TKelVRMLGeometry::Height, "Geometry.height", "Cone and Cylinder height.");
  RealField(geometry, "radius", &TKelVRMLGeometry::Radius, "Geometry.radius",
            "Sphere and Cylinder radius, Cone bottom radius.");
  RealField(geometry, "crease_angle", &TKelVRMLGeometry::CreaseAngle, "Geometry.crease_angle", "Radians.");
  RealField(geometry, "x_spacing", &TKelVRMLGeometry::XSpacing, "Geometry.x_spacing", "ElevationGrid.");
  RealField(geometry, "z_spacing", &TKelVRMLGeometry::ZSpacing, "Geometry.z_spacing", "ElevationGrid.");
  OptionalListField(geometry, "color_index", &TKelVRMLGeometry::ColorIndex, "Geometry.color_index",
                    "Int32List or None (not written).");
  OptionalListField(geometry, "normal_index", &TKelVRMLGeometry::NormalIndex, "Geometry.normal_index",
                    "Int32List or None (not written).");
  OptionalListField(geometry, "tex_coord_index", &TKelVRMLGeometry::TexCoordIndex, "Geometry.tex_coord_index",
                    "Int32List or None (not written).");
  geometry.def_property(
      "normal", [](const TKelVRMLGeometry& self) { return self.Normal.get(); },
      [](TKelVRMLGeometry& target, py::object given) {
        if (given.is_none()) return PythonOwned<TKelVrmlSFNode>::Release(std::move(target.Normal));
        std::unique_ptr<TKelVrmlSFNode> old;
        HandOver(given, Self(target), &target, "Geometry.normal", [&](std::unique_ptr<TKelVrmlSFNode>& made) {
          old = std::move(target.Normal);
          target.Normal = std::move(made);
        });
        PythonOwned<TKelVrmlSFNode>::Release(std::move(old));
      },
      "The node in the normal field, or None. Assigning a node made in Python hands\n"
      "it over, e.g. Node('Normal') or Node(raw_text='USE normals').");

  // --- Coordinate, color, text ------------------------------------------------
  coordinate.def(py::init<>());
  ListField(coordinate, "point", &TVrmlCoordinate::GetPoint, &TVrmlCoordinate::FindPoint, "Coordinate.point",
            "Vec3List; assigning an (N, 3) array replaces it (float64 arrays are read in place).");

  color.def(py::init<>());
  ListField(color, "color", &TVRMLColor::GetColor, &TVRMLColor::FindColor, "Color.color",
            "ColorList; assigning an (N, 3) array within 0..1 replaces it (float64 arrays\n"
            "are read in place).");

  fontStyle.def(py::init<>())
      .def_readwrite("style", &TVRMLFontStyle::Style, "FontStyleKind.")
      .def_property(
          "family", [](const TVRMLFontStyle& self) { return static_cast<int>(self.Family); },
          [](TVRMLFontStyle& self, int bits) {
            if (bits < 0 || bits > 7) throw py::value_error("FontStyle.family: FontFamily bits, not " + std::to_string(bits));
            self.Family = static_cast<std::uint8_t>(bits);
          },
          "FontFamily bits, e.g. FontFamily.SANS | FontFamily.TYPEWRITER; 0 writes no family.")
      .def_readwrite("major_justify", &TVRMLFontStyle::MajorJustify, "Justify; BEGIN is the default.")
      .def_readwrite("minor_justify", &TVRMLFontStyle::MinorJustify, "Justify; FIRST is the default.")
      .def_readwrite("language", &TVRMLFontStyle::Language)
      .def_readwrite("horizontal", &TVRMLFontStyle::Horizontal)
      .def_readwrite("left_to_right", &TVRMLFontStyle::LeftToRight)
      .def_readwrite("top_to_bottom", &TVRMLFontStyle::TopToBottom);
  RealField(fontStyle, "size", &TVRMLFontStyle::Size, "FontStyle.size", "Height of a line; default 1.");
  RealField(fontStyle, "spacing", &TVRMLFontStyle::Spacing, "FontStyle.spacing", "Line spacing; default 1.");

  text.def(py::init<>());
  ListField(text, "string", &TVrmlText::GetString, &TVrmlText::FindString, "Text.string",
            "StringList: the lines; assigning a str or a list of str replaces them.");
  ObjectField(text, "font_style", &TVrmlText::GetFontStyle, &TVrmlText::FindFontStyle,
              "The FontStyle, made on first use.");
  OptionalListField(text, "length", &TVrmlText::Length, "Text.length", "FloatList or None (not written).");
  RealField(text, "max_extent", &TVrmlText::MaxExtent, "Text.max_extent", "0: not written.");

  // --- Viewpoint, background ----------------------------------------------------
  viewpoint.def(py::init<>())
      .def_readwrite("jump", &TVrmlViewpoint::Jump)
      .def_readwrite("description", &TVrmlViewpoint::Description);
  RealField(viewpoint, "field_of_view", &TVrmlViewpoint::FieldOfView, "Viewpoint.field_of_view",
            "Radians; default 0.785398.");
  ValueField(viewpoint, "position", &TVrmlViewpoint::GetPosition, &TVrmlViewpoint::FindPosition,
             "Viewpoint.position", "(x, y, z); made as (0, 0, 10).");
  ValueField(viewpoint, "orientation", &TVrmlViewpoint::GetOrientation, &TVrmlViewpoint::FindOrientation,
             "Viewpoint.orientation", "(axis x, axis y, axis z, angle); made as (0, 0, 1, 0).");

  background.def(py::init<>());
  ListField(background, "sky_color", &TVrmlBackground::GetSkyColor, &TVrmlBackground::FindSkyColor,
            "Background.sky_color", "ColorList.");
  ListField(background, "ground_color", &TVrmlBackground::GetGroundColor, &TVrmlBackground::FindGroundColor,
            "Background.ground_color", "ColorList.");
  ListField(background, "sky_angle", &TVrmlBackground::GetSkyAngle, &TVrmlBackground::FindSkyAngle,
            "Background.sky_angle", "FloatList of radians.");
  OptionalListField(background, "ground_angle", &TVrmlBackground::GroundAngle, "Background.ground_angle",
                    "FloatList or None (not written).");
  OptionalListField(background, "top_url", &TVrmlBackground::TopUrl, "Background.top_url", "StringList or None.");
  OptionalListField(background, "bottom_url", &TVrmlBackground::BottomUrl, "Background.bottom_url",
                    "StringList or None.");
  OptionalListField(background, "left_url", &TVrmlBackground::LeftUrl, "Background.left_url", "StringList or None.");
  OptionalListField(background, "right_url", &TVrmlBackground::RightUrl, "Background.right_url", "StringList or None.");
  OptionalListField(background, "front_url", &TVrmlBackground::FrontUrl, "Background.front_url", "StringList or None.");
  OptionalListField(background, "back_url", &TVrmlBackground::BackUrl, "Background.back_url", "StringList or None.");
}

}  // namespace kelvrmla_python
