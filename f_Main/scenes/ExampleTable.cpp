#include "ExampleTable.h"

#include <algorithm>
#include <vector>

namespace KelScenes {

namespace {

// Id, caption, builder, side file number, listing caption: the rows are
// written by CMakeLists.txt, which makes the side files from them too.
constexpr TExample ExampleRows[] = {
#include "ExampleRows.inc"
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
