#pragma once
// A second thread for long runs of output: numbered pieces are formatted on
// it and on the caller's thread, and the caller hands them on strictly in
// order. While the helper works on the piece whose turn it is, the caller
// formats a later one; with nothing left to take it waits, but no longer
// than two of its own pieces take: then it formats the piece itself, drops the
// helper's copy and does without the helper for the rest of the run. So a
// busy machine, where the helper gets little time, costs at most about one
// piece. Nothing here knows about text: any writer whose output falls into
// independent pieces (numbers as text, or as binary) can use it.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace KelVrmlA {

class PieceThread {
 public:
  // Writes piece `index` at `at` (room for the run's pieceRoom bytes) and
  // returns its length. Called on both threads at once, for different
  // pieces (or the same piece into different buffers).
  using Format = std::function<std::size_t(std::size_t index, char* at)>;
  // Takes a finished piece, on the caller's thread, in order.
  using Emit = std::function<void(const char* data, std::size_t size)>;

  PieceThread();
  ~PieceThread();
  PieceThread(const PieceThread&) = delete;
  PieceThread& operator=(const PieceThread&) = delete;

  // Formats pieces 0 to count - 1 on both threads and emits them in order.
  // An exception from format or emit on the caller's thread ends the run
  // after the helper has let go of it, and reaches the caller.
  void Run(std::size_t count, std::size_t pieceRoom, const Format& format, const Emit& emit);

  // Whether a second thread can help: more than one processor to run on.
  static bool Available();

 private:
  struct Shared;
  void Help();
  // The caller formats the next unclaimed piece into its slot, if it is
  // within reach of the piece whose turn it is.
  bool FormatAhead(std::size_t turn);

  std::unique_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace KelVrmlA
