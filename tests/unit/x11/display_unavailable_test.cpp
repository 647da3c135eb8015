// Starting without a display: one clear message, from the exception the program prints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/x11/core/connection.h"

namespace {

using platform::x11::Connection;
using platform::x11::DisplayUnavailable;

// Sets or unsets DISPLAY for one test and puts it back afterwards.
class DisplayVariable {
public:
  explicit DisplayVariable(const char *value) {
    if (const char *old = std::getenv("DISPLAY"))
      saved_ = old;
    if (value)
      setenv("DISPLAY", value, 1);
    else
      unsetenv("DISPLAY");
  }
  ~DisplayVariable() {
    if (saved_)
      setenv("DISPLAY", saved_->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

private:
  std::optional<std::string> saved_;
};

std::string OpenFailure(const char *name) {
  try {
    Connection connection(name);
  } catch (const DisplayUnavailable &e) {
    return e.what();
  }
  return "(opened)";
}

TEST(DisplayUnavailable, NoDisplayVariable) {
  const DisplayVariable unset(nullptr);
  EXPECT_EQ(OpenFailure(nullptr), "no display (DISPLAY is not set)");
}

TEST(DisplayUnavailable, EmptyDisplayVariable) {
  const DisplayVariable empty("");
  EXPECT_EQ(OpenFailure(nullptr), "no display (DISPLAY is not set)");
}

TEST(DisplayUnavailable, NothingListening) {
  // A local socket that is not there: fails at once, without the network.
  const DisplayVariable named("unix:987");
  EXPECT_EQ(OpenFailure(nullptr), "cannot open display \"unix:987\"");
  EXPECT_EQ(OpenFailure("unix:986.0"), "cannot open display \"unix:986.0\"");
}

} // namespace
