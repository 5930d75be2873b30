#pragma once
// The five example scenes of the window, by example identifier.

namespace KelVrmlA {
class TKelVRMLFile;
}

// The identifiers whose entries generate a scene: 2, 12, 22, 32 and 42.
// Tested as a set of small non-negative integers: outside 0..255 never a member.
bool IsVrmlExample(int exampleId);

// Clears the document and fills it with the scene of that example.
void BuildExampleScene(int exampleId, KelVrmlA::TKelVRMLFile& file);
