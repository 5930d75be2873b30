/*
 * Flattens the VRML node tree into a glTF document of nodes, meshes, materials and cameras. A
 * first walk over all roots ties each USE to its node; a second, driven by a stack of tasks
 * instead of recursion, writes the nodes in document order. Shapes and texts become mesh sources,
 * cached by geometry and appearance so that repeated use shares one mesh. Camera ranges are fitted
 * last, when the rest is in place. Some sources, such as point sets, read the model again when
 * written, so the roots must outlive the document.
 */
#include "gltf/SceneBuilder.h"

#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlCoordColorText.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlGeometry.h"
#include "KelVrmlA/VrmlGrouping.h"
#include "KelVrmlA/VrmlShape.h"
#include "gltf/Geometry.h"
#include "gltf/JsonText.h"
#include "gltf/Materials.h"
#include "gltf/TextMesh.h"
#include "gltf/Transforms.h"
#include "model/DefNames.h"
#include "model/NodeWalk.h"

namespace KelVrmlA::gltf {

namespace {

// The node each USE refers to, found in document order: the last node
// before it with that DEF name.
class UseTargets final : public NodeWalk {
 public:
  // nullptr for a node that was not recorded as a USE, such as raw text of another kind.
  const TKelVrmlSFNode* Of(const TKelVrmlSFNode& use) const {
    const auto found = targets_.find(&use);
    return found == targets_.end() ? nullptr : found->second;
  }

  void Bool(std::string_view, bool) override {}
  void Int32(std::string_view, std::int32_t) override {}
  void Float(std::string_view, double, TVrmlNumberForm) override {}
  void String(std::string_view, std::string_view) override {}
  void Strings(std::string_view, std::span<const std::string>, TVrmlStringsForm) override {}
  void Vec3(std::string_view, const TKelVrmlSFVec3F&, TVrmlNumberForm) override {}
  void Rotation(std::string_view, const TKelVRMLSFRotation&) override {}
  void Color(std::string_view, const TKelVRMLSFColor&) override {}
  void Int32s(std::string_view, const TKelVRMLMFInt32&) override {}
  void Floats(std::string_view, const TKelVRMLMFFloat&) override {}
  void Colors(std::string_view, const TKelVRMLMFColor&) override {}
  void Vec3s(std::string_view, const TKelVrmlMFVec3F&) override {}
  // Nodes held in single fields are walked as well, so a USE for a geometry or an appearance is
  // tied to its target too.
  void Node(std::string_view name, const TKelVrmlSFNode& node) override { Walk(node, name); }

 protected:
  const TKelVrmlMFNode* Open(const TKelVrmlSFNode& node, std::string_view, bool) override {
    if (!node.RawText.empty()) {
      const std::string_view name = node.UsedName();
      if (name.empty()) return nullptr;  // a raw text of another kind: not in the file
      const TKelVrmlSFNode* target = names_.Resolve(node);
      if (target == nullptr)
        throw EKelVrmlError("Cannot write USE " + std::string(name) + ": no node before it has that DEF name");
      targets_.emplace(&node, target);
      return nullptr;
    }
    // The node is met before its fields are described, so a USE further in can already find its
    // name. That allows a USE inside the node it names, which Visit refuses.
    names_.Meet(node);
    node.DescribeFields(*this);
    return node.AsGroup();
  }
  void Close(const TKelVrmlMFNode&, bool) override {}

 private:
  DefNames names_;
  std::unordered_map<const TKelVrmlSFNode*, const TKelVrmlSFNode*> targets_;
};

std::string Named(const TKelVrmlSFNode& node) {
  return node.DefName.empty() ? node.NodeType : node.NodeType + " " + node.DefName;
}

// One Gatherer serves one document: the caches and the table of USE targets hold for a single Run
// over all its roots.
class Gatherer {
 public:
  Gatherer(Document& document, const std::string& folder) : document_(document), materials_(document, folder) {}

