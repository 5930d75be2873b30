#pragma once
// What of the viewer a scene needs beyond its core, and which files its
// textures name: found by one walk over the document before the page is
// written.

#include <string>
#include <string_view>
#include <vector>

#include "formats/DocumentWriter.h"

namespace KelVrmlA {

struct SceneNeeds {
  // Text nodes: the Text component and the woff2 font reader.
  bool Text = false;
  // Viewer file names of the fonts the Text nodes use, each once.
  std::vector<std::string_view> Fonts;
  // The url of every image a texture or a Background names, each once, in
  // the order of the scene.
  std::vector<std::string> TextureUrls;
};

SceneNeeds FindSceneNeeds(RootNodes roots);

}  // namespace KelVrmlA
