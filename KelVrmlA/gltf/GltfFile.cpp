/*
 * Turns a gathered document into the bytes of a GLB or a .gltf. Layout first gives every vertex
 * array, index array and image a place in one buffer, from the sizes alone. The JSON is then built
 * from the document and that layout, so its offsets and accessor numbers are settled before any
 * data is streamed. WriteBuffer later walks the same layout and must emit exactly the bytes it
 * promised. The GLB path also needs the finished JSON's length for its header; the .gltf path puts
 * the buffer inside the JSON as base64.
 */
#include "gltf/GltfFile.h"

#include <string>
#include <string_view>
#include <vector>

#include "KelVrmlA/VrmlErrors.h"
#include "gltf/ByteOut.h"
#include "gltf/JsonText.h"

namespace KelVrmlA::gltf {

namespace {

// glTF's numbers for an accessor's component type, then for a buffer view's target.
constexpr int kFloat = 5126;
constexpr int kUnsignedShort = 5123;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;

// Rounds up to a multiple of four: 42 becomes 44, and 44 stays 44. Float32 and 32-bit index data
// must start on such a boundary, and GLB chunks must have such a length.
std::size_t Padded(std::size_t size) { return (size + 3) & ~std::size_t{3}; }

// What the primitive's data is, in the order the buffer holds it.
enum class Part { Positions, Normals, Colors, TexCoords, Indices };

// A stretch of the buffer. The length leaves out the padding that may follow, so 6 bytes of
// indices have length 6 although the next view starts 8 bytes on.
struct View {
  std::size_t offset;
  std::size_t length;
  int target;  // 0 for an image
};

// How a view's bytes are to be read. Here an accessor covers its whole view from the first byte,
// so no offset of its own is needed.
struct Accessor {
  int view;
  int componentType;
  std::size_t count;
  const char* type;
  const PrimitiveSource* bounds;  // positions: min and max from here
};

// Where every piece of data goes in the buffer, and the accessors that read
// it: each primitive's attributes and indices, then the images.
class Layout {
 public:
  // The layout keeps pointers to the document's sources, so the document must outlive it and its
  // sources must stay in place. Example: a triangle with 3 positions and 3 short indices takes
  // bytes 0 to 35 and 36 to 41; an image after it starts at 44.
  explicit Layout(const Document& document) {
    for (const auto& source : document.Sources) {
      SourceParts parts;
      const PrimitiveSource& s = *source;
      parts.position = Add(Part::Positions, s, kFloat, "VEC3", 12);
      if (s.HasNormals) parts.normal = Add(Part::Normals, s, kFloat, "VEC3", 12);
      if (s.HasColors) parts.color = Add(Part::Colors, s, kFloat, "VEC3", 12);
      if (s.HasTexCoords) parts.texCoord = Add(Part::TexCoords, s, kFloat, "VEC2", 8);
      // Indices are as narrow as the vertex count allows, which halves their size for smaller
      // primitives. WriteBuffer asks WideIndices again, so the width declared here and the width
      // written agree.
      if (s.IndexCount > 0) {
        const bool wide = WideIndices(s);
        parts.indices = Add(Part::Indices, s, wide ? kUnsignedInt : kUnsignedShort, "SCALAR", wide ? 4 : 2);
      }
      // One entry per source, in the order of Document::Sources, so that a primitive's Source
      // indexes both.
      sourceParts.push_back(parts);
    }
    // Images come after all the primitives' pieces; WriteBuffer counts through the views in that
    // order. They get no accessor, as glTF refers to an image's view directly.
    for (const Image& image : document.Images) {
      imageViews.push_back(static_cast<int>(views.size()));
      views.push_back(View{end, image.Bytes.size(), 0});
      end = Padded(end + image.Bytes.size());
    }
    // Ends with the last view's data, not with `end`, which is already padded: 42 rather than 44
    // for the triangle alone.
    if (!views.empty()) byteLength = views.back().offset + views.back().length;
  }

