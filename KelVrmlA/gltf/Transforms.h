#pragma once
// VRML's transforms and viewpoints as glTF node poses and cameras.

#include <array>
#include <optional>
#include <vector>

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlGrouping.h"
#include "gltf/GltfDocument.h"

namespace KelVrmlA::gltf {

// A node's translation, rotation (a quaternion x, y, z, w) and scale; each
// left out where it changes nothing.
struct Pose {
  std::optional<std::array<double, 3>> translation;
  std::optional<std::array<double, 4>> rotation;
  std::optional<std::array<double, 3>> scale;
};

// A Transform as glTF nodes: one node where its center and scale
// orientation fold into a translation, else three (a scale along turned
// axes is no translation, rotation and scale of one node); the children go
// under the last.
struct TransformNodes {
  Pose outer;
  std::vector<Pose> inner;
};
TransformNodes SplitTransform(const TVrmlTransform& transform);

// A viewpoint's place: glTF cameras look along -Z with +Y up, as VRML's do.
void SetPose(Node& node, const TKelVrmlSFVec3F& position, const TKelVRMLSFRotation& orientation);

// VRML's fieldOfView is the angle of the view's smaller side; glTF's yfov
// is the vertical one. They agree for a view wider than tall, the common
// case (a window, a page, a phone turned sideways), which is assumed.
Camera CameraOf(const TVrmlViewpoint& viewpoint);

// Near and far planes of every camera that hold the whole scene as seen
// from where the camera stands.
void FitCameraRanges(Document& document);

}  // namespace KelVrmlA::gltf
