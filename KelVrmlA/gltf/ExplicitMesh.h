#pragma once
// A primitive whose vertices are made by the writer and held until the file
// is written: the primitives' tessellations, text, and face sets whose
// vertices must be split (per-face colors, creases, triangulated polygons).

#include <array>
#include <cstdint>
#include <vector>

#include "gltf/ByteOut.h"
#include "gltf/ColorSpace.h"
#include "gltf/GltfDocument.h"

namespace KelVrmlA::gltf {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

class ExplicitMesh final : public PrimitiveSource {
 public:
  std::vector<float> Positions;  // x, y, z a vertex
  std::vector<float> Normals;
  std::vector<float> Colors;     // r, g, b
  std::vector<float> TexCoords;  // s, t as glTF reads them
  std::vector<std::uint32_t> Indices;

  std::uint32_t AddVertex(const Vec3& position) {
    Positions.insert(Positions.end(), {static_cast<float>(position.x), static_cast<float>(position.y),
                                       static_cast<float>(position.z)});
    return static_cast<std::uint32_t>(Positions.size() / 3 - 1);
  }
  void AddNormal(const Vec3& normal) {
    Normals.insert(Normals.end(),
                   {static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z)});
  }
  // A VRML (screen) color.
  void AddColor(const std::array<double, 3>& color) {
    Colors.insert(Colors.end(), {static_cast<float>(LinearFromSrgb(color[0])), static_cast<float>(LinearFromSrgb(color[1])),
                                 static_cast<float>(LinearFromSrgb(color[2]))});
  }
  // VRML's s, t: glTF's t runs down the image.
  void AddTexCoord(double s, double t) { TexCoords.insert(TexCoords.end(), {static_cast<float>(s), static_cast<float>(1 - t)}); }
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { Indices.insert(Indices.end(), {a, b, c}); }

  // Sets the counts, flags and bounds from what was added; call once done.
  void Finish();

  void WritePositions(FloatOut& out) const override { Write(Positions, out); }
  void WriteNormals(FloatOut& out) const override { Write(Normals, out); }
  void WriteColors(FloatOut& out) const override { Write(Colors, out); }
  void WriteTexCoords(FloatOut& out) const override { Write(TexCoords, out); }
  void WriteIndices(IndexOut& out) const override {
    for (std::uint32_t index : Indices) out.Add(index);
  }

 private:
  static void Write(const std::vector<float>& values, FloatOut& out) {
    for (float value : values) out.Add(value);
  }
};

// The bounds of float32 positions, for a source's Min and Max.
class Bounds {
 public:
  void Add(float x, float y, float z) {
    const float p[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      if (p[i] < min_[i]) min_[i] = p[i];
      if (p[i] > max_[i]) max_[i] = p[i];
    }
  }
  void AddDoubles(double x, double y, double z) {
    Add(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  }
  void SetOn(PrimitiveSource& source) const {
    source.Min = min_;
    source.Max = max_;
  }

 private:
  std::array<float, 3> min_{3.4e38f, 3.4e38f, 3.4e38f};
  std::array<float, 3> max_{-3.4e38f, -3.4e38f, -3.4e38f};
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The unit vector along `v`, or 0 0 0 for a vector too short to have a direction.
Vec3 Normalized(Vec3 v);

}  // namespace KelVrmlA::gltf