  void Run(RootNodes roots) {
    // All targets are settled before the first visit, because what a USE means depends on its
    // place in the document, not on the path by which a visit reaches it. One walker takes all the
    // roots, so a later root can use a name from an earlier one.
    for (const auto& root : roots) targets_.Walk(*root);
    std::vector<Task> stack;
    // Pushed last to first, so that the first root is popped first.
    for (std::size_t i = roots.size(); i-- > 0;) stack.push_back(Task{roots[i].get(), -1, nullptr, false});
    // Each root's preceding shape, for a Text node standing beside one.
    SetSiblingLooks(stack);
    while (!stack.empty()) {
      // A copy, since the entry is popped at once and Visit pushes onto the same stack.
      const Task task = stack.back();
      stack.pop_back();
      // All tasks of the group's subtree lay above this one and are done, so the group may be used
      // again from here on.
      if (task.close) {
        open_.erase(task.node);
        continue;
      }
      Visit(task, stack);
    }
  }

 private:
  // A step of the walk: visit a node, or, with `close` set, leave a group. A closing task uses
  // just `node`.
  struct Task {
    const TKelVrmlSFNode* node;
    int parent;  // -1: a node of the scene
    // The shape before this node among its siblings, for a bare Text node.
    const TKelVrmlSFNode* previousShape;
    bool close;  // the end of a group's subtree
  };

  // Tasks at the end of `stack` (last to first in document order) learn
  // which shape comes before them.
  void SetSiblingLooks(std::vector<Task>& stack, std::size_t from = 0) {
    const TKelVrmlSFNode* shape = nullptr;
    for (std::size_t i = stack.size(); i-- > from;) {
      // Set before `shape` moves on, so that a shape does not count as its own predecessor. For
      // Shape A, Text, Shape B, Text the first text gets A and the second gets B. A USE of a shape
      // counts like the shape itself.
      stack[i].previousShape = shape;
      const TKelVrmlSFNode* node = Resolve(*stack[i].node);
      if (node != nullptr && node->NodeKind() == TVrmlNodeKind::Shape) shape = node;
    }
  }

  // The node itself, or the node a USE names; nullptr for another raw text.
  const TKelVrmlSFNode* Resolve(const TKelVrmlSFNode& node) const {
    if (node.RawText.empty()) return &node;
    return targets_.Of(node);
  }

  template <class Node>
  const Node* ResolveAs(const TKelVrmlSFNode* node, TVrmlNodeKind kind, const TKelVrmlSFNode& holder,
                        const char* field) const {
    if (node == nullptr) return nullptr;
    const TKelVrmlSFNode* target = Resolve(*node);
    if (target == nullptr) return nullptr;
    // This test is what makes the static_cast below valid, as a USE can name a node of another
    // kind.
    if (target->NodeKind() != kind)
      throw EKelVrmlError("Cannot write " + holder.NodeType + "." + field + " in glTF: USE " +
                          std::string(node->UsedName()) + " names a " + target->NodeType);
    return static_cast<const Node*>(target);
  }

  // Appends the node and links it to its parent, or to the scene if `parent` is negative. Parents
  // are held as indices, since the push may move the nodes in memory.
  int AddNode(gltf::Node node, int parent) {
    document_.Nodes.push_back(std::move(node));
    const int index = static_cast<int>(document_.Nodes.size()) - 1;
    if (parent < 0) document_.SceneNodes.push_back(index);
    else document_.Nodes[static_cast<std::size_t>(parent)].Children.push_back(index);
    return index;
  }

