/*
 * Maps a scene id to its builder and runs that builder on the caller's document; an unknown id
 * returns false and leaves the document untouched.
 */
#include "SceneBuilders.h"

namespace KelScenes {

bool BuildSceneById(int id, TKelVRMLFile& file) {
  switch (id) {
    case 2: Build3DGraphic(file); return true;
    case 12: BuildSurfaceLines(file); return true;
    case 22: BuildGeometricalFigures(file); return true;
    case 32: BuildSurfaceTriangles(file); return true;
    case 42: BuildSurfaceGrid(file); return true;
    default: return false;
  }
}

}  // namespace KelScenes
