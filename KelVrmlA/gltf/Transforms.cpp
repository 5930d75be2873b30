/*
 * Converts VRML transforms and viewpoints into glTF poses and cameras, and later fits the cameras'
 * near and far planes to the scene. Axis-angle rotations become unit quaternions, and MakePose
 * drops the parts that change nothing. SplitTransform, SetPose and CameraOf each work on one VRML
 * node; FitCameraRanges works on the Document, and needs its node tree and the bounds of its mesh
 * sources to be complete.
 */
#include "gltf/Transforms.h"

#include <algorithm>
#include <cmath>

namespace KelVrmlA::gltf {

namespace {

using Quaternion = std::array<double, 4>;
using Vector = std::array<double, 3>;

// A rotation about a zero axis turns nothing, as viewers take it.
Quaternion QuaternionOf(const TKelVRMLSFRotation& rotation) {
  const double length = std::sqrt(rotation.X() * rotation.X() + rotation.Y() * rotation.Y() + rotation.Z() * rotation.Z());
  // Returns exact zeros, which IsIdentity compares against: the sine of half a full turn comes out
  // as a tiny number, not 0.
  if (!(length > 0) || std::fmod(rotation.Angle, 2 * 3.14159265358979323846) == 0) return {0, 0, 0, 1};
  // Dividing by length also normalizes the axis: axis 0 0 2 with a quarter turn gives s = 0.3536,
  // so z = 0.7071 and w = 0.7071.
  const double s = std::sin(rotation.Angle / 2) / length;
  return {rotation.X() * s, rotation.Y() * s, rotation.Z() * s, std::cos(rotation.Angle / 2)};
}

// Needs a unit quaternion. With z = w = 0.7071, (1, 0, 0) gives t = (0, 0.7071, 0) and tt = (-0.5,
// 0, 0), so the result is (0, 1, 0).
Vector Rotate(const Quaternion& q, const Vector& v) {
  // v + 2 w (u x v) + 2 u x (u x v), u the vector part.
  const Vector u{q[0], q[1], q[2]};
  const auto cross = [](const Vector& a, const Vector& b) {
    return Vector{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  const Vector t = cross(u, v);
  const Vector tt = cross(u, t);
  return {v[0] + 2 * (q[3] * t[0] + tt[0]), v[1] + 2 * (q[3] * t[1] + tt[1]), v[2] + 2 * (q[3] * t[2] + tt[2])};
}

bool IsIdentity(const Quaternion& q) { return q[0] == 0 && q[1] == 0 && q[2] == 0; }

Pose MakePose(const Vector& translation, const Quaternion& rotation, const Vector& scale) {
  Pose pose;
  if (translation != Vector{0, 0, 0}) pose.translation = translation;
  if (!IsIdentity(rotation)) pose.rotation = rotation;
  if (scale != Vector{1, 1, 1}) pose.scale = scale;
  return pose;
}

Vector Of(const TKelVrmlSFVec3F& v) { return {v.X, v.Y, v.Z}; }

}  // namespace

TransformNodes SplitTransform(const TVrmlTransform& transform) {
  // VRML: T C R SR S -SR -C, applied right to left.
  const Vector t = Of(transform.TranslationValue()), c = Of(transform.CenterValue()), s = Of(transform.ScaleValue());
  const Quaternion r = QuaternionOf(transform.RotationValue());
  const Quaternion sr = QuaternionOf(transform.ScaleOrientationValue());
  const bool uniform = s[0] == s[1] && s[1] == s[2];
  TransformNodes nodes;
  // A uniform scale is the same along any axes, so SR and -SR cancel and one node is enough.
  if (IsIdentity(sr) || uniform) {
    // T C R S -C: translation T + C - R (S C).
    const Vector moved = Rotate(r, {s[0] * c[0], s[1] * c[1], s[2] * c[2]});
    // Keeps the center fixed: center 1 0 0 with scale 2 gives moved = (2, 0, 0) and translation
    // -1, so x = 1 goes to 2 - 1 = 1.
    nodes.outer = MakePose({t[0] + c[0] - moved[0], t[1] + c[1] - moved[1], t[2] + c[2] - moved[2]}, r, s);
    return nodes;
  }
  // The conjugate, which for a unit quaternion is the opposite turn.
  const Quaternion back{-sr[0], -sr[1], -sr[2], sr[3]};
  nodes.outer = MakePose({t[0] + c[0], t[1] + c[1], t[2] + c[2]}, r, {1, 1, 1});
  nodes.inner.push_back(MakePose({0, 0, 0}, sr, s));
  // A glTF node rotates before it translates, but here -C comes before -SR. Turning -C by back
  // gives the translation that has the same effect in glTF's order.
  nodes.inner.push_back(MakePose(Rotate(back, {-c[0], -c[1], -c[2]}), back, {1, 1, 1}));
  return nodes;
}

void SetPose(Node& node, const TKelVrmlSFVec3F& position, const TKelVRMLSFRotation& orientation) {
  const Pose pose = MakePose(Of(position), QuaternionOf(orientation), {1, 1, 1});
  node.Translation = pose.translation;
  node.Rotation = pose.rotation;
}

// An angle out of range is replaced, not clamped: 4 becomes 0.785398. The near and far planes are
// left to FitCameraRanges.
Camera CameraOf(const TVrmlViewpoint& viewpoint) {
  Camera camera;
  camera.Name = viewpoint.Description;
  // Within what glTF allows: above 0, below half a turn.
  camera.YFov = viewpoint.FieldOfView > 0 && viewpoint.FieldOfView < 3.14 ? viewpoint.FieldOfView : 0.785398;
  return camera;
}

namespace {

// Column-major 4 x 4, as glTF writes matrices.
using Matrix = std::array<double, 16>;

Matrix MatrixOf(const Node& node) {
  const Vector t = node.Translation.value_or(Vector{0, 0, 0});
  const Quaternion q = node.Rotation.value_or(Quaternion{0, 0, 0, 1});
  const Vector s = node.Scale.value_or(Vector{1, 1, 1});
  Matrix m{};
  // The turned axes, each multiplied by its scale below, are the first three columns: scale first,
  // then rotation.
  const Vector columns[3] = {Rotate(q, {1, 0, 0}), Rotate(q, {0, 1, 0}), Rotate(q, {0, 0, 1})};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m[c * 4 + r] = columns[c][static_cast<std::size_t>(r)] * s[static_cast<std::size_t>(c)];
  m[12] = t[0];
  m[13] = t[1];
  m[14] = t[2];
  m[15] = 1;
  return m;
}

// The product applies b first, then a, so a parent's matrix goes on the left.
Matrix Times(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) m[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
  return m;
}

Vector Apply(const Matrix& m, const Vector& p) {
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

}  // namespace

// Two passes: the first finds each node's world matrix and the bounds of everything drawn, the
// second measures from each camera to those bounds.
void FitCameraRanges(Document& document) {
  if (document.Cameras.empty()) return;
  // Every node's place in the world, parents first.
  std::vector<Matrix> world(document.Nodes.size());
  std::vector<std::pair<int, Matrix>> stack;
  const Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int root : document.SceneNodes) stack.emplace_back(root, identity);
  // Starts inside out, so the first point sets both ends; lo above hi afterwards means nothing was
  // drawn.
  Vector lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  while (!stack.empty()) {
    // A copy, not a reference, because pop_back destroys the entry.
    const auto [index, parent] = stack.back();
    stack.pop_back();
    const Node& node = document.Nodes[static_cast<std::size_t>(index)];
    const Matrix m = Times(parent, MatrixOf(node));
    world[static_cast<std::size_t>(index)] = m;
    for (int child : node.Children) stack.emplace_back(child, m);
    if (node.Mesh < 0) continue;
    for (const Primitive& primitive : document.Meshes[static_cast<std::size_t>(node.Mesh)].Primitives) {
      const PrimitiveSource& source = *document.Sources[static_cast<std::size_t>(primitive.Source)];
      // The three bits choose Max or Min for each axis: corner 5 is Max x, Min y, Max z. All eight
      // are needed, since after a rotation any of them can be the outermost.
      for (int corner = 0; corner < 8; ++corner) {
        const Vector p = Apply(m, {(corner & 1) ? source.Max[0] : source.Min[0], (corner & 2) ? source.Max[1] : source.Min[1],
                                   (corner & 4) ? source.Max[2] : source.Min[2]});
        for (std::size_t k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], p[k]);
          hi[k] = std::max(hi[k], p[k]);
        }
      }
    }
  }
  const bool empty = lo[0] > hi[0];
  const Vector center{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  // Half the diagonal, so the sphere around center holds the whole box: 3 by 4 by 12 gives 6.5.
  const double radius = empty ? 1 : std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                              (hi[2] - lo[2]) * (hi[2] - lo[2])) / 2;
  // The least far plane, and a fresh start for the maximum taken below.
  for (Camera& camera : document.Cameras) camera.ZFar = 1;
  for (std::size_t i = 0; i < document.Nodes.size(); ++i) {
    const Node& node = document.Nodes[i];
    if (node.Camera < 0) continue;
    const Vector eye = Apply(world[i], {0, 0, 0});
    const double distance = empty ? 0 : std::sqrt((eye[0] - center[0]) * (eye[0] - center[0]) +
                                                  (eye[1] - center[1]) * (eye[1] - center[1]) +
                                                  (eye[2] - center[2]) * (eye[2] - center[2]));
    Camera& camera = document.Cameras[static_cast<std::size_t>(node.Camera)];
    // A camera reached through several copies of a group keeps the farthest.
    camera.ZFar = std::max(camera.ZFar, 2 * (distance + radius));
    // A camera 10 from the center with radius 6.5 gets ZFar 33 and ZNear 0.00033. From ZFar 10000
    // on, ZNear stays at 0.1; as ZFar is at least 1, it never reaches 0.
    camera.ZNear = std::min(0.1, camera.ZFar / 1e5);
  }
}

}  // namespace KelVrmlA::gltf