  // With 65535 vertices the highest index is 65534, which still fits 16 bits. One vertex more
  // would need index 65535, which glTF reserves as the primitive restart value.
  static bool WideIndices(const PrimitiveSource& source) { return source.VertexCount > 65535; }

  // Accessor indices for one source; -1 where the source lacks that attribute or draws without
  // indices.
  struct SourceParts {
    int position = -1, normal = -1, color = -1, texCoord = -1, indices = -1;
  };
  struct Piece {
    const PrimitiveSource* source;
    Part part;
  };

  // The primitives' views come first, one for each entry of `pieces` and at the same index, then
  // the images' views.
  std::vector<View> views;
  std::vector<Accessor> accessors;
  std::vector<SourceParts> sourceParts;
  std::vector<Piece> pieces;  // the primitives' views, in buffer order
  std::vector<int> imageViews;
  std::size_t byteLength = 0;

 private:
  // Reserves room for one array and returns its accessor's index. Both the view and the accessor
  // are appended, so the accessor names the view just added. 100 normals take 100 * 12 = 1200
  // bytes.
  int Add(Part part, const PrimitiveSource& source, int componentType, const char* type, std::size_t itemSize) {
    const std::size_t count = part == Part::Indices ? source.IndexCount : source.VertexCount;
    const std::size_t length = count * itemSize;
    const int target = part == Part::Indices ? kElementArrayBuffer : kArrayBuffer;
    views.push_back(View{end, length, target});
    pieces.push_back(Piece{&source, part});
    end = Padded(end + length);
    accessors.push_back(Accessor{static_cast<int>(views.size()) - 1, componentType, count, type,
                                 part == Part::Positions ? &source : nullptr});
    return static_cast<int>(accessors.size()) - 1;
  }

