// Every node class of the library, its factories, its children as a
// sequence and its fields as properties: the one way to read and set a
// field. Nodes that are made on first use (Shape.appearance) are made when
// the property is read; every other property reads without changing the
// node.

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <functional>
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

// The bits of FontStyle.family, for Python's enum.
enum class FontFamilyBit : std::uint8_t {
  // Each value is the library's own bit, so a member cast to int can be combined with others and
  // stored in Family without a translation table.
  Sans = FontFamily::Sans,
  Serif = FontFamily::Serif,
  Typewriter = FontFamily::Typewriter,
};

// The holder is shared_ptr for every node class, as pybind11 needs base and derived classes to
// agree on it. The classes with a base repeat the holder in their own declaration.
template <class Node>
using Class = py::class_<Node, std::shared_ptr<Node>>;

// Joins owner and name into the prefix of error messages, such as Transform.scale. The helpers
// below build it once, when the property is bound, and keep a copy in the setter.
std::string Field(const char* owner, const char* name) { return std::string(owner) + "." + name; }

// A value that may not exist: its tuple, or None.
template <class Value>
py::object MaybeTuple(const Value* value) {
  if (value == nullptr) return py::none();
  return TupleOf(*value);
}

// The two overloads let ValueField and OptionalValueField serve vectors and rotations alike: the
// type of the member or getter picks the check.
void Set(TKelVrmlSFVec3F& value, py::handle given, const std::string& what) { SetVec3(value, given, what); }
void Set(TKelVRMLSFRotation& value, py::handle given, const std::string& what) { SetRotation(value, given, what); }

// A value made on demand (Transform.translation): reads None while it does
// not exist, and setting it makes it.
template <class PyClass, class Node, class Value>
void ValueField(PyClass& cls, const char* name, Value* (Node::*get)(), const Value* (Node::*find)() const,
                const char* owner, const char* doc) {
  // get makes the value and find only looks for it. The getter uses find, so reading a transform's
  // scale does not cause one to be written.
  const std::string what = Field(owner, name);
  cls.def_property(
      name, [find](const Node& node) { return MaybeTuple((node.*find)()); },
      [get, what](Node& node, py::handle given) {
        // The field offers no way to remove a value once it exists, so None is refused instead of
        // being ignored.
        if (given.is_none()) throw py::type_error(what + ": a value, not None; once made it is always written");
        // The input is checked into a local value first. Calling get earlier would make the field
        // even when the input is then refused, and from then on the node would write it.
        Value value;
        Set(value, given, what);
        *(node.*get)() = value;
      },
      doc);
}

// A value that exists only when a caller sets it (Transform.center): None
// removes it.
template <class PyClass, class Node, class Value>
void OptionalValueField(PyClass& cls, const char* name, std::unique_ptr<Value> Node::*member, const char* owner,
                        const char* doc) {
  // Works on the owning pointer itself: an empty pointer is the absent value, so there is no
  // separate flag to keep in step.
  const std::string what = Field(owner, name);
  cls.def_property(
      name, [member](const Node& node) { return MaybeTuple((node.*member).get()); },
      [member, what](Node& node, py::handle given) {
        if (given.is_none()) return (node.*member).reset();
        // The new value is built apart and moved in when it is complete, so refused input leaves
        // the old value, or its absence, as it was.
        auto value = std::make_unique<Value>();
        Set(*value, given, what);
        node.*member = std::move(value);
      },
      doc);
}

// A plain value member (Billboard.axis_of_rotation).
template <class PyClass, class Node>
void VectorField(PyClass& cls, const char* name, TKelVrmlSFVec3F Node::*member, const char* owner, const char* doc) {
  // The member is part of the node and always there, so reading never gives None. Whether the
  // value is written is decided by the node, not here.
  const std::string what = Field(owner, name);
  cls.def_property(
      name, [member](const Node& node) { return TupleOf(node.*member); },
      [member, what](Node& node, py::handle given) { SetVec3(node.*member, given, what); }, doc);
}

template <class PyClass, class Node>
void ColorField(PyClass& cls, const char* name, TKelVRMLSFColor Node::*member, const char* owner, const char* doc) {
  // Same pattern as for vectors, but through SetColor, so that the input is treated as a color.
  const std::string what = Field(owner, name);
  cls.def_property(
      name, [member](const Node& node) { return TupleOf(node.*member); },
      [member, what](Node& node, py::handle given) { SetColor(node.*member, given, what); }, doc);
}

template <class PyClass, class Node>
void RealField(PyClass& cls, const char* name, double Node::*member, const char* owner, const char* doc) {
  // The value is converted before the assignment, so a refused one leaves the member unchanged.
  // The same holds for the bool, int, string and enum fields that follow.
  const std::string what = Field(owner, name);
  cls.def_property(
      name, [member](const Node& node) { return node.*member; },
      [member, what](Node& node, py::handle value) { node.*member = FiniteReal(value, what); }, doc);
}

template <class PyClass, class Node>
void BoolField(PyClass& cls, const char* name, bool Node::*member, const char* owner, const char* doc) {
  // The value goes through Flag with the field's name, so a value it refuses is reported as, for
  // example, Geometry.solid.
  const std::string what = Field(owner, name);
  cls.def_property(
      name, [member](const Node& node) { return node.*member; },
      [member, what](Node& node, py::handle value) { node.*member = Flag(value, what); }, doc);
}

template <class PyClass, class Node>
void IntField(PyClass& cls, const char* name, std::int32_t Node::*member, const char* owner, const char* doc) {
  // Int32 does the conversion because the member has 32 bits while a Python int has no upper
  // limit.
  const std::string what = Field(owner, name);
  cls.def_property(
      name, [member](const Node& node) { return node.*member; },
      [member, what](Node& node, py::handle value) { node.*member = Int32(value, what); }, doc);
}

template <class PyClass, class Node>
void StringField(PyClass& cls, const char* name, std::string Node::*member, const char* owner, const char* doc) {
  // The getter gives Python a str of its own, so the text can be changed only by assigning the
  // property.
  const std::string what = Field(owner, name);
  cls.def_property(
      name, [member](const Node& node) { return node.*member; },
      [member, what](Node& node, py::handle value) { node.*member = Text(value, what); }, doc);
}

template <class Enum, class PyClass, class Node>
void EnumField(PyClass& cls, const char* name, Enum Node::*member, const char* owner, const char* doc) {
  // EnumValue takes the enum type from the member, so the property accepts a member of the
  // matching Python enum or its name.
  const std::string what = Field(owner, name);
  cls.def_property(
      name, [member](const Node& node) { return node.*member; },
      [member, what](Node& node, py::handle value) { node.*member = EnumValue<Enum>(value, what); }, doc);
}

// Compares addresses, not content: two nodes with equal fields are still different nodes. The time
// grows with the number of nodes inside root, so callers pass the node being handed over, not the
// tree that receives it.
bool Holds(const TKelVrmlSFNode& root, const TKelVrmlSFNode* target) {
  for (const TKelVrmlSFNode* node : NodesWithin(root))
    if (node == target) return true;
  return false;
}

// The node of a Python object that Python owns, for the check that a node
// never comes to hold itself; nullptr for any other object.
const TKelVrmlSFNode* PythonOwnedNode(py::handle object) {
  // The pointer returned outlives the local shared_ptr, so it may be used only while the caller
  // holds the Python object, which keeps the node alive.
  std::shared_ptr<TKelVrmlSFNode> held;
  Custody* custody = CustodyOf<TKelVrmlSFNode>(object, held);
  // A node that already belongs to a parent gives nullptr here, so the search for a cycle is left
  // out for it; whether it may be handed over is then settled by HandOver.
  return custody != nullptr && custody->python ? held.get() : nullptr;
}

