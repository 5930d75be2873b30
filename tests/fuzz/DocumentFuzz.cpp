// libFuzzer target: documents built from the fuzzer's bytes (names, raw
// texts, line breaks and numbers a hostile caller would choose), written in
// every encoding. Whatever the document, the check, the text and every save
// agree: a refused document hands nothing on and gives one message
// everywhere; a passing one has its header line and CR LF lines, is the same
// text in every sink, comes back whole from gzip, and in X3D XML is
// well-formed XML whose USE elements follow their DEF outside it.

#include <fuzzer/FuzzedDataProvider.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdlib.h>
#include <zlib.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"
#include "saving/SaveFileWithoutSync.h"

using namespace KelVrmlA;

namespace {

// Aborting is how a libFuzzer target reports a finding: the fuzzer then keeps the input that led
// here. As it does not return, callers go on without a branch for the failed case.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "DocumentFuzz: %s\n", what.c_str());
  std::abort();
}

// Names that mean something to one encoding or another, and some that are
// no names at all.
const char* const kNames[] = {"C",    "D",        "a:b",    "IMPORT", "AS",      "META",     "EXPORT", "PROFILE",
                              "USE",  "DEF",      "TO",     "Group",  "Shape",   "my:Node",  "1x",     "+a",
                              "a b",  "\xc3\xa9t\xc3\xa9", "x\xff", "inputOutput", "a.b", "a#b", "", "Normal"};
// VRML treats commas and tabs as white space, so several of these are odd but harmless between
// fields, while "#" would turn the rest of a line into a comment.
const char* const kLineBreaks[] = {"", "\n", "\r\n", "\r", ",", " ,", "\t", "\n,", "#", "  ", "\r\n  "};

// Turns the fuzzer's bytes into options and a document. The same bytes give the same steps, so
// adding, dropping or moving a Consume call changes what saved inputs mean.
class Builder {
 public:
  explicit Builder(FuzzedDataProvider& data) : data_(data) {}

  // Each step reads an action and then its operands; the loop ends after 64 steps or when the
  // bytes run out. The actions 0, 0, 4, 3, 4 give a group, a group inside it, a shape in the inner
  // one, then close the inner group and put a second shape in the outer one.
  void Build(TKelVRMLFile& file) {
    for (int step = 0; step < 64 && data_.remaining_bytes() > 0; ++step) {
      switch (data_.ConsumeIntegralInRange(0, 11)) {
        case 0: Open(file, Add<TVrmlGroup>(file)); break;
        case 1: {
          auto* transform = Add<TVrmlTransform>(file);
          transform->GetTranslation()->SetValue(Number(), Number(), Number());
          if (data_.ConsumeBool()) transform->GetRotation()->SetValue(Number(), Number(), Number(), Number());
          if (data_.ConsumeBool()) transform->GetScale()->SetValue(Number(), Number(), Number());
          Open(file, transform);
          break;
        }
        case 2: {
          auto* anchor = Add<TVrmlAnchor>(file);
          anchor->GetUrl()->Add(Text());
          anchor->Description = Text();
          Open(file, anchor);
          break;
        }
        case 3:
          // Closing a group only stops later nodes from going into it; the document keeps it. The
          // test for empty is needed because pop_back() on an empty vector is undefined.
          if (!open_.empty()) open_.pop_back();
          break;
        case 4: Shape(file); break;
        case 5: last_ = Raw(file, "USE " + Name()); break;
        case 6:
          // Names the node placed last, after it has found its place, so a name can be a
          // duplicate, no valid name, or one that an earlier USE already asked for. last_ is null
          // when a group refused the node.
          if (last_ != nullptr) last_->DefName = Name();
          break;
        case 7: {
          auto node = std::make_unique<TKelVrmlSFNode>();
          node->SetNodeType(Name());
          last_ = Place(file, std::move(node));
          break;
        }
        case 8: last_ = Raw(file, Text()); break;
        case 9: {
          auto* viewpoint = Add<TVrmlViewpoint>(file);
          viewpoint->GetPosition()->SetValue(Number(), Number(), Number());
          viewpoint->FieldOfView = Number();
          viewpoint->Description = Text();
          break;
        }
        case 10: {
          auto* background = Add<TVrmlBackground>(file);
          background->GetSkyColor()->Add(Number(), Number(), Number());
          background->GetSkyAngle()->Add(Number());
          break;
        }
        case 11: {
          auto* text = Add<TVrmlText>(file);
          text->GetString()->Add(Text());
          text->GetFontStyle()->Language = Text();
          break;
        }
      }
    }
  }

