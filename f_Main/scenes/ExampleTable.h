#pragma once
// The one list of the examples: the window's tree, kel_vrml_scene and the
// build's side files all come from it.

#include <span>
#include <string>

#include "SceneBuilders.h"

namespace KelScenes {

struct TExample {
  // The identifier of the entry that shows the scene. An example's own entry
  // is Id - 2 (its description) and its listing Id - 1.
  int Id;
  const char* Caption;
  void (*Build)(TKelVRMLFile& file);
  // N of the side files examlpeN.txt (description) and examlpeN.inc
  // (listing); 0 for a sample, whose side file is the prebuilt vrml<Id>.wrl.
  int SideFileNumber;
  // The tree's caption of the listing entry.
  const char* ListingCaption;

  bool IsSample() const { return SideFileNumber == 0; }
};

// In the order of the window's tree.
std::span<const TExample> Examples();

// nullptr for an identifier that is no example's.
const TExample* FindExample(int id);

// "2 12 22 32 42 101 102 103": every identifier, ascending.
std::string ExampleIdList();

}  // namespace KelScenes