  void Visit(const Task& task, std::vector<Task>& stack) {
    const TKelVrmlSFNode* node = Resolve(*task.node);
    if (node == nullptr) return;
    // open_ holds the groups whose subtree is being written. Meeting one of them again means the
    // tree contains itself and the walk would not end. A USE of a group already closed is fine:
    // its nodes are written once more, with the meshes shared.
    if (open_.count(node) != 0)
      throw EKelVrmlError("Cannot write USE " + std::string(task.node->UsedName()) + " inside the node it names");
    gltf::Node out;
    out.Name = node->DefName;
    int inner = -1;  // the node that takes the children
    switch (node->NodeKind()) {
      case TVrmlNodeKind::Shape: {
        // ShapeMesh gives -1 for a shape that draws nothing; the node is still added and keeps its
        // name.
        out.Mesh = ShapeMesh(static_cast<const TVrmlShape&>(*node));
        AddNode(std::move(out), task.parent);
        return;
      }
      case TVrmlNodeKind::Text: {
        // A Text among the children has no appearance of its own, so it borrows that of the shape
        // before it, without the texture. With no such shape the look stays empty, which gives an
        // unlit white material.
        Look look;
        if (task.previousShape != nullptr) look = LookOf(static_cast<const TVrmlShape&>(*task.previousShape));
        look.texture = nullptr;
        out.Mesh = TextMesh(static_cast<const TVrmlText&>(*node), look);
        AddNode(std::move(out), task.parent);
        return;
      }
      case TVrmlNodeKind::Viewpoint: {
        const auto& viewpoint = static_cast<const TVrmlViewpoint&>(*node);
        // Without a DEF name, the description names the camera's node.
        if (out.Name.empty()) out.Name = viewpoint.Description;
        SetPose(out, viewpoint.PositionValue(), viewpoint.OrientationValue());
        // The size before the push is the index of the camera added next.
        out.Camera = static_cast<int>(document_.Cameras.size());
        document_.Cameras.push_back(CameraOf(viewpoint));
        AddNode(std::move(out), task.parent);
        return;
      }
      case TVrmlNodeKind::Background:
        // The first background is the one viewers show.
        if (document_.SceneExtras.empty())
          document_.SceneExtras = BackgroundExtras(static_cast<const TVrmlBackground&>(*node));
        return;
      case TVrmlNodeKind::Transform:
        inner = AddTransformNodes(std::move(out), static_cast<const TVrmlTransform&>(*node), task.parent);
        break;
      case TVrmlNodeKind::Anchor:
        out.Extras = AnchorExtras(static_cast<const TVrmlAnchor&>(*node));
        inner = AddNode(std::move(out), task.parent);
        break;
      default:
        // Groups, and grouping nodes of other kinds, as groups; other nodes
        // (lights, sensors, given as raw text or custom nodes) hold nothing
        // glTF draws.
        if (node->AsGroup() == nullptr) return;
        inner = AddNode(std::move(out), task.parent);
        break;
    }
    const TKelVrmlMFNode& group = *node->AsGroup();
    open_.insert(node);
    // The closing task goes below the children, so it is popped after the last of their subtrees.
    stack.push_back(Task{node, -1, nullptr, true});
    const std::size_t from = stack.size();
    for (int i = group.ChildCount(); i-- > 0;) stack.push_back(Task{group.GetChild(i), inner, nullptr, false});
    // Limited to the tasks just pushed; the entries below `from` belong to other groups and have
    // their shapes already.
    SetSiblingLooks(stack, from);
  }

  // A transform that one translation, rotation and scale cannot express becomes a chain of nodes:
  // two inner poses give three nodes, each the child of the one before. The outermost carries the
  // name, and the innermost is returned to take the children.
  int AddTransformNodes(gltf::Node out, const TVrmlTransform& transform, int parent) {
    const TransformNodes nodes = SplitTransform(transform);
    out.Translation = nodes.outer.translation;
    out.Rotation = nodes.outer.rotation;
    out.Scale = nodes.outer.scale;
    int inner = AddNode(std::move(out), parent);
    for (const Pose& pose : nodes.inner) {
      gltf::Node step;
      step.Translation = pose.translation;
      step.Rotation = pose.rotation;
      step.Scale = pose.scale;
      inner = AddNode(std::move(step), inner);
    }
    return inner;
  }

  // Resolves the appearance and what it holds; what is absent stays nullptr, and without an
  // appearance the whole look is empty.
  Look LookOf(const TVrmlShape& shape) const {
    Look look;
    look.appearance = ResolveAs<TVrmlAppearance>(shape.FindAppearance(), TVrmlNodeKind::Appearance, shape, "appearance");
    if (look.appearance == nullptr) return look;
    look.material = ResolveAs<TVrmlMaterial>(look.appearance->FindMaterial(), TVrmlNodeKind::Material,
                                             *look.appearance, "material");
    const TKelVRMLTexture* texture = ResolveAs<TKelVRMLTexture>(look.appearance->FindTexture(), TVrmlNodeKind::Texture,
                                                                *look.appearance, "texture");
    if (texture == nullptr) return look;
    switch (texture->TextureKind()) {
      case TVrmlTextureKind::MovieTexture:
        // Raised for a movie on lines, points or text as well, as the look is resolved before
        // ShapeMesh drops textures there.
        throw EKelVrmlError("Cannot write " + Named(*texture) + (texture->Url.empty() ? "" : " " + texture->Url) +
                            " in glTF: glTF has no movies");
      case TVrmlTextureKind::PixelTexture:
        // The model holds no pixels: readers see an empty image, no texture.
        break;
      case TVrmlTextureKind::ImageTexture:
        if (!texture->Url.empty()) look.texture = texture;
        break;
    }
    return look;
  }

