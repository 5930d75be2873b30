// What syncing a saved file to disk costs: ~100 MB of text saved through
// SaveFile with and without the fsync calls, into each folder given (by
// default /work and /dev/shm). Prints the median of 5 saves: wall time, and
// CPU time of the saving thread.
//
//   save_fsync [folder...]

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "KelVrmlA/VrmlSave.h"
#include "saving/SaveFileWithoutSync.h"
#include "ThreadSeconds.h"

namespace {

using KelVrmlA::TVrmlSink;

constexpr std::size_t kPiece = 64 * 1024;
constexpr std::size_t kPieces = 1600;  // 100 MiB
constexpr int kRuns = 5;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Times {
  std::vector<double> wall;
  std::vector<double> cpu;
};

void SaveOnce(const std::string& path, const std::string& piece, bool sync, Times& times) {
  const auto write = [&](TVrmlSink& sink) {
    for (std::size_t i = 0; i < kPieces; ++i) sink.Write(piece.data(), piece.size());
  };
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = bench::ThreadSeconds();
  if (sync)
    KelVrmlA::SaveFile(path, write);
  else
    KelVrmlA::detail::SaveFileWithoutSync(path, write);
  times.cpu.push_back(bench::ThreadSeconds() - cpuStart);
  times.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> folders(argv + 1, argv + argc);
  if (folders.empty()) folders = {"/work", "/dev/shm"};

  std::string piece;
  for (int line = 0; piece.size() < kPiece; ++line)
    piece += "      " + std::to_string(line * 0.125) + " -" + std::to_string(line) + " 0.5,\n";
  piece.resize(kPiece);

  std::printf("%-10s %12s %12s %12s %12s %10s\n", "folder", "wall sync", "wall none", "cpu sync", "cpu none",
              "cpu ratio");
  for (const auto& folder : folders) {
    const std::string path = folder + "/kelvrml-save-fsync-bench.wrl";
    Times synced, unsynced;
    // Alternate the two so that both see the same state of the disk.
    for (int run = 0; run < kRuns; ++run) {
      SaveOnce(path, piece, true, synced);
      SaveOnce(path, piece, false, unsynced);
    }
    std::filesystem::remove(path);
    std::printf("%-10s %11.3fs %11.3fs %11.3fs %11.3fs %10.2f\n", folder.c_str(), Median(synced.wall),
                Median(unsynced.wall), Median(synced.cpu), Median(unsynced.cpu),
                Median(synced.cpu) / Median(unsynced.cpu));
  }
}