// Hands a node Python owns to `adopt`, refusing anything but a node of class
// Object and a node that would come to hold its new owner. `holder` is the
// new owner's Python object, which the node's keeps alive from then on.
template <class Object, class Adopt>
void HandOverNode(py::handle node, py::handle holder, const TKelVrmlSFNode* owner, const std::string& what,
                  const char* wanted, Adopt adopt) {
  // This check must come first, because the static_cast below relies on the node really being of
  // class Object.
  if (!py::isinstance<Object>(node)) throw py::type_error(what + ": " + wanted + ", not " + Repr(node));
  const TKelVrmlSFNode* given = PythonOwnedNode(node);
  // If group A holds B, then B.add_child(A) finds B inside A and is refused; otherwise the two
  // would own each other and no walk over the tree would end. With a null owner there is no node
  // to look for.
  if (given != nullptr && owner != nullptr && Holds(*given, owner))
    throw py::value_error(what + ": a node cannot hold itself or a node that holds it");
  // HandOver lends the owning pointer by reference and looks at it again afterwards. What is left
  // in made when the function ends therefore has to tell whether the node was taken.
  HandOver<TKelVrmlSFNode>(node, what, [&](std::unique_ptr<TKelVrmlSFNode>& made) {
    // Ownership moves to a pointer of the exact class, since setters such as SetAppearance take a
    // unique_ptr of that class and a base pointer does not convert to it.
    std::unique_ptr<Object> typed(static_cast<Object*>(made.release()));
    try {
      adopt(typed);
    } catch (...) {
      // If adopt fails without having taken the node, typed still owns it and would destroy it on
      // the way out. Giving it back to made keeps the node for its Python object.
      made.reset(typed.release());
      throw;
    }
    // After a successful adopt typed is normally empty, so made becomes empty as well; a node that
    // was not taken goes back to made in the same way.
    made.reset(typed.release());
  });
  // Reached only when the hand-over succeeded. The node now belongs to its new owner, so its
  // Python object has to keep the owner's object alive.
  KeepAlive(node, holder);
}

}  // namespace

// The way in for other sources, as HandOverNode is a template private to this one. The adopting
// step comes as a std::function, and the node may be of any class.
void HandOverChild(py::handle node, py::handle holder, const TKelVrmlSFNode* owner, const std::string& what,
                   const std::function<void(std::unique_ptr<TKelVrmlSFNode>&)>& adopt) {
  HandOverNode<TKelVrmlSFNode>(node, holder, owner, what, "a kelvrmla node", adopt);
}

// Lets other sources return a library-owned node to Python tied to its owner, with the same Handed
// call that the properties here use.
py::object HandedNode(TKelVrmlSFNode* node, py::handle owner) { return Handed(node, owner); }

// The reference points into the node that the Python object stands for, so it must not be kept
// longer than that object.
const TKelVrmlSFNode& NodeOf(py::handle node, const std::string& what) {
  if (!py::isinstance<TKelVrmlSFNode>(node)) throw py::type_error(what + ": a kelvrmla node, not " + Repr(node));
  return node.cast<const TKelVrmlSFNode&>();
}

namespace {

// The getter of a node or list made on first use: reading it may make it,
// which a document being written refuses.
template <class Node, class Made>
auto MadeOnFirstRead(Made* (Node::*get)(), const Made* (Node::*find)() const) {
  // The function takes the Python object instead of the node, because both the write check and
  // Handed need the object itself.
  return [get, find](py::object self) {
    Node& node = self.cast<Node&>();
    // find comes first so that a node or list that already exists can be read even during a write.
    // Only a read that would make one is refused, and it must be refused before get runs.
    if ((node.*find)() == nullptr) RefuseChangeWhileWritten(self);
    return Handed((node.*get)(), self);
  };
}

// A node made on first use (Shape.appearance): reading makes it; setting
// hands over a node of its class made in Python (doc.use(node) for a
// reuse), and None removes it.
template <class PyClass, class Node, class Object>
void NodeField(PyClass& cls, const char* name, Object* (Node::*get)(), const Object* (Node::*find)() const,
               std::unique_ptr<Object> (Node::*set)(std::unique_ptr<Object>), const char* owner, const char* wanted,
               const char* doc) {
  // The five function parameters split the work: find looks, get makes, set swaps in a new node
  // and gives back the old one. All but the name, the wanted text and the doc follow from the node
  // class.
  const std::string what = Field(owner, name);
  py::cpp_function getter(MadeOnFirstRead(get, find));
  py::cpp_function setter(
      [find, set, what, wanted](py::object self, py::object given) {
        Node& node = self.cast<Node&>();
        if (given.is_none()) {
          // Setting nullptr hands back the node that was there. Release passes it to its Python
          // object, so a script that still holds it can go on using it or give it to another
          // parent.
          Release<TKelVrmlSFNode>((node.*set)(nullptr));
          return;
        }
        // Covers shape.appearance = shape.appearance. That node already belongs to this parent and
        // not to its Python object, so it could not be handed over again, and nothing needs to
        // change.
        if (py::isinstance<Object>(given) && (node.*find)() == &given.cast<Object&>()) return;  // already there
        // Declared outside the lambda so that the replaced node survives the hand-over. It is
        // released only after the new node is in place, and a refused new node leaves the old one
        // in the field.
        std::unique_ptr<Object> old;
        HandOverNode<Object>(given, self, &node, what, wanted,
                             [&](std::unique_ptr<Object>& made) { old = (node.*set)(std::move(made)); });
        Release<TKelVrmlSFNode>(std::move(old));
      },
      py::is_method(cls));
  // The setter is built as a cpp_function marked as a method of the class, because it takes the
  // Python object as self instead of a node reference.
  cls.def_property(name, getter, setter, doc);
}

template <class List>
void AssignTo(List& list, py::handle values, const std::string& what) {
  // The choice is made at compile time: string lists have no array form, and the number lists have
  // no overload of AssignStrings.
  if constexpr (std::is_same_v<List, TKelVRMLMFString>) {
    AssignStrings(list, values, what);
  } else {
    AssignArray(list, values, what);
  }
}

// A list made on first use (Coordinate.point): the property gives the list
// and takes an array (or strings) as its whole content.
template <class PyClass, class Node, class List>
void ListField(PyClass& cls, const char* name, List* (Node::*get)(), const List* (Node::*find)() const,
               const char* owner, const char* doc) {
  // Reading and assigning both go through get, so after the first use the node has a list and a
  // Python object of it stays the same list when new content is assigned.
  const std::string what = Field(owner, name);
  cls.def_property(
      name, MadeOnFirstRead(get, find),
      [get, what](Node& node, py::handle values) {
        // None would suggest that the list can be taken away again, which this kind of field does
        // not offer. OptionalListField is the one that accepts None.
        if (values.is_none()) throw py::type_error(what + ": values, not None");
        AssignTo(*(node.*get)(), values, what);
      },
      doc);
}

// A list that exists only when a caller sets it (Geometry.color_index):
// None removes it.
template <class PyClass, class Node, class List>
void OptionalListField(PyClass& cls, const char* name, std::unique_ptr<List> Node::*member, const char* owner,
                       const char* doc) {
  const std::string what = Field(owner, name);
  // Unlike the getter of ListField this one never makes a list, so a field that was not set reads
  // as None and values must be assigned before items can be added.
  cls.def_property(
      name, [member](py::object self) { return Handed((self.cast<Node&>().*member).get(), self); },
      [member, what](Node& node, py::handle values) {
        // A reference to the member, so that the release and the move below act on the node's own
        // pointer.
        std::unique_ptr<List>& list = node.*member;
        if (values.is_none()) {
          // release empties the field, and the list goes on as a pointer to the common base, the
          // type under which lists change hands. A Python object that still holds the list keeps
          // it.
          Release<TKelVRMLMFType>(std::unique_ptr<TKelVRMLMFType>(list.release()));
          return;
        }
        // An existing list is filled in place, so Python objects of it show the new content. A new
        // list is put into the node only after the values were accepted, so a refused first
        // assignment leaves the field None.
        auto made = list ? nullptr : std::make_unique<List>();
        AssignTo(list ? *list : *made, values, what);
        if (made) list = std::move(made);
      },
      doc);
}

// The factories of a parent: each returns the new node.
template <class Node, class Made>
auto Factory(Made* (Node::*add)()) {
  // Turns a library method that appends a child into a Python method. The child belongs to the
  // parent from the start, so Handed ties its Python object to the parent's.
  return [add](py::object self) { return Handed((self.cast<Node&>().*add)(), self); };
}

// A node's fields as {name: value}: what the node writes, in its order.
class FieldsReader final : public TVrmlFieldVisitor {
 public:
  // The owner is the Python object of the node being described. It is needed for lists and nodes,
  // which are handed out as parts of it.
  explicit FieldsReader(py::object owner) : owner_(std::move(owner)) {}
  py::dict fields;