  TVrmlWriteOptions Options() {
    TVrmlWriteOptions options;
    options.Encoding = static_cast<TVrmlEncoding>(data_.ConsumeIntegralInRange(0, 3));  // 3: none
    // The ranges reach past the sensible values, as with a negative indent or a compression level
    // of 10, where zlib ends at 9. Whether such options are refused does not matter here, as long
    // as every way of writing agrees.
    options.Precision = data_.ConsumeIntegralInRange(-1, 18);
    options.Indent = data_.ConsumeIntegralInRange(-1, 3);
    options.LineBreak = data_.ConsumeBool() ? kLineBreaks[data_.ConsumeIntegralInRange<std::size_t>(
                                                  0, std::size(kLineBreaks) - 1)]
                                            : data_.ConsumeRandomLengthString(8);
    options.CompressionLevel = data_.ConsumeIntegralInRange(0, 10);
    return options;
  }

 private:
  // Appended to the innermost open group, or as a root.
  TKelVrmlSFNode* Place(TKelVRMLFile& file, std::unique_ptr<TKelVrmlSFNode> node) {
    // Taken before the move, which leaves node null. The pointer stays good because the file or
    // the group owns the node from then on.
    TKelVrmlSFNode* handle = node.get();
    if (open_.empty()) {
      file.AddNode(std::move(node));
    } else {
      try {
        open_.back()->AddChild(std::move(node));
      } catch (const EKelVrmlError&) {
        // After a refusal the node may be gone with the failed call, so the caller must not get
        // the handle. Null also marks the refusal for Add, Open and the naming step. Adding a root
        // is outside the try: an exception there would end the run as a finding.
        return nullptr;
      }
    }
    return handle;
  }
  // Returns a node to fill in any case, so the callers need no test for null. If the open group
  // refuses the node, a second one of the same type is made and kept in holding_, outside the
  // document; the caller's operands are then read from the bytes as usual, and last_ stays null.
  template <class Node>
  Node* Add(TKelVRMLFile& file) {
    auto node = std::make_unique<Node>();
    Node* handle = node.get();
    last_ = Place(file, std::move(node));
    return last_ != nullptr ? handle : (holding_.push_back(std::make_unique<Node>()),
                                        static_cast<Node*>(holding_.back().get()));
  }
  void Open(TKelVRMLFile&, TKelVrmlMFNode* group) {
    // True just for a group that was really placed. For a refused one last_ is null while group
    // points to the stand-alone node in holding_, and opening that would build a branch the
    // document does not contain.
    if (last_ == group) open_.push_back(group);
  }
  TKelVrmlSFNode* Raw(TKelVRMLFile& file, const std::string& text) {
    auto node = std::make_unique<TKelVrmlSFNode>();
    // An empty text leaves the node as it was constructed, with neither raw text nor type, which
    // is one more case for the writers.
    if (!text.empty()) node->SetRawText(text);
    return Place(file, std::move(node));
  }

