// kel_vrml_scene ID: writes the VRML text of an example scene (2, 12, 22, 32,
// 42) or a sample (101, 102, 103) to standard output, byte for byte the text
// the examples window shows for it.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "SceneBuilders.h"

namespace {

bool ParseId(std::string_view text, int& id) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, id);
  return !text.empty() && error == std::errc() && stop == end;
}

}  // namespace

int main(int argc, char** argv) {
  int id = 0;
  KelVrmlA::TKelVRMLFile file;
  if (argc != 2 || !ParseId(argv[1], id) ||
      !(KelScenes::BuildSceneById(id, file) || KelScenes::BuildSampleById(id, file))) {
    std::fputs(
        "usage: kel_vrml_scene ID\n"
        "Writes a scene as VRML 2.0 text to standard output. ID is one of\n"
        "  2   3D graphic               101  3D signal\n"
        "  12  3D surface (lines)       102  Spiral 3D signal\n"
        "  22  Geometrical figures      103  2D finite element grid\n"
        "  32  3D surface (triangles)\n"
        "  42  3D surface\n",
        stderr);
    return 2;
  }
  // The window shows the text with the line break emptied.
  KelVrmlA::VrmlLineBreak.clear();
  const std::string text = file.GetText();
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::perror("kel_vrml_scene");
    return 1;
  }
  return 0;
}
