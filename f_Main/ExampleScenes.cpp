/*
 * Tells which example identifiers have a scene and passes the building on to KelScenes.
 */
#include "f_Main/ExampleScenes.h"

#include <bitset>
#include <cstddef>

#include "KelVrmlA/KelVrmlA.h"
#include "SceneBuilders.h"

bool IsVrmlExample(int exampleId)
{
  static const std::bitset<256> members = [] {
    std::bitset<256> set;
    for (std::size_t id : {2, 12, 22, 32, 42}) set.set(id);
    return set;
  }();
  // The range is tested first because bitset::test throws for positions from 256 up, and a
  // negative identifier would convert to a huge one.
  return exampleId >= 0 && exampleId < 256 && members.test(static_cast<std::size_t>(exampleId));
}

void BuildExampleScene(int exampleId, KelVrmlA::TKelVRMLFile& file)
{
  KelScenes::BuildSceneById(exampleId, file);
}
