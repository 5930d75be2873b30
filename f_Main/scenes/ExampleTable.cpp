#include "ExampleTable.h"

#include <algorithm>
#include <vector>

namespace KelScenes {

namespace {

// CMakeLists.txt reads these rows for the side files: keep one row per line,
// in this form.
constexpr TExample ExampleRows[] = {
    // Id, caption, builder, side file number, listing caption
    {2, "3D graphic", Build3DGraphic, 1, "Delphi source"},
    {12, "3D surface (lines)", BuildSurfaceLines, 2, "Delphi source"},
    {32, "3D surface (triangles)", BuildSurfaceTriangles, 4, "Delphi sourse"},
    {42, "3D surface", BuildSurfaceGrid, 5, "Delphi source"},
    {22, "Geometrical figures", BuildGeometricalFigures, 3, "Delphi source"},
    {101, "3D signal", BuildSample3DSignal, 0, ""},
    {102, "Spiral 3D signal", BuildSampleSpiralSignal, 0, ""},
    {103, "2D finite element grid", BuildSampleFiniteElementGrid, 0, ""},
};

}  // namespace

std::span<const TExample> Examples() { return ExampleRows; }

const TExample* FindExample(int id) {
  const auto found = std::find_if(std::begin(ExampleRows), std::end(ExampleRows),
                                  [id](const TExample& example) { return example.Id == id; });
  return found == std::end(ExampleRows) ? nullptr : found;
}

std::string ExampleIdList() {
  std::vector<int> ids;
  for (const TExample& example : ExampleRows) ids.push_back(example.Id);
  std::sort(ids.begin(), ids.end());
  std::string list;
  for (int id : ids) list += (list.empty() ? "" : " ") + std::to_string(id);
  return list;
}

}  // namespace KelScenes