  // Returns the mesh index, or -1 if there is nothing to draw. Material and texture follow from
  // the appearance, so geometry and appearance together identify a mesh: one geometry under two
  // appearances gives two meshes. The -1 is cached too.
  int ShapeMesh(const TVrmlShape& shape) {
    Look look = LookOf(shape);
    const TKelVRMLGeometry* geometry =
        ResolveAs<TKelVRMLGeometry>(shape.FindGeometry(), TVrmlNodeKind::Geometry, shape, "geometry");
    if (geometry == nullptr) return -1;
    const auto key = std::make_pair(static_cast<const TKelVrmlSFNode*>(geometry), look.appearance);
    if (const auto found = meshes_.find(key); found != meshes_.end()) return found->second;

    const TVrmlGeometryKind kind = geometry->Kind();
    // Dropping the texture here also decides about colors: the Color node is looked up just where
    // no texture remains, so a textured shape ignores its colors.
    if (!HasFaces(kind) || kind == TVrmlGeometryKind::Text) look.texture = nullptr;
    GeometryNeeds needs;
    needs.texCoords = look.texture != nullptr;
    needs.coord = ResolveAs<TVrmlCoordinate>(geometry->FindCoord(), TVrmlNodeKind::Coordinate, *geometry, "coord");
    if (look.texture == nullptr)
      needs.color = ResolveAs<TVRMLColor>(geometry->FindColor(), TVrmlNodeKind::Color, *geometry, "color");
    std::unique_ptr<PrimitiveSource> source;
    bool doubleSided = false;
    switch (kind) {
      case TVrmlGeometryKind::IndexedFaceSet:
        source = MakeFaceSet(*geometry, needs);
        doubleSided = !geometry->Solid;
        break;
      case TVrmlGeometryKind::ElevationGrid:
        source = MakeElevationGrid(*geometry, needs);
        doubleSided = !geometry->Solid;
        break;
      case TVrmlGeometryKind::IndexedLineSet: source = MakeLineSet(*geometry, needs); break;
      case TVrmlGeometryKind::PointSet: source = MakePointSet(*geometry, needs); break;
      case TVrmlGeometryKind::Text: {
        const TVrmlText* text = geometry->FindTextFields();
        const int mesh = text != nullptr ? TextMesh(*text, look, geometry) : -1;
        // TextMesh has already stored its result under this same key, and emplace leaves that as
        // it is; the line matters for a geometry without text fields, whose -1 is stored here.
        meshes_.emplace(key, mesh);
        return mesh;
      }
      default: source = MakeSolid(*geometry, needs); break;
    }
    // `colors` is false for now; AddMesh sets it from the source. A mesh shared by several shapes
    // is named after its geometry or, failing that, after the first shape that reached it.
    const int mesh = AddMesh(std::move(source), look, MaterialUse{!HasFaces(kind), false, doubleSided},
                             !geometry->DefName.empty() ? geometry->DefName : shape.DefName);
    meshes_.emplace(key, mesh);
    return mesh;
  }

  // `owner` is the geometry node when the text belongs to a shape, and serves as cache key and
  // name; a bare Text node stands for itself. Text is made double-sided.
  int TextMesh(const TVrmlText& text, const Look& look, const TKelVrmlSFNode* owner = nullptr) {
    const auto key = std::make_pair(owner != nullptr ? owner : static_cast<const TKelVrmlSFNode*>(&text),
                                    look.appearance);
    if (const auto found = meshes_.find(key); found != meshes_.end()) return found->second;
    const int mesh = AddMesh(MakeTextMesh(text, fonts_), look, MaterialUse{false, false, true},
                             owner != nullptr ? owner->DefName : text.DefName);
    meshes_.emplace(key, mesh);
    return mesh;
  }

