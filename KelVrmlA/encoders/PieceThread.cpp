#include "encoders/PieceThread.h"

#include <sched.h>

#include <chrono>
#include <cstdint>

namespace KelVrmlA {

namespace {

// Pieces the helper may be ahead of the caller; each has its own buffer.
constexpr std::size_t kSlots = 4;

enum SlotState : int { kFree, kWorking, kDone, kAbandoned };

}  // namespace

struct PieceThread::Shared {
  struct Slot {
    std::atomic<int> state{kFree};
    std::size_t piece = 0;
    std::size_t length = 0;
    std::unique_ptr<char[]> buffer;
    std::size_t room = 0;

    void Fill(const Format& format, std::size_t index, std::size_t pieceRoom) {
      piece = index;
      if (room < pieceRoom) {
        buffer.reset(new char[pieceRoom]);
        room = pieceRoom;
      }
      length = format(index, buffer.get());
    }
  };

  // Takes `piece` to format into its slot, the slot first, then the piece:
  // once the other thread sees the piece taken, the slot already says it is
  // being worked on. Null where either was taken already.
  Slot* Claim(std::size_t piece) {
    Slot& slot = slots[piece % kSlots];
    int free = kFree;
    if (!slot.state.compare_exchange_strong(free, kWorking)) return nullptr;
    if (!next.compare_exchange_strong(piece, piece + 1)) {
      slot.state.store(kFree);
      return nullptr;
    }
    return &slot;
  }

  // The run: set by the caller before `run` changes, read by the helper
  // after it sees the change.
  const Format* format = nullptr;
  std::size_t count = 0;
  std::size_t pieceRoom = 0;

  // Bumped at each run's start and end (odd while a run is open); the helper
  // sleeps on it between runs.
  std::atomic<unsigned> run{0};
  std::atomic<bool> stop{false};
  // The next piece nobody has claimed, and how many the caller has emitted.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> emitted{0};
  // Set while the helper works in a run, so that the caller can wait for it
  // to let go of the run's format before returning.
  std::atomic<bool> helping{false};
  // Set by the caller when the helper fell behind: it takes no more pieces.
  std::atomic<bool> helperOff{false};
  Slot slots[kSlots];
};

PieceThread::PieceThread() : shared_(std::make_unique<Shared>()), thread_([this] { Help(); }) {}

PieceThread::~PieceThread() {
  shared_->stop.store(true);
  shared_->run.fetch_add(2);
  shared_->run.notify_all();
  thread_.join();
}

bool PieceThread::Available() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) > 1;
  return std::thread::hardware_concurrency() > 1;
}

void PieceThread::Help() {
  Shared& s = *shared_;
  unsigned seen = 0;
  for (;;) {
    s.run.wait(seen);
    seen = s.run.load();
    if (s.stop.load()) return;
    if (seen % 2 == 0) continue;  // a run that already ended
    s.helping.store(true);
    while (s.run.load() == seen) {
      std::size_t piece = s.next.load();
      if (piece >= s.count || s.helperOff.load()) break;
      // No further ahead of the caller than the slots allow.
      const std::size_t emitted = s.emitted.load();
      if (piece >= emitted + kSlots) {
        s.emitted.wait(emitted);
        continue;
      }
      Shared::Slot* slot = s.Claim(piece);
      if (slot == nullptr) {
        std::this_thread::yield();
        continue;
      }
      bool formatted = false;
      try {
        slot->Fill(*s.format, piece, s.pieceRoom);
        formatted = true;
      } catch (...) {
        // The caller writes the piece itself when its turn comes.
      }
      int working = kWorking;
      // Where the caller wrote this piece itself meanwhile, the slot is free
      // again.
      if (!formatted || !slot->state.compare_exchange_strong(working, kDone)) slot->state.store(kFree);
    }
    s.helping.store(false);
    s.helping.notify_all();
  }
}

bool PieceThread::FormatAhead(std::size_t turn) {
  Shared& s = *shared_;
  const std::size_t piece = s.next.load();
  if (piece >= s.count || piece >= turn + kSlots) return false;
  Shared::Slot* slot = s.Claim(piece);
  if (slot == nullptr) return false;
  slot->Fill(*s.format, piece, s.pieceRoom);
  slot->state.store(kDone);
  return true;
}

void PieceThread::Run(std::size_t count, std::size_t pieceRoom, const Format& format, const Emit& emit) {
  using Clock = std::chrono::steady_clock;
  Shared& s = *shared_;
  s.format = &format;
  s.count = count;
  s.pieceRoom = pieceRoom;
  s.next.store(0);
  s.emitted.store(0);
  s.helperOff.store(false);
  for (Shared::Slot& slot : s.slots) slot.state.store(kFree);
  s.run.fetch_add(1);  // odd: open
  s.run.notify_all();

  std::unique_ptr<char[]> own(new char[pieceRoom]);
  // Ends the run whatever happens: the helper must be done with `format`
  // and the slots before they go away or are reused.
  struct Close {
    Shared& s;
    ~Close() {
      s.run.fetch_add(1);  // even: closed
      // Wakes a helper that waits for the caller to catch up.
      s.emitted.store(SIZE_MAX / 2);
      s.emitted.notify_all();
      while (s.helping.load()) s.helping.wait(true);
    }
  } close{s};

  // How long a piece takes the caller, as a bound on waiting for the helper.
  Clock::duration ownPiece = std::chrono::milliseconds(1);
  for (std::size_t piece = 0; piece < count; ++piece) {
    Shared::Slot& slot = s.slots[piece % kSlots];
    Clock::time_point waitingSince{};
    for (;;) {
      if (slot.state.load() == kDone && slot.piece == piece) {
        emit(slot.buffer.get(), slot.length);
        slot.state.store(kFree);
        break;
      }
      std::size_t unclaimed = piece;
      const bool claimed = s.next.compare_exchange_strong(unclaimed, piece + 1);
      const bool helperLate =
          !claimed && (s.helperOff.load() || (waitingSince != Clock::time_point{} &&
                                              Clock::now() - waitingSince > 2 * ownPiece));
      if (claimed || helperLate) {
        const Clock::time_point start = Clock::now();
        const std::size_t length = format(piece, own.get());
        if (claimed) ownPiece = Clock::now() - start;
        if (helperLate) {
          // A helper that falls behind (a busy machine) stops helping for
          // the rest of the run, so that its lateness costs one piece at most.
          s.helperOff.store(true);
          int working = kWorking;
          if (!slot.state.compare_exchange_strong(working, kAbandoned)) slot.state.store(kFree);
        }
        emit(own.get(), length);
        break;
      }
      // The helper has this piece: a later one meanwhile, else a short wait.
      if (FormatAhead(piece)) continue;
      if (waitingSince == Clock::time_point{}) waitingSince = Clock::now();
      std::this_thread::yield();
    }
    s.emitted.store(piece + 1);
    s.emitted.notify_all();
  }
}

}  // namespace KelVrmlA