  void Shape(TKelVRMLFile& file) {
    auto* shape = Add<TVrmlShape>(file);
    if (data_.ConsumeBool()) shape->GetAppearance()->GetMaterial()->Transparency = Number();
    if (data_.ConsumeBool()) shape->GetAppearance()->GetTexture()->Url = Text();
    TKelVRMLGeometry* geometry = shape->GetGeometry();
    geometry->SetKind(static_cast<TVrmlGeometryKind>(data_.ConsumeIntegralInRange(0, 9)));
    geometry->Radius = Number();
    // The count is read once, for up to 4 rounds. Fields are filled whatever the kind, so a sphere
    // may carry points. An index is any 32-bit number, often negative or far beyond the points,
    // and the heights need not fit the dimensions read below: 4 heights can meet a 2 x 3 grid that
    // wants 6.
    for (int i = data_.ConsumeIntegralInRange(0, 4); i > 0; --i) {
      geometry->GetCoord()->GetPoint()->Add(Number(), Number(), Number());
      geometry->GetColor()->GetColor()->Add(Number(), Number(), Number());
      geometry->GetCoordIndex()->Add(data_.ConsumeIntegral<std::int32_t>());
      geometry->GetHeight()->Add(Number());
    }
    geometry->XDimension = data_.ConsumeIntegralInRange(0, 3);
    geometry->ZDimension = data_.ConsumeIntegralInRange(0, 3);
    if (data_.ConsumeBool()) {
      auto normal = std::make_unique<TKelVrmlSFNode>();
      normal->SetRawText("USE " + Name());
      geometry->Normal = std::move(normal);
    }
    if (data_.ConsumeBool()) geometry->GetTextFields()->GetString()->Add(Text());
  }

  std::string Name() {
    // Drawing half of the names from a small table makes it likely that a USE meets a DEF of the
    // same name; random bytes alone would seldom match.
    if (data_.ConsumeBool()) return kNames[data_.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)];
    return data_.ConsumeRandomLengthString(6);
  }
  std::string Text() { return data_.ConsumeRandomLengthString(12); }

  // Ordinary numbers mostly, and the ones at the edges of float and double.
  double Number() {
    // The large values surround FLT_MAX, about 3.40282347e38: 3.4e38 fits a float, 3.41e38 and
    // 1e39 do not, and 3.4028235e38 is slightly above it as a double yet rounds to it. At the
    // small end 1e-45 rounds to the smallest float above zero, while the smallest double becomes
    // 0.
    static const double kEdges[] = {0.0,
                                    -0.0,
                                    0.5,
                                    1e39,
                                    -1e39,
                                    3.4e38,
                                    3.41e38,
                                    3.4028235e38,
                                    static_cast<double>(FLT_MAX),
                                    DBL_MAX,
                                    -DBL_MAX,
                                    DBL_MIN,
                                    1e-45,
                                    std::numeric_limits<double>::denorm_min(),
                                    std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN()};
    // Of the four values, 2 and 3 both reach the default, which gives eighths from -125 to 125; 3
    // / 8.0 is 0.375, exact in binary. Case 1 draws from the whole finite range of double.
    switch (data_.ConsumeIntegralInRange(0, 3)) {
      case 0: return kEdges[data_.ConsumeIntegralInRange<std::size_t>(0, std::size(kEdges) - 1)];
      case 1: return data_.ConsumeFloatingPoint<double>();
      default: return data_.ConsumeIntegralInRange(-1000, 1000) / 8.0;
    }
  }

  FuzzedDataProvider& data_;
  // The path of open groups, outermost first. The pointers do not own anything; the document holds
  // the groups.
  std::vector<TKelVrmlMFNode*> open_;
  TKelVrmlSFNode* last_ = nullptr;
  std::vector<std::unique_ptr<TKelVrmlSFNode>> holding_;  // nodes a group refused
};

class PieceSink : public TVrmlSink {
 public:
  void Write(const char* data, std::size_t size) override {
    // Checks that the library keeps to its own limit for the size of one piece. The pieces joined
    // in text must equal what GetText() returns.
    if (size > kMaxPiece) Fail("a piece of " + std::to_string(size) + " bytes");
    text.append(data, size);
  }
  std::string text;
};