  // Where the next view starts; stays a multiple of four, since it begins at 0 and is padded after
  // each addition.
  std::size_t end = 0;
};

// Writes what the node has and leaves the rest to glTF's defaults. Mesh and Camera are tested
// against 0 because 0 is a valid index and -1 means none. Extras goes in unescaped, so it must
// already be valid JSON.
void AppendNode(JsonText& json, const Node& node) {
  json.BeginObject();
  if (!node.Name.empty()) json.Member("name", node.Name);
  if (node.Translation) json.Numbers("translation", *node.Translation);
  if (node.Rotation) json.Numbers("rotation", *node.Rotation);
  if (node.Scale) json.Numbers("scale", *node.Scale);
  if (!node.Children.empty()) {
    json.Key("children").BeginArray();
    for (int child : node.Children) json.Integer(child);
    json.EndArray();
  }
  if (node.Mesh >= 0) json.IntegerMember("mesh", node.Mesh);
  if (node.Camera >= 0) json.IntegerMember("camera", node.Camera);
  if (!node.Extras.empty()) json.Key("extras").Raw(node.Extras);
  json.EndObject();
}

void AppendMaterial(JsonText& json, const Material& material) {
  json.BeginObject();
  if (!material.Name.empty()) json.Member("name", material.Name);
  json.Key("pbrMetallicRoughness").BeginObject();
  json.Numbers("baseColorFactor", material.BaseColor);
  if (material.Texture >= 0) json.Key("baseColorTexture").BeginObject().IntegerMember("index", material.Texture).EndObject();
  // Written even though it is zero: glTF takes a missing metallicFactor as 1, which would make the
  // surface metal.
  json.Member("metallicFactor", 0.0);
  json.Member("roughnessFactor", material.Roughness);
  json.EndObject();
  if (material.Emissive != std::array<double, 3>{0, 0, 0}) json.Numbers("emissiveFactor", material.Emissive);
  if (material.Blend) json.Member("alphaMode", "BLEND");
  if (material.DoubleSided) json.Key("doubleSided").Bool(true);
  // The empty object is the whole extension; its presence is what marks the material unlit. glTF
  // also wants the name in extensionsUsed, which JsonUpToBuffer adds if Document::UsesUnlit is
  // set.
  if (material.Unlit) json.Key("extensions").BeginObject().Key("KHR_materials_unlit").BeginObject().EndObject().EndObject();
  json.EndObject();
}

// Every primitive's Source must be a valid index, as it is used unchecked. Primitives that name
// the same source share its accessors, so the data is held once.
void AppendMeshes(JsonText& json, const Document& document, const Layout& layout) {
  json.Key("meshes").BeginArray();
  for (const Mesh& mesh : document.Meshes) {
    json.BeginObject();
    if (!mesh.Name.empty()) json.Member("name", mesh.Name);
    json.Key("primitives").BeginArray();
    for (const Primitive& primitive : mesh.Primitives) {
      const Layout::SourceParts& parts = layout.sourceParts[static_cast<std::size_t>(primitive.Source)];
      json.BeginObject().Key("attributes").BeginObject();
      json.IntegerMember("POSITION", parts.position);
      if (parts.normal >= 0) json.IntegerMember("NORMAL", parts.normal);
      if (parts.color >= 0) json.IntegerMember("COLOR_0", parts.color);
      if (parts.texCoord >= 0) json.IntegerMember("TEXCOORD_0", parts.texCoord);
      json.EndObject();
      if (parts.indices >= 0) json.IntegerMember("indices", parts.indices);
      if (primitive.Material >= 0) json.IntegerMember("material", primitive.Material);
      json.IntegerMember("mode", static_cast<int>(document.Sources[static_cast<std::size_t>(primitive.Source)]->Mode));
      json.EndObject();
    }
    json.EndArray().EndObject();
  }
  json.EndArray();
}

// Writes the accessors and the buffer views they point to. glTF requires min and max on positions,
// so only those accessors carry bounds.
void AppendAccessors(JsonText& json, const Layout& layout) {
  json.Key("accessors").BeginArray();
  for (const Accessor& accessor : layout.accessors) {
    json.BeginObject();
    json.IntegerMember("bufferView", accessor.view);
    json.IntegerMember("componentType", accessor.componentType);
    json.IntegerMember("count", static_cast<std::int64_t>(accessor.count));
    json.Member("type", accessor.type);
    if (accessor.bounds != nullptr) {
      // The exact doubles of the float32 values, as the data holds them.
      json.Numbers("min", accessor.bounds->Min);
      json.Numbers("max", accessor.bounds->Max);
    }
    json.EndObject();
  }
  json.EndArray();
  json.Key("bufferViews").BeginArray();
  for (const View& view : layout.views) {
    json.BeginObject().IntegerMember("buffer", 0);
    // Left out at 0, which is glTF's default.
    if (view.offset > 0) json.IntegerMember("byteOffset", static_cast<std::int64_t>(view.offset));
    json.IntegerMember("byteLength", static_cast<std::int64_t>(view.length));
    if (view.target != 0) json.IntegerMember("target", view.target);
    json.EndObject();
  }
  json.EndArray();
}

// Everything but the buffer, which the caller closes: the text ends open
// inside the buffer's object, after its byteLength.
std::string JsonUpToBuffer(const Document& document, const Layout& layout) {
  std::string text;
  JsonText json(text);
  json.BeginObject();
  json.Key("asset").BeginObject().Member("version", "2.0").Member("generator", "KelVrmlA").EndObject();
  if (document.UsesUnlit) json.Key("extensionsUsed").BeginArray().String("KHR_materials_unlit").EndArray();
  json.IntegerMember("scene", 0);
  json.Key("scenes").BeginArray().BeginObject();
  json.Key("nodes").BeginArray();
  for (int node : document.SceneNodes) json.Integer(node);
  json.EndArray();
  if (!document.SceneExtras.empty()) json.Key("extras").Raw(document.SceneExtras);
  json.EndObject().EndArray();
  // glTF does not allow empty top-level arrays, so the lists below are left out when they have no
  // items.
  if (!document.Nodes.empty()) {
    json.Key("nodes").BeginArray();
    for (const Node& node : document.Nodes) AppendNode(json, node);
    json.EndArray();
  }
  if (!document.Meshes.empty()) AppendMeshes(json, document, layout);
  if (!document.Materials.empty()) {
    json.Key("materials").BeginArray();
    for (const Material& material : document.Materials) AppendMaterial(json, material);
    json.EndArray();
  }
  if (!document.Textures.empty()) {
    json.Key("textures").BeginArray();
    for (const Texture& texture : document.Textures)
      json.BeginObject().IntegerMember("sampler", texture.Sampler).IntegerMember("source", texture.Image).EndObject();
    json.EndArray();
    json.Key("samplers").BeginArray();
    for (const Sampler& sampler : document.Samplers)
      json.BeginObject().IntegerMember("wrapS", sampler.WrapS).IntegerMember("wrapT", sampler.WrapT).EndObject();
    json.EndArray();
    json.Key("images").BeginArray();
    for (std::size_t i = 0; i < document.Images.size(); ++i) {
      json.BeginObject();
      if (!document.Images[i].Name.empty()) json.Member("name", document.Images[i].Name);
      json.IntegerMember("bufferView", layout.imageViews[i]).Member("mimeType", document.Images[i].MimeType);
      json.EndObject();
    }
    json.EndArray();
  }
  if (!document.Cameras.empty()) {
    json.Key("cameras").BeginArray();
    for (const Camera& camera : document.Cameras) {
      json.BeginObject();
      if (!camera.Name.empty()) json.Member("name", camera.Name);
      json.Member("type", "perspective");
      json.Key("perspective").BeginObject().Member("yfov", camera.YFov).Member("zfar", camera.ZFar);
      json.Member("znear", camera.ZNear).EndObject();
      json.EndObject();
    }
    json.EndArray();
  }
  // Without data there is no buffer to describe, and the text ends open in the root object alone.
  // JsonEnd tests the same length to choose the matching brackets.
  if (layout.byteLength > 0) {
    AppendAccessors(json, layout);
    json.Key("buffers").BeginArray().BeginObject();
    json.IntegerMember("byteLength", static_cast<std::int64_t>(layout.byteLength));
  }
  return text;
}

// The end of the text JsonUpToBuffer began.
std::string_view JsonEnd(const Layout& layout) { return layout.byteLength > 0 ? "}]}" : "}"; }

// The buffer's bytes, each view at its offset; no padding after the last.
void WriteBuffer(const Document& document, const Layout& layout, ByteOut& out) {
  std::size_t written = 0;
  std::size_t view = 0;
  // Fills the gap between the end of the last view and the start of the next, then counts the next
  // as written. With the triangle, an image at 44 after indices ending at 42 gets 2 zeros first.
  // The data that follows must have exactly the view's length, or all later offsets are wrong.
  const auto moveTo = [&](std::size_t next) {
    out.Zeros(layout.views[next].offset - written);
    written = layout.views[next].offset + layout.views[next].length;
  };
  for (const Layout::Piece& piece : layout.pieces) {
    moveTo(view++);
    const PrimitiveSource& source = *piece.source;
    FloatOut floats(out);
    switch (piece.part) {
      case Part::Positions: source.WritePositions(floats); break;
      case Part::Normals: source.WriteNormals(floats); break;
      case Part::Colors: source.WriteColors(floats); break;
      case Part::TexCoords: source.WriteTexCoords(floats); break;
      case Part::Indices: {
        IndexOut indices(out, Layout::WideIndices(source));
        source.WriteIndices(indices);
        break;
      }
    }
  }
  for (const Image& image : document.Images) {
    moveTo(view++);
    out.Bytes(image.Bytes.data(), image.Bytes.size());
  }
}

// The 8 bytes before a GLB chunk's data. The length excludes these 8 but includes the chunk's
// padding. The narrowing loses nothing, since FrameOf has refused larger totals.
void Chunk(ByteOut& out, std::size_t length, std::uint32_t type) {
  out.U32(static_cast<std::uint32_t>(length));
  out.U32(type);
}

}  // namespace

namespace {

struct GlbFrame {
  std::string json;  // padded
  std::size_t binLength;
  std::size_t total;
};

// Works out the sizes the GLB header states before its data. JSON of 401 bytes is padded with
// spaces to 404; with 42 bytes of data, padded to 44, the total is 12 + 8 + 404 + 8 + 44 = 476.
// Without data the BIN chunk and its header are both dropped.
GlbFrame FrameOf(const Document& document, const Layout& layout) {
  GlbFrame frame;
  frame.json = JsonUpToBuffer(document, layout);
  frame.json += JsonEnd(layout);
  frame.json.append(Padded(frame.json.size()) - frame.json.size(), ' ');
  frame.binLength = Padded(layout.byteLength);
  frame.total = 12 + 8 + frame.json.size() + (frame.binLength > 0 ? 8 + frame.binLength : 0);
  if (frame.total > 0xFFFFFFFFu)
    throw EKelVrmlError("Cannot write the scene as glTF binary: " + std::to_string(frame.total) +
                        " bytes, more than the 4 GiB a GLB can hold; write it as .gltf");
  return frame;
}

}  // namespace

// Builds the layout and the JSON just for FrameOf's throw, and drops them; no vertex data is
// streamed.
void CheckGlbSize(const Document& document) { FrameOf(document, Layout(document)); }

void WriteGlb(const Document& document, TVrmlSink& sink) {
  const Layout layout(document);
  const GlbFrame frame = FrameOf(document, layout);
  const std::string& json = frame.json;
  const std::size_t binLength = frame.binLength;
  const std::size_t total = frame.total;

  ByteOut out(sink);
  // The 12-byte header: magic, container version, and the length of the whole file with this
  // header included.
  out.U32(0x46546C67);  // "glTF"
  out.U32(2);
  out.U32(static_cast<std::uint32_t>(total));
  Chunk(out, json.size(), 0x4E4F534A);  // "JSON"
  out.Bytes(json.data(), json.size());
  if (binLength > 0) {
    Chunk(out, binLength, 0x004E4942);  // "BIN"
    WriteBuffer(document, layout, out);
    // The chunk's length counts its padding, but WriteBuffer stops at the last view's end; these
    // up to 3 zeros make up the difference.
    out.Zeros(binLength - layout.byteLength);
  }
  out.Flush();
}

void WriteGltfJson(const Document& document, TVrmlSink& sink) {
  const Layout layout(document);
  std::string json = JsonUpToBuffer(document, layout);
  ByteOut text(sink);
  if (layout.byteLength == 0) {
    json += JsonEnd(layout);
    text.Bytes(json.data(), json.size());
    text.Flush();
    return;
  }
  // Continues the buffer's object by hand after its byteLength, hence the leading comma. The
  // string stays open while the base64 is streamed into it.
  json += ",\"uri\":\"data:application/octet-stream;base64,";
  text.Bytes(json.data(), json.size());
  // Both `text` and the base64 stream end in the same sink, so the JSON so far must be out before
  // the data.
  text.Flush();
  {
    Base64Sink base64(sink);
    ByteOut data(base64);
    WriteBuffer(document, layout, data);
    // The order matters: the data must reach the encoder before Finish ends the base64, and both
    // must happen before the closing text.
    data.Flush();
    base64.Finish();
  }
  // Closes the uri's string, then the buffer, the array and the root as JsonEnd does.
  const std::string_view end = "\"}]}";
  text.Bytes(end.data(), end.size());
  text.Flush();
}

}  // namespace KelVrmlA::gltf
