// The web page: the scene's X3D XML held as escaped text that reads back
// byte for byte whatever the scene's texts hold, the viewer's files it
// needs and no more, the textures' images, and what it refuses (as X3D XML
// does, before the first byte).

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

#include "CollectingSink.h"
#include "KelVrmlA/KelVrmlA.h"
#include "html/ViewerFiles.h"
#include "test_files.h"

using namespace KelVrmlA;

namespace {

// Only the encoding is set, so the indent, title and resource folder keep their defaults; the
// title test below relies on that when it expects "KelVrmlA scene".
TVrmlWriteOptions Page() {
  TVrmlWriteOptions options;
  options.Encoding = TVrmlEncoding::Html;
  return options;
}

// The inside of the element that starts with `open`.
std::string Between(const std::string& page, const std::string& open, const std::string& close) {
  // A missing opening text comes back as a readable marker, so the caller's comparison fails with
  // the text that was sought instead of throwing from substr.
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return "<no " + open + ">";
  // The search for the close starts behind the opening text. If there is no close, end is npos and
  // substr cuts the oversized length down to the rest of the page.
  const std::size_t end = page.find(close, start + open.size());
  return page.substr(start + open.size(), end - start - open.size());
}

// What an HTML parser makes of the page's escaped text.
std::string Unescaped(const std::string& text) {
  // One pass from left to right, with no second look at what was produced: "&amp;lt;" becomes
  // "&lt;" and not "<", as it would in a browser.
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      plain += text[i];
      continue;
    }
    const std::size_t end = text.find(';', i);
    // The entity includes both its ampersand and its semicolon: for "&lt;" at 0 the semicolon is
    // at 3, so four characters are taken. A text without a semicolon matches no entity and returns
    // through the last branch.
    const std::string entity = text.substr(i, end - i + 1);
    if (entity == "&amp;") plain += '&';
    else if (entity == "&lt;") plain += '<';
    else if (entity == "&gt;") plain += '>';
    else if (entity == "&quot;") plain += '"';
    else if (entity == "&#39;") plain += '\'';
    else if (entity == "&#13;") plain += '\r';
    else return "<unknown entity " + entity + ">";
    // The loop's own increment then steps past the semicolon.
    i = end;
  }
  return plain;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  // The search moves on by one character, not by the length of the part, so overlapping matches
  // would be counted too.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Names come in page order and repeats are kept, so comparing the result with a list checks order
// and duplicates as well as presence.
std::vector<std::string> PartNames(const std::string& page) {
  std::vector<std::string> names;
  // The mark ends with the opening quote of data-name, so the name begins right after it and runs
  // to the next quote.
  const std::string mark = "class=\"kel-part\" data-name=\"";
  for (std::size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + 1)) {
    const std::size_t start = at + mark.size();
    names.push_back(page.substr(start, page.find('"', start) - start));
  }
  return names;
}

std::string Inflated(std::span<const unsigned char> bytes) {
  z_stream z{};
  // In zlib's terms 15 is the largest window and the added 16 asks for a gzip header and trailer,
  // so a bare zlib or deflate stream would be rejected.
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  // zlib declares its input pointer without const, though inflate only reads from it.
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string text;
  char piece[65536];
  int result = Z_OK;
  // inflate answers Z_OK while there is more to do. The end of the stream, damaged data or input
  // that is cut short give another result and end the loop, and the check below tells the first
  // from the others.
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(piece);
    z.avail_out = sizeof piece;
    result = inflate(&z, Z_NO_FLUSH);
    // avail_out is what was left unused of the piece, so the difference is what this round
    // produced.
    text.append(piece, sizeof piece - z.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END);
  inflateEnd(&z);
  return text;
}

// Texts that would end an element, open a comment or a tag, close an
// attribute, or change in a parser that normalises line ends.
const std::string kHostile = "</script><!-- \"quoted\" 'single' & <b>bold</b> --> \r\n Grüße ☃ </div>";

