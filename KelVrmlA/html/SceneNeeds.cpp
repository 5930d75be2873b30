/*
 * Walks the scene's nodes and collects what the page must carry for them: whether text is shown,
 * which font files it uses and which image urls are named. Open looks at one node and then has it
 * describe its fields; a field that holds a node comes back through Node, which walks on into it.
 * Everything gathers in the walk's `needs`, where fonts and urls are entered once, in the order
 * they are met.
 */
#include "html/SceneNeeds.h"

#include <algorithm>

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlCoordColorText.h"
#include "KelVrmlA/VrmlGeometry.h"
#include "KelVrmlA/VrmlShape.h"
#include "model/NodeWalk.h"

namespace KelVrmlA {

namespace {

// The viewer's fonts by family and style (plain, bold, italic, bold italic),
// as X_ITE names them.
constexpr std::string_view kSerif[] = {"assets/fonts/Droid/DroidSerif-Regular.woff2",
                                       "assets/fonts/Droid/DroidSerif-Bold.woff2",
                                       "assets/fonts/Droid/DroidSerif-Italic.woff2",
                                       "assets/fonts/Droid/DroidSerif-BoldItalic.woff2"};
constexpr std::string_view kSans[] = {"assets/fonts/Ubuntu/Ubuntu-R.woff2", "assets/fonts/Ubuntu/Ubuntu-B.woff2",
                                      "assets/fonts/Ubuntu/Ubuntu-RI.woff2", "assets/fonts/Ubuntu/Ubuntu-BI.woff2"};
constexpr std::string_view kTypewriter[] = {
    "assets/fonts/Ubuntu/UbuntuMono-R.woff2", "assets/fonts/Ubuntu/UbuntuMono-B.woff2",
    "assets/fonts/Ubuntu/UbuntuMono-RI.woff2", "assets/fonts/Ubuntu/UbuntuMono-BI.woff2"};

// Only node fields matter here, so the callbacks for plain values are empty.
class NeedsWalk final : public NodeWalk {
 public:
  SceneNeeds needs;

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
  void Node(std::string_view name, const TKelVrmlSFNode& node) override { Walk(node, name); }

 protected:
  const TKelVrmlMFNode* Open(const TKelVrmlSFNode& node, std::string_view, bool) override {
    // A node carried as raw text is not examined, so fonts or images named inside it are not
    // collected.
    if (!node.RawText.empty()) return nullptr;
    // Text comes as a node of its own, as a geometry's kind, or as a node of
    // the caller's own that calls itself Text: each needs the component,
    // and its font style's fonts (its own FontStyle node tells them).
    if (node.NodeType == "Text") {
      needs.Text = true;
      if (FontStyleOf(node) == nullptr) AddFont(kSerif[0]);  // X3D's default: SERIF, PLAIN
    }
    if (node.NodeKind() == TVrmlNodeKind::FontStyle) AddFonts(static_cast<const TVRMLFontStyle&>(node));
    if (node.NodeKind() == TVrmlNodeKind::Texture) {
      // The casts in this method rely on NodeKind() naming the node's real class, so the kind is
      // checked before each one.
      const auto& texture = static_cast<const TKelVRMLTexture&>(node);
      if (texture.TextureKind() == TVrmlTextureKind::ImageTexture && !texture.Url.empty()) AddUrl(texture.Url);
    }
    if (node.NodeKind() == TVrmlNodeKind::Background) {
      const auto& background = static_cast<const TVrmlBackground&>(node);
      // A side without urls is a null pointer. A side may list several urls, and all of them are
      // added, not just the first.
      for (const auto* side : {&background.FrontUrl, &background.BackUrl, &background.LeftUrl, &background.RightUrl,
                               &background.TopUrl, &background.BottomUrl})
        if (*side)
          for (const std::string& url : (*side)->Strings) AddUrl(url);
    }
    // This call leads on to nested nodes: without it a FontStyle or texture held in a field would
    // never reach Open.
    node.DescribeFields(*this);
    return node.AsGroup();
  }
  void Close(const TKelVrmlMFNode&, bool) override {}

 private:
  // Null means that no font style was found. That includes a caller's own node that merely calls
  // itself Text, for which Open then adds the default font.
  static const TVRMLFontStyle* FontStyleOf(const TKelVrmlSFNode& node) {
    if (node.NodeKind() == TVrmlNodeKind::Text) return static_cast<const TVrmlText&>(node).FindFontStyle();
    if (node.NodeKind() == TVrmlNodeKind::Geometry) {
      const TVrmlText* fields = static_cast<const TKelVRMLGeometry&>(node).FindTextFields();
      return fields != nullptr ? fields->FindFontStyle() : nullptr;
    }
    return nullptr;
  }
  // Family is a set of flags, so one style can add several fonts: Serif and Sans together add one
  // file from each table. Zero counts as Serif.
  void AddFonts(const TVRMLFontStyle& style) {
    // X3D's default family is SERIF.
    const std::uint8_t family = style.Family != 0 ? style.Family : FontFamily::Serif;
    // The style's value is the index into the four-entry tables, so their order has to follow the
    // enumeration: 1 picks the bold files.
    const auto kind = static_cast<std::size_t>(style.Style);
    if (family & FontFamily::Serif) AddFont(kSerif[kind]);
    if (family & FontFamily::Sans) AddFont(kSans[kind]);
    if (family & FontFamily::Typewriter) AddFont(kTypewriter[kind]);
  }
  // The views point at the constant tables above, so they stay valid after the walk is gone.
  void AddFont(std::string_view font) {
    if (std::find(needs.Fonts.begin(), needs.Fonts.end(), font) == needs.Fonts.end()) needs.Fonts.push_back(font);
  }
  // A linear search keeps the order of first use, so an image shared by many textures is embedded
  // once.
  void AddUrl(const std::string& url) {
    if (std::find(needs.TextureUrls.begin(), needs.TextureUrls.end(), url) == needs.TextureUrls.end())
      needs.TextureUrls.push_back(url);
  }
};

}  // namespace

SceneNeeds FindSceneNeeds(RootNodes roots) {
  NeedsWalk walk;
  for (const auto& root : roots) walk.Walk(*root);
  // `needs` is a member, which a plain return would copy; the move hands its vectors over.
  return std::move(walk.needs);
}

}  // namespace KelVrmlA
