// The per-host device value: 76 when missing, never changed, split at the last backslash.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "FakeRegistry.h"
#include "launch/LocalDevices.h"

namespace vardex {
namespace {

// The values are expected under this key, named relative to the user's hive. An address containing
// backslashes extends this key instead of naming a value.
const std::string kKey = "Software\\Microsoft\\Terminal Server Client\\LocalDevices";

using vardex::testing::FakeRegistry;

TEST(EnsureLocalDevicesValue, WritesOnlyAMissingValue) {
    // before and after map each (key, value name) pair to its DWORD data, so a whole registry
    // state can be set up and compared in one step.
    struct Case {
        const char* name;
        std::string address;
        std::map<std::pair<std::string, std::string>, uint32_t> before;
        LocalDevicesOutcome outcome;
        std::map<std::pair<std::string, std::string>, uint32_t> after;
    };
    const Case cases[] = {
        {"missing value becomes 76",
         "192.168.1.10",
         {},
         LocalDevicesOutcome::Written,
         {{{kKey, "192.168.1.10"}, 76}}},
        {"existing value of any data is left",
         "192.168.1.10",
         {{{kKey, "192.168.1.10"}, 13}},
         LocalDevicesOutcome::AlreadyThere,
         {{{kKey, "192.168.1.10"}, 13}}},
        {"other hosts do not count",
         "10.0.0.2",
         {{{kKey, "10.0.0.1"}, 76}},
         LocalDevicesOutcome::Written,
         {{{kKey, "10.0.0.1"}, 76}, {{kKey, "10.0.0.2"}, 76}}},
        {"empty address is the unnamed value",
         "",
         {},
         LocalDevicesOutcome::Written,
         {{{kKey, ""}, 76}}},
        {"split at the last backslash",
         "a\\b\\host",
         {},
         LocalDevicesOutcome::Written,
         {{{kKey + "\\a\\b", "host"}, 76}}},
        {"a GBK trail byte 0x5C is no backslash",
         "\x81\x5Chost",
         {},
         LocalDevicesOutcome::Written,
         {{{kKey, "\x81\x5Chost"}, 76}}},
    };
    // Each case gets a fresh FakeRegistry seeded with its own before state, so writes from one
    // case never show up in another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRegistry registry;
        registry.values = c.before;
        EXPECT_EQ(EnsureLocalDevicesValue(registry, c.address), c.outcome);
        // Comparing the whole map also proves that nothing beyond the one expected value was
        // written or changed.
        EXPECT_EQ(registry.values, c.after);
    }
}

// failLookups makes every existence check fail. The result must be Failed with values still empty,
// so a write only ever follows a lookup that gave an answer.
TEST(EnsureLocalDevicesValue, WritesNothingWhenItCannotTellWhetherTheValueExists) {
    FakeRegistry registry;
    registry.failLookups = true;
    EXPECT_EQ(EnsureLocalDevicesValue(registry, "host"), LocalDevicesOutcome::Failed);
    EXPECT_TRUE(registry.values.empty());
}

}  // namespace
}  // namespace vardex
