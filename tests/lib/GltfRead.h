/*
 * Turns glTF bytes into a Json tree plus the raw bytes of the binary buffer, and decodes accessors
 * from the two into plain vectors. File::Read picks the container by its first four bytes, runs
 * JsonParser over the JSON text and fills bin from the BIN chunk or the base64 URI. The lookups
 * then go by index from primitive to accessor to buffer view to bin. Those that return Json hand
 * out references into the File's own tree, so the File must outlive them.
 */
#pragma once
// A reader of the glTF files the tests write: the JSON as a small tree, the
// binary buffer, and accessors' data, from a GLB or a .gltf with a data URI.
// Just enough glTF to check what the writer put where; malformed input
// throws std::runtime_error.

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace gltf_read {

// kind says which other field holds the value. The rest keep their defaults, so reading text from
// a number gives an empty string, not an error.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<Json> items;
  std::map<std::string, Json> members;

  bool Has(const std::string& name) const { return kind == Object && members.count(name) != 0; }
  // Throws on a missing member, so a wrong path fails with the name that was sought. Use Has first
  // for optional members.
  const Json& operator[](const std::string& name) const {
    const auto found = members.find(name);
    if (kind != Object || found == members.end()) throw std::runtime_error("no member " + name);
    return found->second;
  }
  const Json& operator[](std::size_t i) const {
    if (kind != Array || i >= items.size()) throw std::runtime_error("no item " + std::to_string(i));
    return items[i];
  }
  // Scalars give 0, since their members map is empty.
  std::size_t Size() const { return kind == Array ? items.size() : members.size(); }
  int Int() const { return static_cast<int>(number); }
};

// Recursive descent over one cursor, at_, which only moves forward, so a parser serves for a
// single Parse. The text is a view and must outlive the parser.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}
  Json Parse() {
    Json value = Value();
    Blanks();
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(at_));
  }
  void Blanks() {
    while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr) ++at_;
  }
  // Skips blanks and peeks: the caller must step over the character itself.
  char Next() {
    Blanks();
    if (at_ >= text_.size()) Fail("end of text");
    return text_[at_];
  }
  void Expect(char c) {
    if (Next() != c) Fail(std::string("expected ") + c);
    ++at_;
  }
  Json Value() {
    Json value;
    const char c = Next();
    if (c == '{') {
      value.kind = Json::Object;
      ++at_;
      if (Next() == '}') return ++at_, value;
      for (;;) {
        const std::string name = StringText();
        Expect(':');
        // A repeated name keeps its last value.
        value.members[name] = Value();
        if (Next() == ',') ++at_;
        else return Expect('}'), value;
      }
    }
    if (c == '[') {
      value.kind = Json::Array;
      ++at_;
      if (Next() == ']') return ++at_, value;
      for (;;) {
        value.items.push_back(Value());
        if (Next() == ',') ++at_;
        else return Expect(']'), value;
      }
    }
    if (c == '"') {
      value.kind = Json::String;
      value.text = StringText();
      return value;
    }
    // Words match by prefix only; whatever follows is left for the caller to accept or refuse.
    for (const auto& [word, kind, truth] : {std::tuple{"true", Json::Bool, true}, std::tuple{"false", Json::Bool, false},
                                            std::tuple{"null", Json::Null, false}}) {
      if (text_.substr(at_).starts_with(word)) {
        at_ += std::strlen(word);
        value.kind = kind;
        value.boolean = truth;
        return value;
      }
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && std::strchr("+-0123456789.eE", text_[at_]) != nullptr) ++at_;
    if (start == at_) Fail("no value");
    value.kind = Json::Number;
    value.number = std::stod(std::string(text_.substr(start, at_ - start)));
    return value;
  }
  // Copies bytes other than escapes unchanged, so UTF-8 passes through. Escapes are consumed
  // inside the loop, which keeps an escaped quote from ending the string.
  std::string StringText() {
    Expect('"');
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      if (text_[at_] != '\\') {
        out += text_[at_++];
        continue;
      }
      const char e = text_[++at_];
      ++at_;
      if (e == 'u') {
        const unsigned code = static_cast<unsigned>(std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16));
        at_ += 4;
        // Beyond ASCII each escape becomes one "?", so a surrogate pair gives two.
        if (code < 0x80) out += static_cast<char>(code);
        else out += "?";
      } else {
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
      }
    }
    Expect('"');
    return out;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

// Reads little-endian whatever the host's byte order: bytes 78 56 34 12 give 0x12345678. The
// caller must make sure that four bytes are there.
inline std::uint32_t U32At(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

inline std::string Base64Decode(std::string_view text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    // strchr also finds the terminator, so a NUL character needs its own test.
    if (c == '=' || at == nullptr || c == '\0') break;
    // Old high bits are never cleared; they shift out and the mask below ignores them. For "TW",
    // 19 << 6 | 22 is 1238 with 12 bits, and 1238 >> 4 gives 77, the letter M.
    value = value << 6 | static_cast<unsigned>(at - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(value >> bits & 0xFF);
    }
  }
  return out;
}

