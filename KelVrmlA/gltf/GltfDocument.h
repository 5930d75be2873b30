#pragma once
// What a glTF file will hold, gathered from the scene before the first byte
// is written: nodes, meshes, materials, images and cameras as glTF names
// them, and for each primitive the source that streams its vertex data.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KelVrmlA::gltf {

class FloatOut;
class IndexOut;

// glTF's primitive modes.
enum class DrawMode : std::uint8_t { Points = 0, Lines = 1, Triangles = 4 };

// One primitive's vertices and indices. Its sizes and the positions' bounds
// are known as soon as it exists; the data itself is streamed into the
// buffer only when the file is written.
class PrimitiveSource {
 public:
  virtual ~PrimitiveSource() = default;

  DrawMode Mode = DrawMode::Triangles;
  std::size_t VertexCount = 0;
  // 0: the primitive draws its vertices in order, without indices.
  std::size_t IndexCount = 0;
  bool HasNormals = false;
  bool HasColors = false;
  bool HasTexCoords = false;
  // Of the positions as float32, the values the file holds.
  std::array<float, 3> Min{};
  std::array<float, 3> Max{};

  // Each writes VertexCount items (3 floats, 2 for texture coordinates), or
  // IndexCount indices.
  virtual void WritePositions(FloatOut& out) const = 0;
  virtual void WriteNormals(FloatOut&) const {}
  virtual void WriteColors(FloatOut&) const {}
  virtual void WriteTexCoords(FloatOut&) const {}
  virtual void WriteIndices(IndexOut&) const {}
};

struct Primitive {
  int Source = -1;  // in Document::Sources
  int Material = -1;
};

struct Mesh {
  std::string Name;
  std::vector<Primitive> Primitives;
};

struct Node {
  std::string Name;
  std::optional<std::array<double, 3>> Translation;
  std::optional<std::array<double, 4>> Rotation;  // x, y, z, w
  std::optional<std::array<double, 3>> Scale;
  std::vector<int> Children;
  int Mesh = -1;
  int Camera = -1;
  // A JSON object's text, or empty.
  std::string Extras;
};

struct Material {
  std::string Name;
  std::array<double, 4> BaseColor{1, 1, 1, 1};
  std::array<double, 3> Emissive{0, 0, 0};
  double Roughness = 1;
  bool Unlit = false;
  bool DoubleSided = false;
  bool Blend = false;
  int Texture = -1;

  bool operator==(const Material&) const = default;
};

struct Image {
  std::string Name;
  std::string MimeType;
  std::string Bytes;
};

// glTF's wrap modes.
constexpr int kRepeat = 10497;
constexpr int kClampToEdge = 33071;

struct Sampler {
  int WrapS = kRepeat;
  int WrapT = kRepeat;
  bool operator==(const Sampler&) const = default;
};

struct Texture {
  int Sampler = 0;
  int Image = 0;
};

struct Camera {
  std::string Name;
  double YFov = 0.785398;
  double ZNear = 0.1;
  // glTF allows none (an infinite view); some readers need one.
  double ZFar = 1000;
};

struct Document {
  std::vector<Node> Nodes;
  std::vector<int> SceneNodes;
  // The scene's extras: a JSON object's text, or empty.
  std::string SceneExtras;
  std::vector<Mesh> Meshes;
  std::vector<Material> Materials;
  std::vector<Texture> Textures;
  std::vector<Sampler> Samplers;
  std::vector<Image> Images;
  std::vector<Camera> Cameras;
  std::vector<std::unique_ptr<PrimitiveSource>> Sources;
  bool UsesUnlit = false;
};

}  // namespace KelVrmlA::gltf
