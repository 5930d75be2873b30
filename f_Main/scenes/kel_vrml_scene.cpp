// kel_vrml_scene ID [-o FILE]: writes the VRML text of an example scene or a
// sample to standard output, byte for byte the text the examples window shows
// for it, or to FILE in the encoding and compression its name asks for.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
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
      "usage: %s ID [-o FILE]\n"
      "       %s --list\n"
      "Writes a scene as VRML 2.0 text to standard output, or to FILE in the form\n"
      "its name asks for:\n",
      Program, Program);
  for (const KelVrmlA::TVrmlFormat& format : KelVrmlA::VrmlFormats()) {
    std::string endings;
    for (std::string_view suffix : format.Suffixes) endings.append(endings.empty() ? "" : " ").append(suffix);
    if (!format.GzipSuffixes.empty()) endings.append(", gzipped");
    for (std::string_view suffix : format.GzipSuffixes) endings.append(" ").append(suffix);
    std::printf("  %-22.*s %s\n", static_cast<int>(format.Title.size()), format.Title.data(), endings.c_str());
  }
  std::printf(
      "--list prints the IDs.\n"
      "\n"
      "  ID   scene\n");
  for (const KelScenes::TExample& example : KelScenes::Examples())
    std::printf("  %-4d %s%s\n", example.Id, example.Caption, example.IsSample() ? " (sample)" : "");
}

// Exit status 2 with one line that says what was wrong.
int ArgumentError(const std::string& what) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", Program, what.c_str(), Program);
  return 2;
}

// What --help and --list print is all the program writes: an output that
// takes it only in part is a failure, with the reason.
int FinishOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "%s: cannot write to the standard output: %s\n", Program, std::strerror(errno));
  return 1;
}

bool ParseId(std::string_view text, int& id) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, id);
  return !text.empty() && error == std::errc() && stop == end;
}

// Where the side files are: beside the program in the build tree, in
// ../share/kel_vrml_test installed.
std::string SideFileFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path installed = program.parent_path() / "../share/kel_vrml_test";
  return (std::filesystem::is_directory(installed, error) ? installed : program.parent_path()).string();
}

// Without an output path the scene goes to stdout as VRML 2.0.
int WriteScene(const KelScenes::TExample& example, const char* outputPath) {
  KelVrmlA::TKelVRMLFile file;
  example.Build(file);
  // The window shows the text with the line break emptied.
  KelVrmlA::TVrmlWriteOptions options =
      outputPath ? KelVrmlA::TVrmlWriteOptions::ForFileName(outputPath) : KelVrmlA::TVrmlWriteOptions();
  options.LineBreak.clear();
  // A web page: titled with the caption, holding the sphere's texture.
  options.Title = example.Caption;
  options.ResourceFolder = SideFileFolder();
  try {
    if (outputPath) {
      file.SaveToFile(outputPath, options);
      return 0;
    }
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
  const char* outputPath = nullptr;
  if (argc == 4 && std::string_view(argv[2]) == "-o") {
    outputPath = argv[3];
    argc = 2;
  } else if (argc == 3 && std::string_view(argv[2]) == "-o") {
    return ArgumentError("-o needs a file name");
  }
  if (argc != 2) {
    const int count = argc - 1;
    return ArgumentError("expected one example id, got " +
                         (count == 0 ? std::string("none") : std::to_string(count) + " arguments"));
  }
  const std::string_view argument = argv[1];
  if (argument == "--help" || argument == "-h") {
    PrintUsage();
    return FinishOutput();
  }
  if (argument == "--list") {
    std::printf("%s\n", KelScenes::ExampleIdList().c_str());
    return FinishOutput();
  }
  const std::string ids = "; the ids are " + KelScenes::ExampleIdList();
  int id = 0;
  if (!ParseId(argument, id)) return ArgumentError("not an example id: '" + std::string(argument) + "'" + ids);
  const KelScenes::TExample* example = KelScenes::FindExample(id);
  if (!example) return ArgumentError("unknown example id " + std::to_string(id) + ids);
  return WriteScene(*example, outputPath);
}