  void Bool(std::string_view name, bool value) override { Put(name, py::bool_(value)); }
  void Int32(std::string_view name, std::int32_t value) override { Put(name, py::int_(value)); }
  // The number form matters for text alone and is dropped, so Python gets the full double and not
  // the digits that would be written.
  void Float(std::string_view name, double value, TVrmlNumberForm) override { Put(name, py::float_(value)); }
  // The size is passed along because a string_view need not end in a zero byte.
  void String(std::string_view name, std::string_view text) override { Put(name, py::str(text.data(), text.size())); }
  // The strings are copied, so the span may end with the call and changes to the Python list do
  // not reach the node.
  void Strings(std::string_view name, std::span<const std::string> items, TVrmlStringsForm) override {
    Put(name, py::cast(std::vector<std::string>(items.begin(), items.end())));
  }
  void Vec3(std::string_view name, const TKelVrmlSFVec3F& value, TVrmlNumberForm) override {
    Put(name, TupleOf(value));
  }
  void Rotation(std::string_view name, const TKelVRMLSFRotation& value) override { Put(name, TupleOf(value)); }
  void Color(std::string_view name, const TKelVRMLSFColor& value) override { Put(name, TupleOf(value)); }
  // The four list kinds and nodes go to PutObject, so a large list is handed over as it is and its
  // numbers are not copied into the dict.
  void Int32s(std::string_view name, const TKelVRMLMFInt32& list) override { PutObject(name, list); }
  void Floats(std::string_view name, const TKelVRMLMFFloat& list) override { PutObject(name, list); }
  void Colors(std::string_view name, const TKelVRMLMFColor& list) override { PutObject(name, list); }
  void Vec3s(std::string_view name, const TKelVrmlMFVec3F& list) override { PutObject(name, list); }
  void Node(std::string_view name, const TKelVrmlSFNode& node) override { PutObject(name, node); }

 private:
  // A Python dict keeps the order of insertion, so the result has the order in which the node
  // describes its fields.
  void Put(std::string_view name, py::object value) { fields[py::str(name.data(), name.size())] = std::move(value); }
  // The node's own list or node, not a copy.
  template <class Object>
  void PutObject(std::string_view name, const Object& object) {
    // The visitor sees the object as const, but it is part of a node that Python may change
    // anyway, and Handed needs a pointer that is not const. Changing the list in Python therefore
    // changes the node.
    Put(name, Handed(const_cast<Object*>(&object), owner_));
  }

  py::object owner_;
};

}  // namespace

// Where a Python index falls among `count` children or root nodes.
int ChildIndex(py::ssize_t index, int count) {
  // With 3 children, -1 becomes 2, while -4 becomes -1 and is refused on the next line. After that
  // check the value lies in 0..count-1, so the cast cannot lose anything.
  if (index < 0) index += count;
  // It has to be an IndexError: a for loop over a parent node asks for 0, 1, 2 and so on through
  // __getitem__, and this error is what ends it.
  if (index < 0 || index >= count) throw py::index_error("child index out of range");
  return static_cast<int>(index);
}

// Gives the indexes in the order of the slice. For 4 children, [::-1] gives 3, 2, 1, 0, so code
// that removes by them has to sort them first.
std::vector<int> SliceIndexes(const py::slice& slice, int count) {
  py::ssize_t start = 0, stop = 0, step = 0, length = 0;
  if (!slice.compute(count, &start, &stop, &step, &length)) throw py::error_already_set();
  std::vector<int> indexes;
  for (py::ssize_t i = 0; i < length; ++i, start += step) indexes.push_back(static_cast<int>(start));
  return indexes;
}

