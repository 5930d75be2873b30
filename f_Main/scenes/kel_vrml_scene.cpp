// kel_vrml_scene ID: writes the VRML text of an example scene or a sample to
// standard output, byte for byte the text the examples window shows for it.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>

#include "ExampleTable.h"

namespace {

constexpr const char* Program = "kel_vrml_scene";

// Hands the text straight to stdout; the first failed write stops the save
// with the system's reason.
class StdoutSink : public KelVrmlA::TVrmlSink {
 public:
  void Write(const char* data, std::size_t size) override {
    if (std::fwrite(data, 1, size, stdout) != size) throw std::system_error(errno, std::generic_category());
  }
};

void PrintUsage() {
  std::printf(
      "usage: %s ID\n"
      "       %s --list\n"
      "Writes a scene as VRML 2.0 text to standard output; --list prints the IDs.\n"
      "\n"
      "  ID   scene\n",
      Program, Program);
  for (const KelScenes::TExample& example : KelScenes::Examples())
    std::printf("  %-4d %s%s\n", example.Id, example.Caption, example.IsSample() ? " (sample)" : "");
}

// Exit status 2 with one line that says what was wrong.
int ArgumentError(const std::string& what) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", Program, what.c_str(), Program);
  return 2;
}

bool ParseId(std::string_view text, int& id) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, id);
  return !text.empty() && error == std::errc() && stop == end;
}

int WriteScene(const KelScenes::TExample& example) {
  KelVrmlA::TKelVRMLFile file;
  example.Build(file);
  // The window shows the text with the line break emptied.
  KelVrmlA::TVrmlWriteOptions options;
  options.LineBreak.clear();
  try {
    StdoutSink sink;
    file.Save(sink, options);
    if (std::fflush(stdout) != 0) throw std::system_error(errno, std::generic_category());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: cannot write the scene: %s\n", Program, error.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    const int count = argc - 1;
    return ArgumentError("expected one example id, got " +
                         (count == 0 ? std::string("none") : std::to_string(count) + " arguments"));
  }
  const std::string_view argument = argv[1];
  if (argument == "--help" || argument == "-h") {
    PrintUsage();
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (argument == "--list") {
    std::printf("%s\n", KelScenes::ExampleIdList().c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const std::string ids = "; the ids are " + KelScenes::ExampleIdList();
  int id = 0;
  if (!ParseId(argument, id)) return ArgumentError("not an example id: '" + std::string(argument) + "'" + ids);
  const KelScenes::TExample* example = KelScenes::FindExample(id);
  if (!example) return ArgumentError("unknown example id " + std::to_string(id) + ids);
  return WriteScene(*example);
}
