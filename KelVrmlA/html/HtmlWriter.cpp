// A page: the scene's X3D XML as the text of a hidden element, escaped as it
// streams through; the viewer's files as base64 data blocks (scripts gzipped,
// inflated by the page); the textures' images the same way; and the page's
// own script, which hands all of it to X_ITE without a single request.

#include "html/HtmlWriter.h"

#include <algorithm>
#include <string>

#include "encoders/Encoders.h"
#include "html/PageOutput.h"
#include "html/SceneNeeds.h"
#include "html/TextureImages.h"
#include "html/ViewerFiles.h"

namespace KelVrmlA {

namespace {

constexpr std::string_view kDefaultTitle = "KelVrmlA scene";

// The scene is embedded as readable text, so the payload is X3D XML and uncompressed whatever the
// caller's options say.
TVrmlWriteOptions PayloadOptions(const TVrmlWriteOptions& options) {
  TVrmlWriteOptions payload = options;
  payload.Encoding = TVrmlEncoding::X3dXml;
  payload.Gzip = false;
  return payload;
}

// A view into the file's own bytes, not a copy.
std::string_view Text(const ViewerFile& file) {
  return {reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size()};
}

class HtmlDocumentWriter final : public DocumentWriter {
 public:
  explicit HtmlDocumentWriter(const TVrmlWriteOptions& options)
      : options_(options), payloadOptions_(PayloadOptions(options)), payload_(MakeXmlDocumentWriter(payloadOptions_)) {}

  // The page adds no conditions of its own: a scene passes exactly when the XML writer accepts it.
  void Check(RootNodes roots) const override { payload_->Check(roots); }

  void Write(RootNodes roots, TVrmlSink& sink) const override {
    // The walk comes before any output and decides which optional parts follow the scene.
    const SceneNeeds needs = FindSceneNeeds(roots);
    PageOutput page(sink);
    Head(page);
    page.Put("<div id=\"kel-scene\" hidden>");
    // The XML writer streams through this sink, so the scene is escaped piece by piece and never
    // held here as a whole.
    PageTextSink payload(page);
    payload_->Write(roots, payload);
    page.Put("</div>\n");

    // The licences of what the page holds, readable in its source.
    Licence(page, "LICENSE.md");
    Part(page, "x_ite.min.js");
    Part(page, "x_ite.css");
    if (needs.Text) {
      Part(page, "assets/components/TextComponent.min.js");
      Part(page, "assets/lib/woff2_decoder.js");
      for (std::string_view font : needs.Fonts) Part(page, font);
      // The slashes in the argument match a folder of the font's path, so "/Ubuntu/" covers the
      // UbuntuMono fonts as well.
      const auto uses = [&needs](std::string_view family) {
        return std::any_of(needs.Fonts.begin(), needs.Fonts.end(),
                           [family](std::string_view font) { return font.find(family) != std::string_view::npos; });
      };
      if (uses("/Droid/")) Licence(page, "assets/fonts/Droid/DroidSerif Apache License.txt");
      if (uses("/Ubuntu/")) Licence(page, "assets/fonts/Ubuntu/Ubuntu LICENCE.txt");
    }
    for (const std::string& url : needs.TextureUrls) Texture(page, url);

    page.Put("<script>\n");
    // The script comes after the scene and the data blocks because a browser runs it as soon as it
    // is parsed, and only elements above it exist by then.
    page.Put(Text(ViewerFileNamed("page.js")));
    page.Put("</script>\n</body>\n</html>\n");
    // PageOutput has no destructor that flushes, so without this call the end of the page would
    // stay in the buffer.
    page.Flush();
  }

 private:
  void Head(PageOutput& page) const {
    page.Put(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"generator\" content=\"KelVrmlA " KELVRMLA_VERSION "\">\n<title>");
    // The title is the caller's text and goes through escaping; the rest of the head is written as
    // it is.
    page.PutText(options_.Title.empty() ? kDefaultTitle : std::string_view(options_.Title));
    page.Put("</title>\n<style>\n");
    page.Put(Text(ViewerFileNamed("page.css")));
    page.Put(
        "</style>\n</head>\n<body>\n"
        "<div id=\"kel-bar\"><button id=\"kel-view-all\" type=\"button\">View all</button>"
        "<select id=\"kel-viewpoints\" aria-label=\"Viewpoint\" hidden></select>"
        "<span id=\"kel-status\" role=\"status\"></span></div>\n"
        "<div id=\"kel-view\"></div>\n"
        "<p id=\"kel-made\">Made with KelVrmlA " KELVRMLA_VERSION " and ");
    page.Put(kViewerName);
    page.Put(" ");
    page.Put(kViewerVersion);
    page.Put("</p>\n");
  }

  // A browser does not run a script element of this type, so it serves as a data block. Base64
  // contains no '<', so the data cannot end the element early.
  static void Part(PageOutput& page, std::string_view name) {
    const ViewerFile& file = ViewerFileNamed(name);
    page.Put("<script type=\"application/octet-stream\" class=\"kel-part\" data-name=\"");
    page.Put(file.Name);
    // The flag tells the page's script which parts to inflate after decoding.
    page.Put(file.Gzipped ? "\" data-gzip>" : "\">");
    page.PutBase64(file.Bytes);
    page.Put("</script>\n");
  }

  static void Licence(PageOutput& page, std::string_view name) {
    const ViewerFile& file = ViewerFileNamed(name);
    page.Put("<script type=\"text/plain\" class=\"kel-licence\" data-name=\"");
    page.Put(file.Name);
    page.Put("\">\n");
    page.Put(Text(file));
    page.Put("</script>\n");
  }

  // The url is kept as the scene spells it, so that the block can be matched to the texture. It
  // sits in double quotes and therefore needs the attribute escapes.
  void Texture(PageOutput& page, const std::string& url) const {
    const std::optional<TextureImage> image = ReadTextureImage(url, options_.ResourceFolder);
    if (!image) return;
    page.Put("<script type=\"application/octet-stream\" class=\"kel-texture\" data-type=\"");
    page.Put(image->Type);
    page.Put("\" data-url=\"");
    page.PutAttribute(url);
    page.Put("\">");
    page.PutBase64(image->Bytes);
    page.Put("</script>\n");
  }

  // Held by reference: the caller's options must outlive the writer.
  const TVrmlWriteOptions& options_;
  // Members are initialised in the order of declaration, so this must stay above payload_, which
  // is made from it.
  const TVrmlWriteOptions payloadOptions_;
  const std::unique_ptr<DocumentWriter> payload_;
};

}  // namespace

std::unique_ptr<DocumentWriter> MakeHtmlDocumentWriter(const TVrmlWriteOptions& options) {
  return std::make_unique<HtmlDocumentWriter>(options);
}

}  // namespace KelVrmlA