// The message of what the call threw, or nullopt.
template <class Call>
std::optional<std::string> Refusal(Call call) {
  // Catches the library's exceptions alone; any other type leaves the target and counts as a
  // crash. No message and an empty message stay different results, which the comparisons in the
  // target rely on.
  try {
    call();
  } catch (const EKelVrmlException& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

std::string Gunzip(const std::string& compressed) {
  z_stream z{};
  // 15 is zlib's largest window, and adding 16 makes it accept a gzip wrapper and nothing else, so
  // a bare zlib stream would fail.
  if (inflateInit2(&z, 15 + 16) != Z_OK) Fail("inflateInit2");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  std::string plain;
  char buffer[65536];
  int result;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    // A stream cut short makes no progress and returns Z_BUF_ERROR, which ends up here, so the
    // loop cannot spin on it.
    if (result != Z_OK && result != Z_STREAM_END) Fail("inflate: " + std::to_string(result));
    // Appends what this round produced, the buffer size less the room left. A text of 70000 bytes
    // may come as 65536 and then 4464.
    plain.append(buffer, sizeof buffer - z.avail_out);
  } while (result != Z_STREAM_END);
  if (z.avail_in != 0) Fail("bytes after the gzip stream");
  inflateEnd(&z);
  return plain;
}

void CheckLines(const std::string& text, const TVrmlWriteOptions& options) {
  const char* header = options.Encoding == TVrmlEncoding::Vrml2        ? "#VRML V2.0 utf8"
                       : options.Encoding == TVrmlEncoding::X3dClassic ? "#X3D V3.3 utf8"
                                                                       : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  if (!text.starts_with(header)) Fail("no header line");
  // Reading at the header's length is allowed even if the text ends there: std::string then gives
  // '\0', which the next line reports. A blank or tab passes, as more may follow the header on its
  // line.
  const char after = text[std::strlen(header)];
  if (after != '\r' && after != ' ' && after != '\t') Fail("the header line runs on: " + text.substr(0, 40));
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The two tests look from either side of the pair, so a lone CR, a lone LF and "\r\r\n" all
    // fail, wherever they stand.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) Fail("a line feed without its CR");
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) Fail("a CR without its line feed");
  }
  if (!text.ends_with("\r\n")) Fail("the last line has no CR LF");
}

// USE='n' refers to an earlier element with DEF='n' that does not hold it.
void CheckUses(xmlNode* node, std::unordered_map<std::string, xmlNode*>& defs) {
  for (xmlNode* element = node; element != nullptr; element = element->next) {
    if (element->type != XML_ELEMENT_NODE) continue;
    // USE is looked up before this element's own DEF is entered, so an element cannot satisfy its
    // own reference.
    if (xmlChar* use = xmlGetProp(element, BAD_CAST "USE")) {
      const auto def = defs.find(reinterpret_cast<const char*>(use));
      xmlFree(use);
      if (def == defs.end()) Fail("USE of a name not defined before");
      // An ancestor's DEF is already in the map when its children are visited, so finding the name
      // is not enough. In <Group DEF='a'><Group USE='a'/></Group> the lookup succeeds, and the
      // walk up the parents finds the cycle.
      for (xmlNode* up = element->parent; up != nullptr; up = up->parent)
        if (up == def->second) Fail("USE inside the node it names");
    }
    if (xmlChar* def = xmlGetProp(element, BAD_CAST "DEF")) {
      // A repeated name replaces the earlier entry, so a USE is measured against the nearest DEF
      // before it in document order. The children are visited after this, with the same map.
      defs[reinterpret_cast<const char*>(def)] = element;
      xmlFree(def);
    }
    CheckUses(element->children, defs);
  }
}

void CheckXml(const std::string& text) {
  // NONET keeps the parser from fetching anything a document names, and HUGE lifts libxml2's
  // built-in limits, so that a deep or large document is not mistaken for a malformed one.
  xmlDoc* document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "fuzz.x3d", nullptr,
                                   XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  if (document == nullptr) Fail("X3D XML that is not well-formed:\n" + text);
  std::unordered_map<std::string, xmlNode*> defs;
  CheckUses(xmlDocGetRootElement(document), defs);
  xmlFreeDoc(document);
}

