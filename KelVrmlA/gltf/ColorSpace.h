#pragma once
// VRML colors are the colors a screen shows (sRGB); glTF's color factors
// and vertex colors are linear, turned into sRGB when drawn. Each VRML color
// is written as the linear value that comes out as the same screen color.

namespace KelVrmlA::gltf {

// 0..1 in, 0..1 out; a table with interpolation, within 1e-5 of the exact
// curve and fast enough for a color a vertex.
double LinearFromSrgb(double value);

}  // namespace KelVrmlA::gltf
