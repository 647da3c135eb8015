/*
 * Checks the search for a counter by name in the packed list of system counters an X server sends.
 * Wire builds such a list from plain entries, and the tests search it whole, then cut short. The
 * search gets a byte size and an entry count separately, and must respect both.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/x11/sampling/system_counters.h"

namespace {

using platform::x11::FindSystemCounter;

struct Entry {
  std::uint32_t counter;
  std::string name;
};

// The entries as the server lays them out: a 14-byte head, the name, padding to 4 bytes.
std::vector<std::uint8_t> Wire(const std::vector<Entry> &entries) {
  std::vector<std::uint8_t> bytes;
  for (const Entry &e : entries) {
    const std::size_t at = bytes.size();
    // Rounds the entry up to a multiple of 4: "IDLETIME" needs 14 + 8 = 22 bytes and takes 24, and
    // an empty name takes 16. The 0xEE filler keeps padding from passing for zeros.
    bytes.resize(at + (14 + e.name.size() + 3) / 4 * 4, 0xEE);
    // memcpy writes the fields in the machine's own byte order and needs no alignment.
    std::memcpy(&bytes[at], &e.counter, 4);
    std::memset(&bytes[at + 4], 0, 8); // resolution
    const auto length = static_cast<std::uint16_t>(e.name.size());
    std::memcpy(&bytes[at + 12], &length, 2);
    std::memcpy(&bytes[at + 14], e.name.data(), e.name.size());
  }
  return bytes;
}

TEST(SystemCounters, FindsANameAfterEntriesOfEveryPadding) {
  // Heads plus names of 10, 8, 16, 1 and 0 bytes: every remainder of 4.
  const std::vector<Entry> list = {{61, "SERVERTIME"}, {62, "IDLETIME"}, {1297, "DEVICEIDLETIME 2"},
                                   {7, "X"},           {8, ""},          {99, "LAST"}};
  const auto bytes = Wire(list);
  for (const Entry &e : list)
    EXPECT_EQ(FindSystemCounter(bytes.data(), bytes.size(), list.size(), e.name), e.counter)
        << "'" << e.name << "'";
  // The whole name must match: neither a name short of its last letter nor one short of its first
  // finds SERVERTIME.
  EXPECT_EQ(FindSystemCounter(bytes.data(), bytes.size(), list.size(), "SERVERTIM"), std::nullopt);
  EXPECT_EQ(FindSystemCounter(bytes.data(), bytes.size(), list.size(), "ERVERTIME"), std::nullopt);
}

TEST(SystemCounters, AListShorterThanItsCountEndsTheSearch) {
  const auto bytes = Wire({{5, "IDLETIME"}, {61, "SERVERTIME"}});
  struct Case {
    const char *what;
    std::size_t bytes;
    std::uint32_t count;
  };
  // The first entry fills 24 bytes, so each cut falls in the second, the one searched for.
  const Case cases[] = {
      {"more entries counted than sent", bytes.size(), 3},
      {"cut inside the second head", 24 + 10, 2},
      {"cut inside the second name", 24 + 14 + 4, 2},
      {"nothing", 0, 2},
  };
  for (const Case &c : cases) {
    // Copied to a buffer of exactly that size, so that a read past it is caught.
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + c.bytes);
    const auto found = FindSystemCounter(cut.data(), cut.size(), c.count, "SERVERTIME");
    // The second entry is complete at 24 + 14 + 10 = 48 bytes. Only the first case has that many,
    // and there the name is found before the overstated count matters.
    EXPECT_EQ(found, c.bytes >= 24 + 14 + 10 ? std::optional<std::uint32_t>(61) : std::nullopt)
        << c.what;
  }
}

} // namespace
