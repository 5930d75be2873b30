#pragma once
// The example scenes of the examples window and the three prebuilt samples.
// Each builder clears the document and fills it with its root nodes.

#include "KelVrmlA/KelVrmlA.h"

namespace KelScenes {

using KelVrmlA::TKelVRMLFile;

// The VRML entries of the examples window, by example identifier.
void Build3DGraphic(TKelVRMLFile& file);           // 2
void BuildSurfaceLines(TKelVRMLFile& file);        // 12
void BuildGeometricalFigures(TKelVRMLFile& file);  // 22: new random placements on every call
void BuildSurfaceTriangles(TKelVRMLFile& file);    // 32
void BuildSurfaceGrid(TKelVRMLFile& file);         // 42

// Builds the example of identifier 2, 12, 22, 32 or 42; false (and the
// document untouched) for any other identifier.
bool BuildSceneById(int id, TKelVRMLFile& file);

// The samples under "Other samples", written once by the build as
// vrml101.wrl to vrml103.wrl.
void BuildSample3DSignal(TKelVRMLFile& file);          // 101
void BuildSampleSpiralSignal(TKelVRMLFile& file);      // 102
void BuildSampleFiniteElementGrid(TKelVRMLFile& file); // 103

// Builds the sample of identifier 101, 102 or 103; false otherwise.
bool BuildSampleById(int id, TKelVRMLFile& file);

}  // namespace KelScenes
