#pragma once
// The example scenes of the examples window and the three prebuilt samples.
// Each builder clears the document and fills it with its root nodes.

#include "KelVrmlA/KelVrmlA.h"

namespace KelScenes {

using KelVrmlA::TKelVRMLFile;

// The VRML entries of the examples window. The listing the window shows for
// BuildName is the source file ExampleName.cpp.
void Build3DGraphic(TKelVRMLFile& file);
void BuildSurfaceLines(TKelVRMLFile& file);
void BuildGeometricalFigures(TKelVRMLFile& file);  // new random placements on every call
void BuildSurfaceTriangles(TKelVRMLFile& file);
void BuildSurfaceGrid(TKelVRMLFile& file);

// The samples under "Other samples", written once by the build as
// vrml<id>.wrl.
void BuildSample3DSignal(TKelVRMLFile& file);
void BuildSampleSpiralSignal(TKelVRMLFile& file);
void BuildSampleFiniteElementGrid(TKelVRMLFile& file);

}  // namespace KelScenes