  // A null source returns before the document is touched. Otherwise the flags are read before the
  // source is moved away, and the primitive refers to it by its place in Sources.
  int AddMesh(std::unique_ptr<PrimitiveSource> source, const Look& look, MaterialUse use, const std::string& name) {
    if (source == nullptr) return -1;
    use.colors = source->HasColors;
    Look used = look;
    // A texture without coordinates to place it is left out, which lets the material take the
    // diffuse color instead.
    if (!source->HasTexCoords) used.texture = nullptr;
    const int material = materials_.MaterialFor(used, use);
    document_.Sources.push_back(std::move(source));
    Mesh mesh;
    mesh.Name = name;
    mesh.Primitives.push_back(Primitive{static_cast<int>(document_.Sources.size()) - 1, material});
    document_.Meshes.push_back(std::move(mesh));
    return static_cast<int>(document_.Meshes.size()) - 1;
  }

  // Even a background without fields gives {"background":{}}, which is not empty, so Visit can
  // tell by the text that a background has been taken. Missing and empty lists write no member.
  static std::string BackgroundExtras(const TVrmlBackground& background) {
    std::string text;
    JsonText json(text);
    json.BeginObject().Key("background").BeginObject();
    if (!background.DefName.empty()) json.Member("name", background.DefName);
    const auto colors = [&](const char* name, const TKelVRMLMFColor* list) {
      if (list == nullptr || list->Count() == 0) return;
      json.Key(name).BeginArray();
      for (int i = 0; i < list->Count(); ++i) {
        const TKelVRMLSFColor c = list->ValueAt(i);
        // The model's own values, not converted to linear as material colors are.
        json.BeginArray().Number(c.Red()).Number(c.Green()).Number(c.Blue()).EndArray();
      }
      json.EndArray();
    };
    const auto floats = [&](const char* name, const TKelVRMLMFFloat* list) {
      if (list != nullptr && list->Count() > 0) json.Numbers(name, list->Values());
    };
    const auto strings = [&](const char* name, const TKelVRMLMFString* list) {
      if (list == nullptr || list->Count() == 0) return;
      json.Key(name).BeginArray();
      for (const std::string& s : list->Strings) json.String(s);
      json.EndArray();
    };
    colors("skyColor", background.FindSkyColor());
    floats("skyAngle", background.FindSkyAngle());
    colors("groundColor", background.FindGroundColor());
    floats("groundAngle", background.GroundAngle.get());
    strings("frontUrl", background.FrontUrl.get());
    strings("backUrl", background.BackUrl.get());
    strings("leftUrl", background.LeftUrl.get());
    strings("rightUrl", background.RightUrl.get());
    strings("topUrl", background.TopUrl.get());
    strings("bottomUrl", background.BottomUrl.get());
    json.EndObject().EndObject();
    return text;
  }

  // What VRML viewers follow: the links exist once the url field does.
  static std::string AnchorExtras(const TVrmlAnchor& anchor) {
    const TKelVRMLMFString* url = anchor.FindUrl();
    // No url field, no extras; an empty url list is still written, as [], while an empty parameter
    // list is left out.
    if (url == nullptr) return {};
    std::string text;
    JsonText json(text);
    json.BeginObject();
    json.Key("url").BeginArray();
    for (const std::string& s : url->Strings) json.String(s);
    json.EndArray();
    if (!anchor.Description.empty()) json.Member("description", anchor.Description);
    if (const TKelVRMLMFString* parameter = anchor.FindParameter(); parameter != nullptr && parameter->Count() > 0) {
      json.Key("parameter").BeginArray();
      for (const std::string& s : parameter->Strings) json.String(s);
      json.EndArray();
    }
    json.EndObject();
    return text;
  }

  Document& document_;
  MaterialTable materials_;
  FontCache fonts_;
  UseTargets targets_;
  std::unordered_set<const TKelVrmlSFNode*> open_;
  // Mesh index by geometry (or bare Text node) and appearance; -1 records that there is nothing to
  // draw.
  std::map<std::pair<const TKelVrmlSFNode*, const TVrmlAppearance*>, int> meshes_;
};

}  // namespace

Document GatherDocument(RootNodes roots, const std::string& folder) {
  Document document;
  Gatherer(document, folder).Run(roots);
  // Needs the finished document, so it comes after Run.
  FitCameraRanges(document);
  return document;
}

}  // namespace KelVrmlA::gltf
