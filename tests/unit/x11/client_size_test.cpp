/*
 * Turns each table row into a form definition, passes it through ClientSizeOf and compares all six
 * numbers of the result. An axis gets limits only where its outer minimum and maximum are equal,
 * and those limits are the stored client size.
 */
#include <gtest/gtest.h>

#include "platform/x11/windows/client_size.h"

namespace {

using platform::FormDef;
using platform::x11::ClientSize;
using platform::x11::ClientSizeOf;

struct Case {
  const char *what;
  int clientWidth, clientHeight, minWidth, minHeight, maxWidth, maxHeight;
  // In this order: width, height, min width, min height, max width, max height, with 0 for no
  // limit. Outer widths 200 and 200 give client limits of 184, the stored width, not 200.
  ClientSize expected;
};

// Columns: stored client width and height; outer min width, min height, max width, max height.
// clang-format off
const Case kCases[] = {
    {"outer size fixed: the client is fixed at its stored size",
     184, 122, 200, 160, 200, 160, {184, 122, 184, 122, 184, 122}},
    {"only the width fixed", 184, 122, 200, 0, 200, 0, {184, 122, 184, 0, 184, 0}},
    {"outer bounds that do not fix the size say nothing about the client",
     184, 122, 100, 100, 300, 300, {184, 122, 0, 0, 0, 0}},
    {"a minimum alone", 184, 122, 200, 160, 0, 0, {184, 122, 0, 0, 0, 0}},
    {"no constraints", 300, 200, 0, 0, 0, 0, {300, 200, 0, 0, 0, 0}},
    {"an empty stored size still makes a window", 0, -5, 0, 0, 0, 0, {1, 1, 0, 0, 0, 0}},
};
// clang-format on

TEST(ClientSize, TheXWindowIsTheStoredClientArea) {
  for (const Case &c : kCases) {
    // A fresh definition for each row keeps one row's bounds out of the next.
    FormDef def;
    def.clientWidth = c.clientWidth, def.clientHeight = c.clientHeight;
    def.minWidth = c.minWidth, def.minHeight = c.minHeight;
    def.maxWidth = c.maxWidth, def.maxHeight = c.maxHeight;
    const ClientSize s = ClientSizeOf(def);
    const ClientSize &e = c.expected;
    EXPECT_EQ(s.width, e.width) << c.what;
    EXPECT_EQ(s.height, e.height) << c.what;
    EXPECT_EQ(s.minWidth, e.minWidth) << c.what;
    EXPECT_EQ(s.minHeight, e.minHeight) << c.what;
    EXPECT_EQ(s.maxWidth, e.maxWidth) << c.what;
    EXPECT_EQ(s.maxHeight, e.maxHeight) << c.what;
  }
}

} // namespace