struct File {
  Json json;
  std::string bin;

  // A GLB (checked: header, lengths, chunk types) or a .gltf.
  static File Read(std::string_view bytes) {
    File file;
    if (bytes.starts_with("glTF")) {
      // 20 bytes are the 12-byte file header and the first chunk's 8-byte header. The size test
      // comes first so that the reads after it stay in range.
      if (bytes.size() < 20 || U32At(bytes, 4) != 2 || U32At(bytes, 8) != bytes.size())
        throw std::runtime_error("GLB header");
      const std::uint32_t jsonLength = U32At(bytes, 12);
      if (U32At(bytes, 16) != 0x4E4F534A || jsonLength % 4 != 0) throw std::runtime_error("GLB JSON chunk");
      file.json = JsonParser(bytes.substr(20, jsonLength)).Parse();
      const std::size_t bin = 20 + jsonLength;
      // The BIN chunk is optional; without it bin stays empty.
      if (bin < bytes.size()) {
        const std::uint32_t binLength = U32At(bytes, bin);
        // The chunk must end exactly where the file does, so nothing may follow it.
        if (U32At(bytes, bin + 4) != 0x004E4942 || binLength % 4 != 0 || bin + 8 + binLength != bytes.size())
          throw std::runtime_error("GLB BIN chunk");
        file.bin = std::string(bytes.substr(bin + 8, binLength));
      }
      return file;
    }
    file.json = JsonParser(bytes).Parse();
    if (file.json.Has("buffers")) {
      // Only the first buffer is read.
      const std::string& uri = file.json["buffers"][0]["uri"].text;
      const std::string prefix = "data:application/octet-stream;base64,";
      if (!uri.starts_with(prefix)) throw std::runtime_error("buffer uri");
      file.bin = Base64Decode(std::string_view(uri).substr(prefix.size()));
    }
    return file;
  }

  const Json& Accessor(int index) const { return json["accessors"][static_cast<std::size_t>(index)]; }

  // An accessor's components, as doubles.
  std::vector<double> Values(int index) const {
    const Json& accessor = Accessor(index);
    const Json& view = json["bufferViews"][static_cast<std::size_t>(accessor["bufferView"].Int())];
    // glTF lets byteOffset be left out, meaning 0.
    const std::size_t offset = view.Has("byteOffset") ? static_cast<std::size_t>(view["byteOffset"].number) : 0;
    const std::string& type = accessor["type"].text;
    const std::size_t width = type == "SCALAR" ? 1 : type == "VEC2" ? 2 : type == "VEC3" ? 3 : 4;
    // Counts components, not elements: a VEC3 accessor with count 5 gives 15 values, packed
    // without gaps from the view's offset.
    const std::size_t count = static_cast<std::size_t>(accessor["count"].number) * width;
    const int component = accessor["componentType"].Int();
    const std::size_t size = component == 5126 || component == 5125 ? 4 : component == 5123 ? 2 : 1;
    // Checked once for the whole range, which keeps the byte reads in the loop inside bin.
    if (offset + count * size > bin.size()) throw std::runtime_error("accessor past the buffer");
    std::vector<double> values;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = offset + i * size;
      if (component == 5126) {
        float f;
        const std::uint32_t word = U32At(bin, at);
        // Copies the bit pattern; a cast would convert the integer's value. Widening to double is
        // exact, so tests may compare with a float constant.
        std::memcpy(&f, &word, 4);
        values.push_back(f);
      } else if (component == 5125) {
        values.push_back(U32At(bin, at));
      } else if (component == 5123) {
        values.push_back(static_cast<unsigned char>(bin[at]) | static_cast<unsigned char>(bin[at + 1]) << 8);
      } else {
        values.push_back(static_cast<unsigned char>(bin[at]));
      }
    }
    return values;
  }

  // The primitive's attribute, or nothing when it has none.
  std::vector<double> Attribute(const Json& primitive, const std::string& name) const {
    if (!primitive["attributes"].Has(name)) return {};
    return Values(primitive["attributes"][name].Int());
  }
  std::vector<std::uint32_t> Indices(const Json& primitive) const {
    std::vector<std::uint32_t> out;
    // A double holds every 32-bit integer exactly, so the way through Values loses nothing.
    for (double v : Values(primitive["indices"].Int())) out.push_back(static_cast<std::uint32_t>(v));
    return out;
  }
  const Json& Primitive(std::size_t mesh, std::size_t primitive = 0) const {
    return json["meshes"][mesh]["primitives"][primitive];
  }
  // Throws when the primitive names no material.
  const Json& Material(const Json& primitive) const {
    return json["materials"][static_cast<std::size_t>(primitive["material"].Int())];
  }
};

}  // namespace gltf_read
