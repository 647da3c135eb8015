/*
 * Checks which screen square GuessAhead requests for the coming tick, given the pointer's present
 * position and the one before, if known. Serves judges a guess: the 21-pixel square around the
 * next position must lie wholly inside it.
 */
#include <gtest/gtest.h>

#include "platform/capture_buffer.h"
#include "platform/x11/sampling/tick_query.h"

namespace {

using platform::Square;
using platform::SquareWithin;
using platform::x11::GuessAhead;
using platform::x11::RootPoint;

// The largest square a tick samples, centred on the pointer.
bool Serves(const Square &guess, RootPoint next) {
  return SquareWithin(next.x - 10, next.y - 10, 21, guess);
}

TEST(GuessAhead, AStillPointerAsksForItsSquareAlone) {
  const Square guess = GuessAhead({500, 300}, RootPoint{500, 300});
  EXPECT_EQ(guess.left, 490);
  EXPECT_EQ(guess.top, 290);
  EXPECT_EQ(guess.side, 21);
}

TEST(GuessAhead, AMovingPointerIsServedWhereItsStepTakesIt) {
  struct Case {
    const char *what;
    RootPoint before, now, next;
    bool served;
  };
  // The expected position is the present one plus the last step, with 12 pixels of slack: 500 then
  // 515 predicts 530, so 542 is served, but 543 and a stop at 515 are not.
  const Case cases[] = {
      {"same step", {500, 300}, {515, 300}, {530, 300}, true},
      {"same step, diagonal, up and left", {500, 300}, {480, 290}, {460, 280}, true},
      {"slowing down to a stop", {500, 300}, {515, 300}, {515, 300}, false},
      {"a step 12 pixels longer", {500, 300}, {515, 300}, {542, 300}, true},
      {"a step 12 pixels shorter, sideways", {500, 300}, {515, 300}, {530, 288}, true},
      {"a step 13 pixels longer", {500, 300}, {515, 300}, {543, 300}, false},
      {"starting from a stand, 12 pixels", {500, 300}, {500, 300}, {512, 300}, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Serves(GuessAhead(c.now, c.before), c.next), c.served) << c.what;
}

TEST(GuessAhead, TheFirstTickAsksAroundThePointer) {
  // With no earlier position there is no step to add, yet the 12-pixel slack is kept, unlike for a
  // pointer at rest.
  const Square guess = GuessAhead({500, 300}, std::nullopt);
  EXPECT_TRUE(Serves(guess, {500, 300}));
  EXPECT_TRUE(Serves(guess, {512, 288}));
  EXPECT_FALSE(Serves(guess, {513, 300}));
}

} // namespace