// Registers in three steps: enums, then all classes with their bases first, then the functions and
// properties. A new class belongs in the second step, before any function that takes or returns
// it.
void BindNodes(py::module_& module) {
  // --- Enums -----------------------------------------------------------------
  py::enum_<TVrmlGeometryKind>(module, "GeometryKind",
                               "The ten geometry kinds of Geometry.kind, which also takes their names\n"
                               "as str in any case ('sphere', 'ElevationGrid', 'indexed_face_set').")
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
  py::enum_<TVrmlTextureKind>(module, "TextureKind", "The node a Texture is written as; names as str work too.")
      .value("IMAGE_TEXTURE", TVrmlTextureKind::ImageTexture)
      .value("MOVIE_TEXTURE", TVrmlTextureKind::MovieTexture)
      .value("PIXEL_TEXTURE", TVrmlTextureKind::PixelTexture);
  py::enum_<TVrmlFontStyleKind>(module, "FontStyleKind", "FontStyle.style; names as str work too.")
      .value("PLAIN", TVrmlFontStyleKind::Plain)
      .value("BOLD", TVrmlFontStyleKind::Bold)
      .value("ITALIC", TVrmlFontStyleKind::Italic)
      .value("BOLD_ITALIC", TVrmlFontStyleKind::BoldItalic);
  py::enum_<TVrmlJustify>(module, "Justify", "FontStyle.major_justify and minor_justify; names as str work too.")
      .value("FIRST", TVrmlJustify::First)
      .value("BEGIN", TVrmlJustify::Begin)
      .value("MIDDLE", TVrmlJustify::Middle)
      .value("END", TVrmlJustify::End);
  // The arithmetic tag gives the members the operator |. Its result is a plain int and no member
  // of the enum, so the family setter has to accept ints as well.
  py::enum_<FontFamilyBit>(module, "FontFamily", py::arithmetic(),
                           "Bits of FontStyle.family: FontFamily.SANS | FontFamily.SERIF.")
      .value("SANS", FontFamilyBit::Sans)
      .value("SERIF", FontFamilyBit::Serif)
      .value("TYPEWRITER", FontFamilyBit::Typewriter);

  // Every class is made before any function is added, so that signatures
  // name the Python classes.
  Class<TKelVrmlSFNode> node(
      module, "Node",
      "A VRML node: the base of every node class.\n\n"
      "Every class takes its fields as keywords: Transform(translation=(0, 1, 0),\n"
      "children=[Shape(geometry=Geometry(kind='sphere'))]). Nodes belong to exactly\n"
      "one document or node. Those made by the factories (Document.add_shape(),\n"
      "Group.add_transform(), ...) and the nodes made on first use\n"
      "(Shape.appearance, ...) belong to their parent from the start; a node made\n"
      "in Python belongs to its Python object until it is given to a parent\n"
      "(add_child(), Document.add_node(), a node field), and again once it is\n"
      "taken out (pop(), del parent[i]). A Python object of a node keeps the\n"
      "document it belongs to alive.\n\n"
      "Node(node_type='', raw_text=''): a bare node, e.g. Node('WorldInfo').");
  // What is bound on this class, such as pop and del, reaches the grouping classes through the
  // base named in their own declaration.
  py::class_<TKelVrmlMFNode, TKelVrmlSFNode, std::shared_ptr<TKelVrmlMFNode>> parent(
      module, "ParentNode",
      "A node with an ordered list of children, which it is a sequence of:\n"
      "len(node), node[i], node[i:j], iteration, del node[i], pop(), remove().");
  // The step between ParentNode and the four grouping classes, so that factories and bounding box
  // are bound once and not four times.
  py::class_<TKelVRMLMFNode1, TKelVrmlMFNode, std::shared_ptr<TKelVRMLMFNode1>> grouping(
      module, "GroupingNode",
      "Group, Transform, Anchor and Billboard: children, their factories and a\n"
      "bounding box.");
  py::class_<TVrmlGroup, TKelVRMLMFNode1, std::shared_ptr<TVrmlGroup>> group(module, "Group",
                                                                            "Group: children and nothing else.");
  py::class_<TVrmlTransform, TKelVRMLMFNode1, std::shared_ptr<TVrmlTransform>> transform(
      module, "Transform",
      "Transform: its children moved, turned and scaled. translation, rotation and\n"
      "scale are None (not written) until set; once made they are always written.");
  py::class_<TVrmlAnchor, TKelVRMLMFNode1, std::shared_ptr<TVrmlAnchor>> anchor(
      module, "Anchor", "Anchor: children that open a URL when clicked. Writes no fields until url is made.");
  py::class_<TVrmlBillboard, TKelVRMLMFNode1, std::shared_ptr<TVrmlBillboard>> billboard(
      module, "Billboard",
      "Billboard: children that turn about axis_of_rotation to face the viewer;\n"
      "an axis of (0, 0, 0) turns them fully, as labels need.");
  // Shape and the classes after it derive from Node directly. They hold other nodes in named
  // fields and are no sequences of children.
  py::class_<TVrmlShape, TKelVrmlSFNode, std::shared_ptr<TVrmlShape>> shape(
      module, "Shape", "Shape: an appearance and a geometry, the visible object.");
  py::class_<TVrmlAppearance, TKelVrmlSFNode, std::shared_ptr<TVrmlAppearance>> appearance(
      module, "Appearance", "Appearance: material and texture.");
  py::class_<TVrmlMaterial, TKelVrmlSFNode, std::shared_ptr<TVrmlMaterial>> material(
      module, "Material",
      "Material: colors are (red, green, blue) within 0..1; fields at their VRML\n"
      "default are not written.");
  py::class_<TKelVRMLTexture, TKelVrmlSFNode, std::shared_ptr<TKelVRMLTexture>> texture(
      module, "Texture", "Texture: an ImageTexture, MovieTexture or PixelTexture.");
  py::class_<TKelVRMLGeometry, TKelVrmlSFNode, std::shared_ptr<TKelVRMLGeometry>> geometry(
      module, "Geometry",
      "Geometry: one class for the ten kinds (GeometryKind). It holds the fields of\n"
      "every kind side by side; the kind chooses which are written. Setting kind\n"
      "also sets that kind's VRML defaults, so as a keyword it is set first.\n\n"
      "IndexedFaceSet: coord.point, coord_index (faces apart by -1), color.color,\n"
      "color_per_vertex, normal. ElevationGrid: heights (x_dimension values a row,\n"
      "row by row), x_dimension, z_dimension, x_spacing, z_spacing. Text:\n"
      "text_fields.");
  py::class_<TVrmlCoordinate, TKelVrmlSFNode, std::shared_ptr<TVrmlCoordinate>> coordinate(
      module, "Coordinate", "Coordinate: the points of a geometry.");
  py::class_<TVRMLColor, TKelVrmlSFNode, std::shared_ptr<TVRMLColor>> color(module, "Color",
                                                                          "Color: the colors of a geometry.");
  py::class_<TVrmlNormal, TKelVrmlSFNode, std::shared_ptr<TVrmlNormal>> normal(
      module, "Normal", "Normal: the normal vectors of a face set or elevation grid (Geometry.normal).");
  py::class_<TVRMLFontStyle, TKelVrmlSFNode, std::shared_ptr<TVRMLFontStyle>> fontStyle(
      module, "FontStyle", "FontStyle: how a Text is set.");
  py::class_<TVrmlText, TKelVrmlSFNode, std::shared_ptr<TVrmlText>> text(
      module, "Text", "Text: lines of text and their font style.");
  py::class_<TVrmlViewpoint, TKelVrmlSFNode, std::shared_ptr<TVrmlViewpoint>> viewpoint(
      module, "Viewpoint", "Viewpoint: a camera. It looks down -z from position, turned by orientation.");
  py::class_<TVrmlBackground, TKelVrmlSFNode, std::shared_ptr<TVrmlBackground>> background(
      module, "Background", "Background: sky and ground colors and images.");

  // --- Node ------------------------------------------------------------------
  node.def(py::init([](py::handle nodeType, py::handle rawText) {
             // PythonMade marks the node as belonging to its Python object, which is what later
             // allows it to be given to a parent. If one of the texts is refused, the unfinished
             // node is simply dropped.
             auto made = PythonMade<TKelVrmlSFNode>();
             made->SetNodeType(Text(nodeType, "Node: node_type"));
             made->SetRawText(Text(rawText, "Node: raw_text"));
             return made;
           }),
           "node_type"_a = "", "raw_text"_a = "")
      .def_property(
          "node_type", [](const TKelVrmlSFNode& self) { return self.NodeType; },
          [](TKelVrmlSFNode& self, py::handle keyword) { self.SetNodeType(Text(keyword, "Node.node_type")); },
          "The VRML keyword written for the node, e.g. 'Shape'.")
      .def_property(
          "def_name", [](const TKelVrmlSFNode& self) { return self.DefName; },
          [](TKelVrmlSFNode& self, py::handle name) { self.DefName = Text(name, "Node.def_name"); },
          "Written as 'DEF <name>' in front of the node when not empty; Document.use()\n"
          "makes a node that reuses it.")
      .def_property(
          "raw_text", [](const TKelVrmlSFNode& self) { return self.RawText; },
          [](TKelVrmlSFNode& self, py::handle rawText) { self.SetRawText(Text(rawText, "Node.raw_text")); },
          "When not empty, the node's whole text instead of its fields, e.g. 'USE axis'.")
      .def_property(
          "valid_child", [](const TKelVrmlSFNode& self) { return self.ValidChild; },
          [](TKelVrmlSFNode& self, py::handle value) { self.ValidChild = Flag(value, "Node.valid_child"); },
          "Whether a parent's add_child() takes this node.")
      .def(
          "text",
          [](const TKelVrmlSFNode& self, py::object precision, py::object indent, py::object encoding,
             py::object lineBreak) {
            // The options are read from Python objects, so this has to happen before the
            // interpreter lock is let go.
            const TVrmlWriteOptions options = WriteOptions(precision, indent, encoding, lineBreak);
            // Declared outside the block, because the text must outlast both guards.
            std::string nodeText;
            {
              // While the lock is released other Python threads can run, and this mark lets their
              // changes be refused. The order of the two guards matters: the lock is taken back
              // first and the mark, which deals with a Python object, ends after it.
              const BeingWritten written(py::cast(&self, py::return_value_policy::reference));
              py::gil_scoped_release release;  // a shape may hold millions of points
              nodeText = self.GetText(options);
            }
            // Makes a Python object, so it stands after the block, where the interpreter lock is
            // held again.
            return Decoded(nodeText);
          },
          "precision"_a = py::none(), "indent"_a = 0, "encoding"_a = py::none(), "line_break"_a = py::none(),
          "The node's complete text, nested nodes included, in the encoding asked for\n"
          "(VRML 2.0 by default). Unlike a document's, a single node's text is not\n"
          "checked.")
      .def(
          "fields_text",
          [](const TKelVrmlSFNode& self, py::object precision, py::object encoding) {
            // Runs with the interpreter lock held throughout, so no other Python thread can change
            // the node in between and no mark is needed.
            return self.GetFieldsText(WriteOptions(precision, encoding));
          },
          "precision"_a = py::none(), "encoding"_a = py::none(), "The text of the node's own fields.")
      .def(
          "fields",
          [](py::object self) {
            // The reader gets the Python object itself, so the lists and nodes in the dict stay
            // tied to this node.
            FieldsReader reader(self);
            self.cast<const TKelVrmlSFNode&>().DescribeFields(reader);
            // The dict is a counted reference, so it outlives the reader that filled it.
            return reader.fields;
          },
          "The fields the node writes, in its order, as {VRML field name: value}:\n"
          "bool, int, float, str, a list of str, a tuple (vector, rotation, color),\n"
          "the node's own list (numpy.asarray(list) views it) or the node held in the\n"
          "field. Fields that hold their default are left out, as in the text.\n"
          "Reading them never changes the node.")
      .def(
          "__deepcopy__", [](const TKelVrmlSFNode& self, py::object) { return Release(CloneNode(self)); }, "memo"_a,
          "A copy of the node and everything it holds, children included, that\n"
          "belongs to no document; lists read in place are copied.");

  parent
      .def(
          "add_child",
          [](py::object self, py::object child) {
            auto& target = self.cast<TKelVrmlMFNode&>();
            // A placeholder that the adopting function overwrites. When the hand-over fails an
            // exception leaves the method, so -1 is never returned.
            int index = -1;
            HandOverNode<TKelVrmlSFNode>(child, self, &target, "add_child", "a kelvrmla node",
                                         [&](std::unique_ptr<TKelVrmlSFNode>& made) {
                                           // Runs inside HandOverNode after the class and cycle
                                           // checks, so AddChild sees neither a foreign object nor
                                           // a node that would come to hold its own parent.
                                           index = target.AddChild(std::move(made));
                                         });
            return index;
          },
          "node"_a,
          "Appends a node made in Python (kelvrmla.Transform(), ...) as the last\n"
          "child and returns its index; from then on it belongs to this node. A node\n"
          "whose valid_child is False is refused with kelvrmla.Error and stays as it\n"
          "was.")
      .def("__len__", &TKelVrmlMFNode::ChildCount)
      .def(
          "__getitem__",
          [](py::object self, py::object index) -> py::object {
            auto& parentNode = self.cast<TKelVrmlMFNode&>();
            // A slice gives a Python list of the same child nodes, not copies: changing a node in
            // it changes the child, while changing the list leaves the parent alone.
            if (py::isinstance<py::slice>(index)) {
              py::list children;
              for (int i : SliceIndexes(index, parentNode.ChildCount()))
                children.append(Handed(parentNode.GetChild(i), self));
              return children;
            }
            // The index is checked by ChildIndex before the library is asked, so the error for a
            // bad index is Python's own IndexError.
            return Handed(parentNode.GetChild(ChildIndex(IndexValue(index, "index"), parentNode.ChildCount())), self);
          },
          "index"_a, "The child at index (negative counts from the end), or a new list of a slice's.")
      .def(
          "pop",
          [](TKelVrmlMFNode& self, py::handle index) {
            // The default -1 takes the last child. On a parent without children -1 stays negative
            // and raises IndexError, as pop does for an empty Python list.
            return Release(self.TakeChild(ChildIndex(IndexValue(index, "pop: index"), self.ChildCount())));
          },
          "index"_a = -1,
          "Takes the child at index out and returns it; from then on it belongs to its\n"
          "Python object, which may give it to another parent.")
      .def(
          "__delitem__",
          [](TKelVrmlMFNode& self, py::object index) {
            if (!py::isinstance<py::slice>(index)) {
              // TakeChild removes the child and gives back its ownership. The result of Release is
              // dropped here, so the node ends at this point unless Python still holds an object
              // of it.
              Release(self.TakeChild(ChildIndex(IndexValue(index, "index"), self.ChildCount())));
              return;
            }
            std::vector<int> indexes = SliceIndexes(index, self.ChildCount());
            // Sorting through reverse iterators gives falling order. With 5 children, del
            // node[::2] takes 4, then 2, then 0; in rising order each removal would shift the
            // children still to be taken.
            std::sort(indexes.rbegin(), indexes.rend());
            for (int i : indexes) Release(self.TakeChild(i));
          },
          "index"_a, "Takes children out; a child still held in Python lives on there.")
      .def(
          "index",
          [](const TKelVrmlMFNode& self, py::handle given) {
            const TKelVrmlSFNode& child = NodeOf(given, "index");
            // Looks for the same node, not for an equal one. The search goes from the front and
            // stops at the match, so it takes longer for children near the end.
            for (int i = 0; i < self.ChildCount(); ++i)
              if (self.GetChild(i) == &child) return i;
            throw py::value_error("index: the node is not a child of this node");
          },
          "node"_a, "Where the node is among the children; ValueError if it is not one.")
      .def(
          "children_text",
          [](const TKelVrmlMFNode& self, py::object precision, py::object encoding) {
            return self.GetChildrenText(WriteOptions(precision, encoding));
          },
          "precision"_a = py::none(), "encoding"_a = py::none(), "'children[...]' alone.");

  // Bound once on the shared base, so Group, Transform, Anchor and Billboard all get these
  // factories. Each returns the new child and not the parent, so calls can go on with the child.
  grouping.def("add_billboard", Factory(&TKelVRMLMFNode1::AddBillboard), "Appends a new Billboard and returns it.")
      .def("add_group", Factory(&TKelVRMLMFNode1::AddGroup), "Appends a new Group and returns it.")
      .def("add_shape", Factory(&TKelVRMLMFNode1::AddShape), "Appends a new Shape and returns it.")
      .def("add_text", Factory(&TKelVRMLMFNode1::AddText),
           "Appends a new Text node as a child and returns it. For text that every\n"
           "viewer shows, prefer a Shape whose geometry has the kind TEXT (add_label()).")
      .def("add_transform", Factory(&TKelVRMLMFNode1::AddTransform), "Appends a new Transform and returns it.")
      .def("add_viewpoint", Factory(&TKelVRMLMFNode1::AddViewpoint), "Appends a new Viewpoint and returns it.");
  // Errors name GroupingNode.bbox_center even when the object is a Transform, as the owner text is
  // fixed where the property is bound.
  OptionalValueField(grouping, "bbox_center", &TKelVRMLMFNode1::BBoxCenter, "GroupingNode",
                     "(x, y, z) or None (not written).");
  OptionalValueField(grouping, "bbox_size", &TKelVRMLMFNode1::BBoxSize, "GroupingNode",
                     "(x, y, z) or None (not written).");

  // Each class made in Python is built through PythonMade, so it starts out owned by its Python
  // object and not by a document.
  group.def(py::init([] { return PythonMade<TVrmlGroup>(); }));

  transform.def(py::init([] { return PythonMade<TVrmlTransform>(); }));
  // The two method pointers have different types, one returning a plain and one a const pointer,
  // so mixing up the making and the looking method does not compile.
  ValueField(transform, "translation", &TVrmlTransform::GetTranslation, &TVrmlTransform::FindTranslation, "Transform",
             "(x, y, z), or None until set.");
  ValueField(transform, "rotation", &TVrmlTransform::GetRotation, &TVrmlTransform::FindRotation, "Transform",
             "(axis x, axis y, axis z, angle in radians), or None until set. Axis\n"
             "components are within -1..1.");
  ValueField(transform, "scale", &TVrmlTransform::GetScale, &TVrmlTransform::FindScale, "Transform",
             "(x, y, z), or None until set.");
  // The pointer to the member is enough here, since the value is present exactly when the pointer
  // is set; assigning None takes the field out of the text again.
  OptionalValueField(transform, "center", &TVrmlTransform::Center, "Transform", "(x, y, z) or None.");
  OptionalValueField(transform, "scale_orientation", &TVrmlTransform::ScaleOrientation, "Transform",
                     "(axis x, axis y, axis z, angle) or None.");

  anchor.def(py::init([] { return PythonMade<TVrmlAnchor>(); }));
  // Reading anchor.url already makes the list, which is enough to make the anchor write its
  // fields. To look without that effect, use fields().
  ListField(anchor, "url", &TVrmlAnchor::GetUrl, &TVrmlAnchor::FindUrl, "Anchor",
            "StringList of addresses, made on first use; assigning a str or a list of\n"
            "str replaces it. The anchor writes no fields until it is made.");
  ListField(anchor, "parameter", &TVrmlAnchor::GetParameter, &TVrmlAnchor::FindParameter, "Anchor",
            "StringList of parameters for the browser, e.g. 'target=_blank'.");
  StringField(anchor, "description", &TVrmlAnchor::Description, "Anchor", "What the viewer shows for the link.");

  billboard.def(py::init([] { return PythonMade<TVrmlBillboard>(); }));
  // A plain member that always has a value, so it reads as a tuple from the start, unlike the
  // optional vectors of Transform.
  VectorField(billboard, "axis_of_rotation", &TVrmlBillboard::AxisOfRotation, "Billboard",
              "(x, y, z): the axis the children turn about; (0, 0, 0) turns them fully\n"
              "to the viewer. Default (0, 1, 0), not written.");

  // --- Shape, appearance, material, texture ------------------------------------
  shape.def(py::init([] { return PythonMade<TVrmlShape>(); }));
  // Since each getter makes its own step, shape.appearance.material.diffuse_color = (1, 0, 0)
  // works on a new Shape: the Appearance and then the Material are made on the way.
  NodeField(shape, "appearance", &TVrmlShape::GetAppearance, &TVrmlShape::FindAppearance, &TVrmlShape::SetAppearance,
            "Shape", "an Appearance or None",
            "The Appearance, made on first use; assign an Appearance (or\n"
            "Document.use(appearance)) to put one in, None to remove it.");
  NodeField(shape, "geometry", &TVrmlShape::GetGeometry, &TVrmlShape::FindGeometry, &TVrmlShape::SetGeometry, "Shape",
            "a Geometry or None", "The Geometry, made on first use as a Box of size 2 2 2; assignable as appearance.");

  appearance.def(py::init([] { return PythonMade<TVrmlAppearance>(); }));
  NodeField(appearance, "material", &TVrmlAppearance::GetMaterial, &TVrmlAppearance::FindMaterial,
            &TVrmlAppearance::SetMaterial, "Appearance", "a Material or None",
            "The Material, made on first use; assignable as Shape.appearance.");
  // Reading this property adds a Texture to the appearance. Code that only wants to know whether
  // there is one should look in fields() instead.
  NodeField(appearance, "texture", &TVrmlAppearance::GetTexture, &TVrmlAppearance::FindTexture,
            &TVrmlAppearance::SetTexture, "Appearance", "a Texture or None",
            "The Texture, made on first use as an ImageTexture with an empty url.");

  material.def(py::init([] { return PythonMade<TVrmlMaterial>(); }));
  // The defaults named in these texts come from the library's node; nothing here sets them.
  ColorField(material, "diffuse_color", &TVrmlMaterial::DiffuseColor, "Material", "Default (0.8, 0.8, 0.8).");
  ColorField(material, "emissive_color", &TVrmlMaterial::EmissiveColor, "Material",
             "Default (0, 0, 0); the color of points and lines without a Color node.");
  ColorField(material, "specular_color", &TVrmlMaterial::SpecularColor, "Material", "Default (0, 0, 0).");
  RealField(material, "ambient_intensity", &TVrmlMaterial::AmbientIntensity, "Material", "Default 0.2.");
  RealField(material, "shininess", &TVrmlMaterial::Shininess, "Material", "Default 0.2.");
  RealField(material, "transparency", &TVrmlMaterial::Transparency, "Material", "Default 0 (opaque) to 1.");

  texture.def(py::init([] { return PythonMade<TKelVRMLTexture>(); }))
      .def_property(
          "kind", &TKelVRMLTexture::TextureKind,
          [](TKelVRMLTexture& self, py::handle kind) {
            // The kind goes through a method of the library and not a member pointer, so EnumField
            // does not fit. EnumValue runs first, so an unknown name leaves the kind as it was.
            self.SetTextureKind(EnumValue<TVrmlTextureKind>(kind, "Texture.kind"));
          },
          "TextureKind (or its name): the node it is written as.");
  StringField(texture, "url", &TKelVRMLTexture::Url, "Texture", "The address; nothing is written while it is empty.");
  BoolField(texture, "repeat_s", &TKelVRMLTexture::RepeatS, "Texture", "Whether the image repeats across.");
  BoolField(texture, "repeat_t", &TKelVRMLTexture::RepeatT, "Texture", "Whether the image repeats upwards.");

  // --- Geometry ----------------------------------------------------------------
  geometry.def(py::init([] { return PythonMade<TKelVRMLGeometry>(); }))
      .def_property(
          "kind", &TKelVRMLGeometry::Kind,
          [](TKelVRMLGeometry& self, py::handle kind) {
            // Setting the kind puts that kind's defaults in place, so fields set earlier can be
            // replaced. Choose the kind first and fill in the fields after it.
            self.SetKind(EnumValue<TVrmlGeometryKind>(kind, "Geometry.kind"));
          },
          "GeometryKind, or its name ('sphere', 'ElevationGrid'). Setting it sets the\n"
          "kind's keyword and VRML defaults.");
  ValueField(geometry, "size", &TKelVRMLGeometry::GetSize, &TKelVRMLGeometry::FindSize, "Geometry",
             "Box size (x, y, z).");
  // Color, coordinate and text are nodes of their own, so the numbers lie one step further down,
  // as in geometry.coord.point.
  NodeField(geometry, "color", &TKelVRMLGeometry::GetColor, &TKelVRMLGeometry::FindColor, &TKelVRMLGeometry::SetColor,
            "Geometry", "a Color or None", "The Color node (colors of points, faces or grid cells), made on first use.");
  NodeField(geometry, "coord", &TKelVRMLGeometry::GetCoord, &TKelVRMLGeometry::FindCoord, &TKelVRMLGeometry::SetCoord,
            "Geometry", "a Coordinate or None", "The Coordinate node (the points), made on first use.");
  // geometry.text_fields.font_style can make two nodes in one expression, first the Text and then
  // its FontStyle.
  NodeField(geometry, "text_fields", &TKelVRMLGeometry::GetTextFields, &TKelVRMLGeometry::FindTextFields,
            &TKelVRMLGeometry::SetTextFields, "Geometry", "a Text or None",
            "The Text node whose string, font style, length and max_extent the kind\n"
            "TEXT writes, made on first use.");
  // Made on first use, unlike color_index and the other optional index lists, which read None
  // until they are assigned.
  ListField(geometry, "coord_index", &TKelVRMLGeometry::GetCoordIndex, &TKelVRMLGeometry::FindCoordIndex, "Geometry",
            "Int32List: indexes into coord.point, each face or line ended by -1.\n"
            "Assigning an integer array replaces it (int32 arrays are read in place).");
  // A grid of 2 rows and 3 columns becomes the six heights row by row. The dimensions are not
  // taken from its shape, so x_dimension 3 and z_dimension 2 have to be set as well.
  ListField(geometry, "heights", &TKelVRMLGeometry::GetHeight, &TKelVRMLGeometry::FindHeight, "Geometry",
            "FloatList: the ElevationGrid's heights (the VRML field 'height'), row by\n"
            "row. A 2-D array heights[z, x] of shape (z_dimension, x_dimension) fits.");
  BoolField(geometry, "side", &TKelVRMLGeometry::Side, "Geometry", "Cone and Cylinder: whether the side is drawn.");
  BoolField(geometry, "top", &TKelVRMLGeometry::Top, "Geometry", "Cylinder: whether the top is drawn.");
  BoolField(geometry, "bottom", &TKelVRMLGeometry::Bottom, "Geometry", "Cone and Cylinder: whether the bottom is drawn.");
  BoolField(geometry, "solid", &TKelVRMLGeometry::Solid, "Geometry", "False: faces seen from both sides.");
  BoolField(geometry, "ccw", &TKelVRMLGeometry::Ccw, "Geometry", "Whether faces are counterclockwise seen from outside.");
  BoolField(geometry, "color_per_vertex", &TKelVRMLGeometry::ColorPerVertex, "Geometry",
            "True: one color a point; False: one a face (or grid cell, or line).");
  BoolField(geometry, "normal_per_vertex", &TKelVRMLGeometry::NormalPerVertex, "Geometry",
            "True: one normal a point; False: one a face (or grid cell).");
  // Stored as given: neither dimension is compared here with the number of heights, so the two may
  // be set in any order.
  IntField(geometry, "x_dimension", &TKelVRMLGeometry::XDimension, "Geometry", "ElevationGrid: points a row.");
  IntField(geometry, "z_dimension", &TKelVRMLGeometry::ZDimension, "Geometry", "ElevationGrid: rows.");
  // One number for cones and cylinders. The list of an ElevationGrid is called heights in Python
  // to keep the two apart, although its VRML field is named height too.
  RealField(geometry, "height", &TKelVRMLGeometry::Height, "Geometry", "Cone and Cylinder height.");
  RealField(geometry, "radius", &TKelVRMLGeometry::Radius, "Geometry", "Sphere and Cylinder radius, Cone bottom radius.");
  RealField(geometry, "crease_angle", &TKelVRMLGeometry::CreaseAngle, "Geometry",
            "Radians: faces meeting at a smaller angle are shaded smoothly.");
  RealField(geometry, "x_spacing", &TKelVRMLGeometry::XSpacing, "Geometry", "ElevationGrid.");
  RealField(geometry, "z_spacing", &TKelVRMLGeometry::ZSpacing, "Geometry", "ElevationGrid.");
  // The three optional index lists take their presence from the pointer: None leaves the field out
  // of the text, and any list assigned puts it back.
  OptionalListField(geometry, "color_index", &TKelVRMLGeometry::ColorIndex, "Geometry",
                    "Int32List or None (not written).");
  OptionalListField(geometry, "normal_index", &TKelVRMLGeometry::NormalIndex, "Geometry",
                    "Int32List or None (not written).");
  OptionalListField(geometry, "tex_coord_index", &TKelVRMLGeometry::TexCoordIndex, "Geometry",
                    "Int32List or None (not written).");
  // Written out by hand because the member holds a node of the general class and is not made on
  // first use, so NodeField does not fit. Reading it never changes the geometry.
  geometry.def_property(
      "normal", [](py::object self) { return Handed(self.cast<TKelVRMLGeometry&>().Normal.get(), self); },
      py::cpp_function(
          [](py::object self, py::object given) {
            // The reference stays valid during the call, as self holds the node.
            auto& target = self.cast<TKelVRMLGeometry&>();
            if (given.is_none()) {
              // The node is moved out of the field and passed to its Python object, so it lives on
              // if a script still holds it.
              Release(std::move(target.Normal));
              return;
            }
            if (!py::isinstance<TKelVrmlSFNode>(given)) {  // vectors: a Normal node of them
              // The array is first turned into a complete Normal node that belongs to Python, so
              // both kinds of input take the same way below. A refused array raises here, before
              // the geometry is touched.
              auto made = PythonMade<TVrmlNormal>();
              AssignArray(*made->GetVector(), given, "Geometry.normal");
              // The hand-over works on a Python object, so the new node needs one; given now
              // stands for the node and no longer for the array.
              given = py::cast(made);
            }
            // Assigning the node that is already in the field changes nothing. It belongs to the
            // geometry and not to its Python object, so it could not be handed over a second time.
            if (target.Normal.get() == &given.cast<TKelVrmlSFNode&>()) return;
            std::unique_ptr<TKelVrmlSFNode> old;
            HandOverNode<TKelVrmlSFNode>(given, self, &target, "Geometry.normal", "a Normal, an (N, 3) array or None",
                                         [&](std::unique_ptr<TKelVrmlSFNode>& made) {
                                           // The old node is moved aside first. Assigning over it
                                           // would destroy it at once, even if a Python object
                                           // still stood for it.
                                           old = std::move(target.Normal);
                                           target.Normal = std::move(made);
                                         });
            // Comes after the hand-over, so the field already holds the new node when the old one
            // goes back to Python.
            Release(std::move(old));
          },
          py::is_method(geometry)),
      "The node in the normal field, or None: a Normal made in Python, or an\n"
      "(N, 3) array of normals, which becomes one (float64 arrays are read in\n"
      "place).");

  // --- Coordinate, color, normal, text ------------------------------------------
  coordinate.def(py::init([] { return PythonMade<TVrmlCoordinate>(); }));
  // The list keeps the caller's float64 array, so later changes to that array move the points
  // without another assignment.
  ListField(coordinate, "point", &TVrmlCoordinate::GetPoint, &TVrmlCoordinate::FindPoint, "Coordinate",
            "Vec3List; assigning an (N, 3) array replaces it (float64 arrays are read in place).");

  color.def(py::init([] { return PythonMade<TVRMLColor>(); }));
  // A uint8 array has to be converted to reals, so here later changes to the caller's array do not
  // show.
  ListField(color, "color", &TVRMLColor::GetColor, &TVRMLColor::FindColor, "Color",
            "ColorList; assigning an (N, 3) array within 0..1 (or of uint8, 0..255)\n"
            "replaces it (float64 arrays are read in place).");

  normal.def(py::init([] { return PythonMade<TVrmlNormal>(); }));
  ListField(normal, "vector", &TVrmlNormal::GetVector, &TVrmlNormal::FindVector, "Normal",
            "Vec3List; assigning an (N, 3) array replaces it (float64 arrays are read in place).");

  fontStyle.def(py::init([] { return PythonMade<TVRMLFontStyle>(); }))
      .def_property(
          "family", [](const TVRMLFontStyle& self) { return static_cast<int>(self.Family); },
          [](TVRMLFontStyle& self, py::handle bits) {
            const std::string what = "FontStyle.family";
            // Bits are gathered in an int and stored only at the end, so a wrong name or number
            // leaves the old family in place.
            int family = 0;
            // The str test is needed because a str passed as one name is iterable too. An object
            // that can serve as an index counts as a number even if it can also be iterated, so it
            // goes on to the cases below.
            if (py::isinstance<py::str>(bits) || (py::isinstance<py::iterable>(bits) && !PyIndex_Check(bits.ptr()))) {
              // A single name is wrapped into a list of one, so that the loop reads 'serif' as one
              // name and not letter by letter.
              const py::list names = py::isinstance<py::str>(bits) ? py::list(py::make_tuple(bits))
                                                                   : py::list(py::reinterpret_borrow<py::object>(bits));
              // Names are combined by or, so giving one twice changes nothing and an empty
              // iterable gives 0, which writes no family.
              for (py::handle name : names) family |= static_cast<int>(EnumValue<FontFamilyBit>(name, what));
            } else if (py::isinstance<FontFamilyBit>(bits)) {
              family = static_cast<int>(bits.cast<FontFamilyBit>());
            } else {
              family = Int32(bits, what);
              // The check has to come before the cast to 8 bits: 256 would turn into 0 there and
              // silently mean no family.
              if (family < 0 || family > 7) throw py::value_error(what + ": FontFamily bits, not " + std::to_string(family));
            }
            self.Family = static_cast<std::uint8_t>(family);
          },
          "FontFamily bits (FontFamily.SANS | FontFamily.TYPEWRITER), or names ('serif',\n"
          "['sans', 'typewriter']); 0 writes no family.");
  // The enum type is deduced from the member, so style takes names of FontStyleKind while the two
  // justify fields take those of Justify.
  EnumField(fontStyle, "style", &TVRMLFontStyle::Style, "FontStyle", "FontStyleKind, or its name ('bold').");
  EnumField(fontStyle, "major_justify", &TVRMLFontStyle::MajorJustify, "FontStyle",
            "Justify, or its name ('middle'); BEGIN is the default.");
  EnumField(fontStyle, "minor_justify", &TVRMLFontStyle::MinorJustify, "FontStyle",
            "Justify, or its name; FIRST is the default.");
  StringField(fontStyle, "language", &TVRMLFontStyle::Language, "FontStyle", "e.g. 'en'; empty: not written.");
  BoolField(fontStyle, "horizontal", &TVRMLFontStyle::Horizontal, "FontStyle", "False: lines run downwards.");
  BoolField(fontStyle, "left_to_right", &TVRMLFontStyle::LeftToRight, "FontStyle", "Direction of the characters.");
  BoolField(fontStyle, "top_to_bottom", &TVRMLFontStyle::TopToBottom, "FontStyle", "Direction of the lines.");
  RealField(fontStyle, "size", &TVRMLFontStyle::Size, "FontStyle", "Height of a line; default 1.");
  RealField(fontStyle, "spacing", &TVRMLFontStyle::Spacing, "FontStyle", "Line spacing; default 1.");

  text.def(py::init([] { return PythonMade<TVrmlText>(); }));
  // A str becomes one line and is not cut at line breaks here; for several lines assign a list of
  // str.
  ListField(text, "string", &TVrmlText::GetString, &TVrmlText::FindString, "Text",
            "StringList: the lines; assigning a str or a list of str replaces them.");
  // Works like Shape.appearance, so a FontStyle that is replaced goes back to its Python object
  // instead of being destroyed under it.
  NodeField(text, "font_style", &TVrmlText::GetFontStyle, &TVrmlText::FindFontStyle, &TVrmlText::SetFontStyle, "Text",
            "a FontStyle or None", "The FontStyle, made on first use.");
  // A list of reals that exists only when set; reading it gives None until values are assigned.
  OptionalListField(text, "length", &TVrmlText::Length, "Text", "FloatList or None (not written).");
  RealField(text, "max_extent", &TVrmlText::MaxExtent, "Text", "0: not written.");

  // --- Viewpoint, background ----------------------------------------------------
  viewpoint.def(py::init([] { return PythonMade<TVrmlViewpoint>(); }));
  BoolField(viewpoint, "jump", &TVrmlViewpoint::Jump, "Viewpoint", "Whether the viewer jumps or glides to it.");
  StringField(viewpoint, "description", &TVrmlViewpoint::Description, "Viewpoint",
              "The name the viewer lists it under.");
  RealField(viewpoint, "field_of_view", &TVrmlViewpoint::FieldOfView, "Viewpoint", "Radians; default 0.785398.");
  // Reads None until it is set, although the viewer then uses its own default; code that moves the
  // camera from where it stands has to handle that case.
  ValueField(viewpoint, "position", &TVrmlViewpoint::GetPosition, &TVrmlViewpoint::FindPosition, "Viewpoint",
             "(x, y, z), or None until set (the viewer's default (0, 0, 10)).");
  ValueField(viewpoint, "orientation", &TVrmlViewpoint::GetOrientation, &TVrmlViewpoint::FindOrientation, "Viewpoint",
             "(axis x, axis y, axis z, angle), or None until set.");

  background.def(py::init([] { return PythonMade<TVrmlBackground>(); }));
  // sky_color, ground_color and sky_angle are made when they are read. ground_angle below is not,
  // so it can be None while ground_color already exists.
  ListField(background, "sky_color", &TVrmlBackground::GetSkyColor, &TVrmlBackground::FindSkyColor, "Background", "ColorList.");
  ListField(background, "ground_color", &TVrmlBackground::GetGroundColor, &TVrmlBackground::FindGroundColor, "Background", "ColorList.");
  ListField(background, "sky_angle", &TVrmlBackground::GetSkyAngle, &TVrmlBackground::FindSkyAngle, "Background", "FloatList of radians.");
  OptionalListField(background, "ground_angle", &TVrmlBackground::GroundAngle, "Background",
                    "FloatList or None (not written).");
  // Each image side is its own optional StringList, so one side can be set or removed without
  // touching the other five. A plain str is accepted as a list of one address.
  OptionalListField(background, "top_url", &TVrmlBackground::TopUrl, "Background", "StringList or None.");
  OptionalListField(background, "bottom_url", &TVrmlBackground::BottomUrl, "Background", "StringList or None.");
  OptionalListField(background, "left_url", &TVrmlBackground::LeftUrl, "Background", "StringList or None.");
  OptionalListField(background, "right_url", &TVrmlBackground::RightUrl, "Background", "StringList or None.");
  OptionalListField(background, "front_url", &TVrmlBackground::FrontUrl, "Background", "StringList or None.");
  OptionalListField(background, "back_url", &TVrmlBackground::BackUrl, "Background", "StringList or None.");
}

}  // namespace kelvrmla_python
