// The nodes a node holds, walked without recursion: a scene may nest groups
// deeper than the stack allows.

#include "Bindings.h"
#include "KelVrmlA/KelVrmlA.h"

namespace kelvrmla_python {

using namespace KelVrmlA;

namespace {

// Collects the nodes a node tells in its fields.
class FieldNodes final : public TVrmlFieldVisitor {
 public:
  explicit FieldNodes(std::vector<const TKelVrmlSFNode*>& found) : found_(found) {}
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
  void Node(std::string_view, const TKelVrmlSFNode& node) override { found_.push_back(&node); }

 private:
  std::vector<const TKelVrmlSFNode*>& found_;
};

}  // namespace

std::vector<const TKelVrmlSFNode*> NodesWithin(const TKelVrmlSFNode& root) {
  std::vector<const TKelVrmlSFNode*> nodes{&root};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const TKelVrmlSFNode* node = nodes[i];
    if (const TKelVrmlMFNode* group = node->AsGroup()) {
      for (int c = 0; c < group->ChildCount(); ++c) nodes.push_back(group->GetChild(c));
    }
    // A geometry tells only the fields of its kind; the others hold nodes too.
    if (const auto* geometry = dynamic_cast<const TKelVRMLGeometry*>(node)) {
      for (const TKelVrmlSFNode* held :
           {static_cast<const TKelVrmlSFNode*>(geometry->Normal.get()),
            static_cast<const TKelVrmlSFNode*>(geometry->FindColor()),
            static_cast<const TKelVrmlSFNode*>(geometry->FindCoord()),
            static_cast<const TKelVrmlSFNode*>(geometry->FindTextFields())}) {
        if (held != nullptr) nodes.push_back(held);
      }
      continue;
    }
    FieldNodes fields(nodes);
    node->DescribeFields(fields);
  }
  return nodes;
}

}  // namespace kelvrmla_python
