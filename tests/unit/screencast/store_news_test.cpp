// The frame store's news: which writes count as a change of what a read shows, when its bell
// rings, and that a reader that arms it and then looks never sleeps through a change.
#include "platform/screencast/frame_store.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using namespace platform::screencast;

namespace {

struct Solid final : HeldFrame {
  explicit Solid(std::uint8_t value, int side = 2)
      : side(side), bytes(static_cast<std::size_t>(side) * side * 4, value) {}
  FrameView View() const override {
    return {bytes.data(), static_cast<std::size_t>(side) * 4, side, side, {}};
  }
  int side;
  std::vector<std::uint8_t> bytes;
};

// Whether the bell's descriptor is readable, without waiting.
bool Rang(const FrameStore &store) {
  pollfd fd{store.Bell().Fd(), POLLIN, 0};
  return poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN);
}

// Two monitors, a frame shown on the first and the pointer at (2, 1) of it.
struct Shown {
  FrameStore store;
  std::shared_ptr<const HeldFrame> frame = std::make_shared<Solid>(0x20);
  Shown() {
    store.Reset({{0, 0}, {2, 0}});
    store.StoreFrame(0, frame);
    store.StorePointer(0, 1, 1);
    store.Bell().Take();
  }
};

} // namespace

TEST(StoreNews, EveryWriteThatMayChangeAReadCountsAndRingsTheArmedBell) {
  ASSERT_GE(Shown().store.Bell().Fd(), 0) << "no eventfd";
  const struct {
    const char *what;
    std::function<void(Shown &)> write;
    bool news;
  } cases[] = {
      {"a new set of monitors",
       [](Shown &s) {
         s.store.Reset({{0, 0}});
       },
       true},
      {"the cast over", [](Shown &s) { s.store.Clear(); }, true},
      {"a new frame", [](Shown &s) { s.store.StoreFrame(0, std::make_shared<Solid>(0x20)); }, true},
      {"a frame on the other monitor",
       [](Shown &s) { s.store.StoreFrame(1, std::make_shared<Solid>(0x30)); }, true},
      {"the shown frame withdrawn", [](Shown &s) { s.store.Withdraw(0, s.frame.get()); }, true},
      {"the pointer moved", [](Shown &s) { s.store.StorePointer(0, 1, 0); }, true},
      {"the same pixel of another monitor", [](Shown &s) { s.store.StorePointer(1, 1, 1); }, true},
      // Writes that change nothing a read shows: no wake-up for them.
      {"the pointer where it was", [](Shown &s) { s.store.StorePointer(0, 1, 1); }, false},
      {"the pointer on no such monitor", [](Shown &s) { s.store.StorePointer(2, 0, 0); }, false},
      {"a frame for no such monitor",
       [](Shown &s) { s.store.StoreFrame(2, std::make_shared<Solid>(0x40)); }, false},
      {"an unreadable frame",
       [](Shown &s) { s.store.StoreFrame(0, std::make_shared<Solid>(0x40, 0)); }, false},
      {"a frame not shown withdrawn",
       [](Shown &s) {
         const Solid other(0x50);
         s.store.Withdraw(0, &other);
       },
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Shown s;
    const std::uint64_t before = s.store.Generation();
    s.store.Bell().Arm();
    c.write(s);
    EXPECT_EQ(s.store.Generation() != before, c.news);
    EXPECT_EQ(Rang(s.store), c.news);
  }
}

TEST(StoreNews, TheBellRingsOncePerArmingAndNeverUnarmed) {
  Shown s;
  s.store.StorePointer(0, 0, 0);
  EXPECT_FALSE(Rang(s.store)) << "never armed";

  s.store.Bell().Arm();
  s.store.StorePointer(0, 1, 0);
  s.store.StorePointer(0, 0, 1);
  EXPECT_TRUE(Rang(s.store));
  EXPECT_TRUE(s.store.Bell().Take());
  EXPECT_FALSE(Rang(s.store)) << "taken, the descriptor is quiet again";
  EXPECT_FALSE(s.store.Bell().Take());
  s.store.StorePointer(0, 1, 1);
  EXPECT_FALSE(Rang(s.store)) << "the arming was used up by the first write";

  s.store.Bell().Arm();
  s.store.Bell().Disarm();
  s.store.StorePointer(0, 0, 0);
  EXPECT_FALSE(Rang(s.store)) << "disarmed";
}

TEST(StoreNews, AReaderThatArmsThenLooksNeverSleepsThroughAChange) {
  // The rest's protocol against a writer on another thread: the reader notes the generation it
  // read, arms, and sleeps only if the generation is still the same. Each round one write
  // falls somewhere around the arming; the reader must either see it or be rung for it.
  Shown s;
  constexpr int kRounds = 2000;
  std::atomic<int> go{0}, written{0};
  std::thread writer([&] {
    std::minstd_rand random(26);
    for (int round = 1; round <= kRounds; ++round) {
      while (go.load() < round)
        std::this_thread::yield();
      for (int spin = static_cast<int>(random() % 200); spin > 0; --spin)
        std::atomic_signal_fence(std::memory_order_seq_cst);
      s.store.StorePointer(0, round % 2, round / 2);
      written.store(round);
    }
  });
  int slept = 0, lost = 0;
  std::minstd_rand random(62);
  for (int round = 1; round <= kRounds; ++round) {
    const std::uint64_t seen = s.store.Generation();
    go.store(round);
    for (int spin = static_cast<int>(random() % 200); spin > 0; --spin)
      std::atomic_signal_fence(std::memory_order_seq_cst);
    s.store.Bell().Arm();
    if (s.store.Generation() == seen) {
      ++slept;
      // Far beyond any write's delay: only a ring that never comes reaches it.
      // Rung, the reader must find the change when it looks: a ring before the write would
      // wake it to nothing, and it would sleep again with no ring to come.
      pollfd fd{s.store.Bell().Fd(), POLLIN, 0};
      if (poll(&fd, 1, 10000) != 1 || s.store.Generation() == seen)
        ++lost;
    }
    if (lost > 0) { // one is enough, and each may have waited the whole ten seconds
      go.store(kRounds);
      break;
    }
    while (written.load() < round)
      std::this_thread::yield();
    s.store.Bell().Take();
    s.store.Bell().Disarm();
  }
  writer.join();
  EXPECT_EQ(lost, 0) << "of " << slept << " sleeps";
}