// The same hostile text goes into descriptions, with a similar one in a url. The page is then
// taken apart as a browser would do it and compared with the X3D text that the library writes
// directly.
TEST(HtmlPage, HoldsTheScenesXmlByteForByteWhateverItsTextsHold) {
  TKelVRMLFile file;
  TVrmlViewpoint* view = file.AddViewpoint();
  view->Description = kHostile;
  TVrmlAnchor* anchor = file.AddAnchor();
  anchor->Description = kHostile;
  anchor->GetUrl()->Add("http://example.org/?a=1&b=</script>");
  anchor->DefName = "Grüße";
  anchor->AddShape()->GetGeometry()->SetKind(TVrmlGeometryKind::Box);
  // Large enough to reach the sink in many pieces.
  auto* points = file.AddShape()->GetGeometry()->GetCoord()->GetPoint();
  for (int i = 0; i < 30000; ++i) points->Add(i, i * 0.5, -i);

  TVrmlWriteOptions xml;
  xml.Encoding = TVrmlEncoding::X3dXml;
  // Runs twice, once with the default indent and once with an indent of 2, because the added white
  // space must survive in the page as well.
  for (TVrmlWriteOptions options : {Page(), [] {
                                      TVrmlWriteOptions indented = Page();
                                      indented.Indent = 2;
                                      return indented;
                                    }()}) {
    // The reference text needs the page's indent, or the two would differ in white space alone.
    xml.Indent = options.Indent;
    CollectingSink pieces;
    file.Save(pieces, options);
    const std::string& page = pieces.bytes;
    EXPECT_LE(pieces.largest, TVrmlSink::kMaxPiece);
    // Between stops at the first closing div, and the scene's own texts contain one. The
    // comparison therefore holds only if that one was escaped; otherwise the extracted text would
    // end early.
    EXPECT_EQ(Unescaped(Between(page, "<div id=\"kel-scene\" hidden>", "</div>")), file.GetText(xml));
    // Nothing of the scene's texts starts markup: the page's only script
    // elements and comments are its own.
    EXPECT_EQ(Count(page, "<!--"), 0u);
    EXPECT_EQ(Count(page, "</script"), Count(page, "<script"));
    // One script element for each viewer file, one for each licence and one more. This scene has
    // no textures, whose images would add script elements of their own.
    EXPECT_EQ(Count(page, "<script"), PartNames(page).size() + Count(page, "class=\"kel-licence\"") + 1);
    EXPECT_EQ(page.find(kHostile), std::string::npos);
    EXPECT_EQ(Count(page, "</div>"), 3u);
  }
}