// A folder of the run's own, removed when the run ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvrml-fuzz-XXXXXX").string();
    // mkdtemp() writes the real name over the X's in place, so pattern holds the folder's path
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) Fail("no scratch folder");
    path_ = pattern + "/";
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

const std::string& SaveFolder() {
  // Made on the first call and shared by all inputs of the process, so an input does not pay for a
  // folder of its own.
  static const ScratchFolder folder;
  return folder.Path();
}

// A file that cannot be opened gives an empty string, which equals neither "old" nor a text with
// its header line, so a missing file shows up in the comparisons.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  xmlInitParser();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  FuzzedDataProvider data(bytes, size);
  // The slower sinks for some inputs only: each gzip stream and each file
  // costs far more than a small document.
  const std::uint8_t slower = data.ConsumeIntegral<std::uint8_t>();
  // gzip runs when the low five bits are 0, for 8 of 256 values; the file save when the high half
  // is 1, for 0x10 to 0x1f, 16 of 256. Those values have bit 0x10 set, so no input does both.
  const bool gzip = (slower & 0x1f) == 0, save = (slower & 0xf0) == 0x10;
  Builder builder(data);
  // The options are read first because Build() can use up the bytes; read afterwards, they would
  // mostly be the lowest value of each range.
  TVrmlWriteOptions options = builder.Options();
  TKelVRMLFile file;
  builder.Build(file);

  // The answer every other way of writing is held to: null for a document that passes, otherwise
  // the message each of them has to give too.
  const std::optional<std::string> checked = Refusal([&] { file.Check(options); });
  std::string text;
  const std::optional<std::string> asText = Refusal([&] { text = file.GetText(options); });
  if (checked != asText) Fail("the check says '" + checked.value_or("yes") + "', the text '" + asText.value_or("yes") + "'");
  PieceSink sink;
  if (Refusal([&] { file.Save(sink, options); }) != checked) Fail("the sink disagrees");
  PieceSink zipped;
  if (gzip) {
    options.Gzip = true;
    if (Refusal([&] { file.Save(zipped, options); }) != checked) Fail("gzip disagrees");
    // Switched off again, since the file save and the comparisons below expect plain text.
    options.Gzip = false;
  }
  const std::string path = SaveFolder() + "scene";
  if (save) {
    {
      // Known contents, closed by the inner block before the save starts, so that a refused save
      // can be seen to leave the old file as it was.
      std::ofstream old(path, std::ios::binary | std::ios::trunc);
      old << "old";
    }
    // As SaveToFile saves, without waiting for the disk.
    const std::optional<std::string> saved =
        Refusal([&] { detail::SaveFileWithoutSync(path, [&](TVrmlSink& out) { file.Save(out, options); }); });
    if (saved != checked) Fail("the file save disagrees: " + saved.value_or("saved"));
  }

  if (checked) {
    if (!sink.text.empty() || !zipped.text.empty()) Fail("a refused document handed something on");
    if (save && ReadFile(path) != "old") Fail("a refused save changed the file");
  } else {
    // GetText() is the reference for the sink, the file and the unzipped stream, so the line and
    // XML checks need to run on this one text only.
    if (sink.text != text) Fail("the sink got another text");
    if (save && ReadFile(path) != text) Fail("the file holds another text");
    if (gzip && Gunzip(zipped.text) != text) Fail("gzip did not give the text back");
    CheckLines(text, options);
    if (options.Encoding == TVrmlEncoding::X3dXml) CheckXml(text);
  }
  // Single nodes' texts are not checked, but never crash.
  for (int i = 0; i < file.NodeCount(); ++i) static_cast<void>(Refusal([&] { file.GetNode(i)->GetText(options); }));
  return 0;
}
