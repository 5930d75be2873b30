// The Khronos glTF-Validator reads every example and sample, as .glb and as
// .gltf, and a file of each case: no error and no warning in any of them.
// One run of the validator over all the files keeps this quick.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ExampleTable.h"
#include "GltfCases.h"
#include "test_files.h"
#include "vrml_independent_checks.h"

namespace {

namespace fs = std::filesystem;

// Each file's line of the validator's report ("PATH: 0 errors, 0 warnings,
// ...") with the lines of its errors and warnings after it.
std::map<std::string, std::string> Validate(const std::vector<std::string>& files) {
  std::vector<std::string> argv{"node", KELVRML_GLTF_VALIDATOR};
  argv.insert(argv.end(), files.begin(), files.end());
  const auto run = vrml_independent::RunTool(argv);
  std::map<std::string, std::string> reports;
  std::istringstream lines(run.output);
  std::string current;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(" ")) {
      current = line.substr(0, line.find(": "));
      reports[current] = line.substr(current.size() + 2);
    } else if (!current.empty()) {
      reports[current] += "\n" + line;
    }
  }
  if (reports.empty()) reports["<validator>"] = "did not run: " + run.errorOutput;
  return reports;
}

TEST(GltfValidator, EveryExampleAndCaseIsValidWithoutWarnings) {
  ASSERT_TRUE(fs::exists(fs::path(KELVRML_GLTF_VALIDATOR).parent_path() / "node_modules" / "gltf-validator"))
      << "the glTF validator is not installed: run scripts/install-deps.sh";
  const test_files::ScratchFolder folder("gltf-valid");
  fs::copy_file(KELVRML_TEST_TEXTURE, folder / "kel_logo2.gif");
  std::vector<std::string> files;
  for (const KelScenes::TExample& example : KelScenes::Examples()) {
    KelVrmlA::TKelVRMLFile file;
    example.Build(file);
    for (const char* suffix : {".glb", ".gltf"}) {
      const std::string path = folder / ("scene" + std::to_string(example.Id) + suffix);
      file.SaveToFile(path, KelVrmlA::TVrmlWriteOptions::ForFileName(path));
      files.push_back(path);
    }
  }
  for (const gltf_cases::Case& c : gltf_cases::Cases()) {
    KelVrmlA::TKelVRMLFile file;
    c.build(file, folder.Path());
    const std::string path = folder / (c.name + ".glb");
    file.SaveToFile(path, KelVrmlA::TVrmlWriteOptions::ForFileName(path));
    files.push_back(path);
  }
  const auto reports = Validate(files);
  for (const std::string& path : files) {
    const auto found = reports.find(path);
    ASSERT_NE(found, reports.end()) << path << " is not in the report";
    EXPECT_TRUE(found->second.starts_with("0 errors, 0 warnings,")) << path << ": " << found->second;
  }
  EXPECT_EQ(reports.size(), files.size());
}

}  // namespace
