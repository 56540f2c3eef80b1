// The table's identity rules: 1-based indices, serial numbers that follow their record.
#include <gtest/gtest.h>

#include <thread>

#include "store/ServerTable.h"

namespace vardex {
namespace {

ServerRecord Named(const std::string& address) {
    ServerRecord r;
    r.address = address;
    return r;
}

TEST(ServerTable, IndicesAreOneBasedAndDense) {
    ServerTable table;
    EXPECT_EQ(table.Append(Named("A")), 1);
    EXPECT_EQ(table.Append(Named("B")), 2);
    EXPECT_EQ(table.Append(Named("C")), 3);
    table.RemoveAt(2);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.At(2)->address, "C");
    EXPECT_FALSE(table.At(0));
    EXPECT_FALSE(table.At(3));
    table.RemoveAt(7);  // outside: nothing happens
    EXPECT_EQ(table.Count(), 2);
}

TEST(ServerTable, SerialsAreUniqueAndMoveWithTheirRecord) {
    ServerTable table;
    table.Append(Named("A"));
    table.Append(Named("B"));
    const uint64_t a = table.At(1)->serial;
    const uint64_t b = table.At(2)->serial;
    EXPECT_NE(a, b);
    table.SwapAt(1, 2);
    EXPECT_EQ(table.At(1)->address, "B");
    EXPECT_EQ(table.At(1)->serial, b);
    EXPECT_FALSE(table.SetStatusIfSame(1, a, kStatusOnline));
    EXPECT_TRUE(table.SetStatusIfSame(2, a, kStatusOnline));
    EXPECT_EQ(table.At(2)->status, kStatusOnline);
    EXPECT_EQ(table.At(1)->status, kStatusNotPinged);
    // A record appended after a removal never reuses a serial.
    table.RemoveAt(2);
    table.Append(Named("C"));
    EXPECT_NE(table.At(2)->serial, a);
}

// The status stays; an answer still on its way belongs to the record only while the address
// it was sent to is the record's address.
TEST(ServerTable, ReplaceKeepsStatusAndTheSerialOfTheSameServer) {
    ServerTable table;
    table.Append(Named("A"));
    table.SetStatusAt(1, kStatusOffline);
    const uint64_t serial = table.At(1)->serial;
    const std::string port = table.At(1)->port;
    table.ReplaceAt(1, "A", port, "u", "pw", "r", "g");
    const ServerRecord r = *table.At(1);
    EXPECT_EQ(r.address + r.account + r.password + r.remark + r.group, "Aupwrg");
    EXPECT_EQ(r.status, kStatusOffline);
    EXPECT_EQ(r.serial, serial);

    // Another address or port is another server for answers still on their way.
    for (const auto& [address, newPort] :
         {std::pair<std::string, std::string>{"B", port}, {"A", port + "1"}}) {
        SCOPED_TRACE(address + ":" + newPort);
        table.ReplaceAt(1, "A", port, "u", "pw", "r", "g");
        const uint64_t before = table.At(1)->serial;
        table.ReplaceAt(1, address, newPort, "u", "pw", "r", "g");
        EXPECT_EQ(table.At(1)->status, kStatusOffline);
        EXPECT_FALSE(table.SetStatusIfSame(1, before, kStatusOnline));
        EXPECT_EQ(table.At(1)->status, kStatusOffline);
    }
}

TEST(ServerTable, StatusWritesFromAnotherThreadAreSafe) {
    ServerTable table;
    for (int i = 0; i < 100; ++i) {
        table.Append(Named(std::to_string(i)));
    }
    std::thread worker([&table] {
        for (int round = 0; round < 200; ++round) {
            for (int i = 1; i <= table.Count(); ++i) {
                if (auto r = table.At(i)) {
                    table.SetStatusIfSame(i, r->serial, kStatusOnline);
                }
            }
        }
    });
    for (int round = 0; round < 200; ++round) {
        table.SwapAt(1, 2);
        table.Append(Named("x"));
        table.RemoveAt(table.Count());
    }
    worker.join();
    EXPECT_EQ(table.Count(), 100);
}

}  // namespace
}  // namespace vardex