TEST(HtmlPage, RefusesWhatX3dXmlRefusesWithItsMessageBeforeTheFirstByte) {
  using Spoil = void (*)(TKelVRMLFile&);
  // The lambdas capture nothing, so they convert to plain function pointers. "a\x01" and "b" are
  // joined at run time because "\x01b" in one literal would be read as a single hex escape.
  const Spoil cases[] = {
      [](TKelVRMLFile& f) { f.AddTransform()->GetTranslation()->SetValue(0, std::nan(""), 0); },
      [](TKelVRMLFile& f) { f.AddViewpoint()->Description = std::string("a\x01") + "b"; },
      [](TKelVRMLFile& f) { f.AddViewpoint()->Description = "\xff\xfe"; },
      [](TKelVRMLFile& f) { f.AddGroup()->DefName = "a:b"; },
      [](TKelVRMLFile& f) { f.AddGroup()->AddShape()->SetRawText("Shape{}"); },
      [](TKelVRMLFile& f) { f.AddGroup()->AddShape()->SetRawText("USE nothing"); },
  };
  for (const Spoil spoil : cases) {
    TKelVRMLFile file;
    // A shape that can be written comes before the spoiled node, so a writer that checked nodes
    // only on reaching them would already have sent bytes to the sink.
    file.AddShape();
    spoil(file);
    TVrmlWriteOptions xml;
    xml.Encoding = TVrmlEncoding::X3dXml;
    std::string expected;
    try {
      // Check gives the reference message without writing, and Save must then fail with exactly
      // the same one.
      file.Check(xml);
    } catch (const EKelVrmlError& e) {
      expected = e.what();
    }
    // Stops the test if Check accepted the scene, since there would be no message to compare with.
    ASSERT_FALSE(expected.empty());
    std::string written;
    TVrmlStringSink sink(written);
    try {
      file.Save(sink, Page());
      ADD_FAILURE() << "written despite: " << expected;
    } catch (const EKelVrmlError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_EQ(written, "") << expected;
  }
  // A single node has no page.
  TVrmlGroup group;
  EXPECT_THROW(group.GetText(Page()), EKelVrmlError);
}

TEST(HtmlPage, HoldsTheViewersFilesTheSceneNeedsAndNoMore) {
  TKelVRMLFile plain;
  plain.AddShape()->GetGeometry()->SetKind(TVrmlGeometryKind::Sphere);
  EXPECT_EQ(PartNames(plain.GetText(Page())),
            (std::vector<std::string>{"x_ite.min.js", "x_ite.css"}));

  TKelVRMLFile labelled;
  TVrmlText* sans = labelled.AddGroup()->AddText();
  // Two families in one style need two fonts: with BOLD they bring in Ubuntu-B and UbuntuMono-B.
  sans->GetFontStyle()->Family = FontFamily::Sans | FontFamily::Typewriter;
  sans->GetFontStyle()->Style = TVrmlFontStyleKind::Bold;
  labelled.AddTransform()->AddText();       // X3D's default: SERIF, PLAIN
  labelled.AddTransform()->AddText()->GetFontStyle()->Style = TVrmlFontStyleKind::Bold;
  labelled.AddGroup()->AddText()->GetFontStyle()->Family = FontFamily::Sans;
  // A geometry of kind Text needs fonts just as a Text node does; its TYPEWRITER and ITALIC
  // account for UbuntuMono-RI.
  TKelVRMLGeometry* geometry = labelled.AddShape()->GetGeometry();
  geometry->SetKind(TVrmlGeometryKind::Text);
  geometry->GetTextFields()->GetFontStyle()->Family = FontFamily::Typewriter;
  geometry->GetTextFields()->GetFontStyle()->Style = TVrmlFontStyleKind::Italic;
  // The order is part of the check: viewer, style sheet, text component and decoder, then the
  // fonts in the order in which the scene first asks for them.
  const std::vector<std::string> expected = {
      "x_ite.min.js", "x_ite.css", "assets/components/TextComponent.min.js",
      "assets/lib/woff2_decoder.js", "assets/fonts/Ubuntu/Ubuntu-B.woff2", "assets/fonts/Ubuntu/UbuntuMono-B.woff2",
      "assets/fonts/Droid/DroidSerif-Regular.woff2", "assets/fonts/Droid/DroidSerif-Bold.woff2",
      "assets/fonts/Ubuntu/Ubuntu-R.woff2", "assets/fonts/Ubuntu/UbuntuMono-RI.woff2"};
  const std::string page = labelled.GetText(Page());
  EXPECT_EQ(PartNames(page), expected);
  // The licences of what each page holds: X_ITE's, and the fonts' where they are.
  EXPECT_EQ(Count(plain.GetText(Page()), "class=\"kel-licence\""), 1u);
  EXPECT_EQ(Count(page, "class=\"kel-licence\""), 3u);
  EXPECT_NE(page.find("UBUNTU FONT LICENCE"), std::string::npos);
}

// The page's files are the source tree's, byte for byte once inflated.
TEST(HtmlPage, ViewerFilesAreTheSourceTreesFiles) {
  for (const ViewerFile& file : ViewerFiles()) {
    SCOPED_TRACE(std::string(file.Name));
    // The style sheet differs from its source because its images were put inside it, so only that
    // replacement is checked.
    if (file.Name == "x_ite.css") {
      // Its icons are inside it as data.
      const std::string css = Inflated(file.Bytes);
      EXPECT_EQ(css.find("assets/images"), std::string::npos);
      EXPECT_NE(css.find("url(\"data:image/svg+xml,"), std::string::npos);
      continue;
    }
    const std::string folder = file.Name.starts_with("page.") ? KEL_SOURCE_DIR "/KelVrmlA/html/"
                                                               : KEL_SOURCE_DIR "/third_party/x_ite/";
    const std::string source = test_files::ReadFile(folder + std::string(file.Name));
    const std::string bytes(reinterpret_cast<const char*>(file.Bytes.data()), file.Bytes.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole files; the trace above
    // names the file.
    EXPECT_TRUE((file.Gzipped ? Inflated(file.Bytes) : bytes) == source);
  }
}

TEST(HtmlPage, HoldsTheImagesOfTexturesThatNameFiles) {
  test_files::ScratchFolder folder("html");
  // The length is given because the data has zero bytes, at which a plain literal would end: 6 for
  // the signature, 7 more and the semicolon make 14.
  const std::string gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
  folder.Write("logo.gif", gif);
  folder.Write("my logo.gif", gif);
  folder.Write("notes.txt", "not an image");
  TKelVRMLFile file;
  // Of these, only the two logo names give an image. The text file, the missing file and the http
  // url give none, and the second "logo.gif" must not add a copy.
  const char* urls[] = {"logo.gif", "my%20logo.gif", "notes.txt", "missing.png", "http://example.org/a.png",
                        "logo.gif"};
  for (const char* url : urls) file.AddShape()->GetAppearance()->GetTexture()->Url = url;
  file.AddShape()->GetAppearance()->GetTexture()->Url = "file://" + folder.Path() + "logo.gif";
  // A Background's sides are pictures too.
  folder.Write("sky.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
  TVrmlBackground* background = file.AddBackground();
  background->TopUrl = std::make_unique<TKelVRMLMFString>();
  background->TopUrl->Add("sky.png");
  background->FrontUrl = std::make_unique<TKelVRMLMFString>();
  background->FrontUrl->Add("logo.gif");

  const std::string path = folder / "page.html";
  file.SaveToFile(path, TVrmlWriteOptions::ForFileName(path));
  const std::string page = test_files::ReadFile(path);
  // Each file's image once, as base64; the rest is left out.
  EXPECT_EQ(Count(page, "class=\"kel-texture\""), 4u);
  // The 8 signature bytes and "rest" make 12 bytes, which is 16 base64 characters without padding.
  EXPECT_EQ(Count(page, "data-type=\"image/png\" data-url=\"sky.png\">iVBORw0KGgpyZXN0</script>"), 1u);
  // Images are kept by url and not by file: the same logo appears under its relative and its
  // absolute url. Its 14 bytes give 20 characters, the last one padding.
  for (const std::string& url : {std::string("logo.gif"), std::string("my%20logo.gif"), "file://" + folder.Path() + "logo.gif"})
    EXPECT_EQ(Count(page, "data-type=\"image/gif\" data-url=\"" + url + "\">R0lGODlhAQABAAAAADs=</script>"), 1u)
        << url;
  // Written elsewhere, the page looks in the folder it is told.
  TVrmlWriteOptions options = Page();
  EXPECT_EQ(Count(file.GetText(options), "class=\"kel-texture\""), 1u);  // the absolute url alone
  // With the folder given, the relative urls resolve again and the count returns to the 4 of the
  // saved page.
  options.ResourceFolder = folder.Path();
  EXPECT_EQ(Count(file.GetText(options), "class=\"kel-texture\""), 4u);
}

TEST(HtmlPage, TitleIsTheOptionsOrTheFilesNameAndSaysWhatMadeIt) {
  test_files::ScratchFolder folder("html");
  TKelVRMLFile file;
  file.AddShape();
  // The options were made for "x.html", yet the title follows the name actually saved to, without
  // its extension.
  file.SaveToFile(folder / "Surface & sky.html", TVrmlWriteOptions::ForFileName("x.html"));
  const std::string saved = test_files::ReadFile(folder / "Surface & sky.html");
  EXPECT_EQ(Between(saved, "<title>", "</title>"), "Surface &amp; sky");
  EXPECT_NE(saved.find("Made with KelVrmlA "), std::string::npos);
  EXPECT_EQ(Between(file.GetText(Page()), "<title>", "</title>"), "KelVrmlA scene");
  TVrmlWriteOptions options = Page();
  options.Title = "</title><script>";
  // Escaping the opening bracket is enough to keep the title from ending early, so the closing
  // bracket stays as it is.
  EXPECT_EQ(Between(file.GetText(options), "<title>", "</title>"), "&lt;/title>&lt;script>");
}

}  // namespace
