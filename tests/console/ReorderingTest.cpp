// Moving the selected servers up and down: over the whole list, under a group filter and after
// a search, where each server takes the place of its shown neighbour and the others stay put.
#include <gtest/gtest.h>

#include "ConsoleTestKit.h"

namespace vardex {
namespace {

using testing::ConsoleKit;

// The three ways rows can be shown; each reordering test runs under all three.
enum class Shown { All, GroupFilter, Search };

// Label for SCOPED_TRACE, so a failure names its mode.
const char* Name(Shown shown) {
    return shown == Shown::All           ? "whole list"
           : shown == Shown::GroupFilter ? "group filter"
                                         : "search";
}

// A table of the given one-letter servers. Under a filter or a search, the table holds a hidden
// server (0, 1, 2, ...) before each shown one and one at the end; the rows show the letters.
class Moves : public ConsoleKit {
public:
    void Open(const std::string& letters, Shown shown) {
        std::vector<std::string> lines;
        for (size_t i = 0; i < letters.size(); ++i) {
            if (shown != Shown::All) {
                // The hidden rows have digit addresses, account "other" and no group, so neither
                // the g1 filter nor the search for "x" shows them.
                lines.push_back(std::to_string(i) + "|3389|other|||");
            }
            // Writes "A|3389|x|||g1" and so on, so each lettered row has account x and group g1.
            lines.push_back(std::string(1, letters[i]) + "|3389|x||" + "|g1");
        }
        if (shown != Shown::All) {
            lines.push_back(std::to_string(letters.size()) + "|3389|other|||");
        }
        WriteServers(lines);
        // The console must exist before the filter or search can be applied.
        Start();
        if (shown == Shown::GroupFilter) {
            console->AddGroup("g1");
            PickGroup("g1");
        } else if (shown == Shown::Search) {
            console->Search("x");
        }
    }
    // Joins the shown rows' one-letter addresses, for example "BACD".
    std::string Rows() const {
        std::string rows;
        for (const std::string& address : Addresses()) {
            rows += address;
        }
        return rows;
    }
    // Joins every record's address in table order, hidden ones included, for example "0B1A2C3D4".
    std::string TableOrder() const {
        std::string order;
        for (const std::string& address : TableAddresses()) {
            order += address;
        }
        return order;
    }
    // Reads the saved store text line by line on CRLF, skips lines that start with '#', and keeps
    // each line's text before its first '|', which is the address.
    std::string StoredOrder() {
        std::string order;
        const std::string text = StoreText();
        for (size_t line = 0; line < text.size();) {
            const size_t end = text.find("\r\n", line);
            if (text.compare(line, 1, "#") != 0) {
                order += text.substr(line, text.find('|', line) - line);
            }
            line = end + 2;
        }
        return order;
    }
    // Every row shows the record its item value names.
    void ExpectRowsShowTheirRecords() const {
        // RecordIndexAt maps a row to its table record; a move that left the item values stale
        // would fail here.
        for (int row = 0; row < console->RowCount(); ++row) {
            EXPECT_EQ(console->Row(row).address,
                      console->Table().At(console->RecordIndexAt(row))->address);
        }
    }
};

// Gives the table order expected when the shown letters are permuted and the digits keep their
// slots: "BACD" gives "0B1A2C3D4".
std::string Interleave(const std::string& letters) {
    std::string order;
    for (size_t i = 0; i < letters.size(); ++i) {
        order += std::to_string(i) + letters[i];
    }
    return order + std::to_string(letters.size());
}

TEST(Reordering, MovesTheSelectedServersByOnePlace) {
    struct Case {
        const char* name;
        std::string rows;
        std::vector<int> selected;
        bool up;
        std::string expected;
        std::vector<int> selectedAfter;
        bool refused;
    };
    // In "B and D up" each selected row swaps with the row above it, giving BADCEF. "A and C up"
    // is refused as a whole, so C stays put. Nothing selected is not refused, and the else branch
    // expects it still to save.
    const Case cases[] = {
        {"B up", "ABCD", {1}, true, "BACD", {0}, false},
        {"B and C up", "ABCD", {1, 2}, true, "BCAD", {0, 1}, false},
        {"B and D up", "ABCDEF", {1, 3}, true, "BADCEF", {0, 2}, false},
        {"B and C down", "ABCD", {1, 2}, false, "ADBC", {2, 3}, false},
        {"A and C up", "ABCD", {0, 2}, true, "ABCD", {0, 2}, true},
        {"B and D down", "ABCD", {1, 3}, false, "ABCD", {1, 3}, true},
        {"nothing selected", "ABCD", {}, true, "ABCD", {}, false},
        {"single row up", "A", {0}, true, "A", {0}, true},
        {"single row down", "A", {0}, false, "A", {0}, true},
    };
    for (const Shown shown : {Shown::All, Shown::GroupFilter, Shown::Search}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + Name(shown));
            Moves moves;
            moves.Open(c.rows, shown);
            moves.console->SelectionChanged(c.selected);
            const Effects effects = c.up ? moves.console->MoveUp() : moves.console->MoveDown();
            // Under a filter or a search the hidden records stay in their slots, and only the
            // lettered slots change order.
            const std::string table = shown == Shown::All ? c.expected : Interleave(c.expected);
            EXPECT_EQ(moves.TableOrder(), table);
            EXPECT_EQ(moves.Rows(), c.expected);
            // The selection follows the moved servers to their new rows.
            EXPECT_EQ(moves.console->Selection(), c.selectedAfter);
            moves.ExpectRowsShowTheirRecords();
            // A refusal shows a single information message with only an OK button and saves
            // nothing; the texts are compared exactly.
            if (c.refused) {
                ASSERT_EQ(effects.messages.size(), 1u);
                EXPECT_EQ(effects.messages[0].text, "已经到头了");
                EXPECT_EQ(effects.messages[0].title, "信息：");
                EXPECT_EQ(effects.messages[0].buttons, MessageButtons::Ok);
                EXPECT_EQ(effects.messages[0].icon, MessageIcon::None);
                EXPECT_FALSE(effects.storeSaved);
            } else {
                EXPECT_TRUE(effects.messages.empty());
                EXPECT_TRUE(effects.storeSaved);
                EXPECT_EQ(effects.selection, c.selectedAfter);
                // The saved store holds the new order of the whole table, hidden records included.
                EXPECT_EQ(moves.StoredOrder(), table);
            }
        }
    }
}

// C moves up to the first row; the commands on that row then act on C.
TEST(Reordering, CommandsFollowTheMovedServer) {
    for (const Shown shown : {Shown::All, Shown::GroupFilter, Shown::Search}) {
        SCOPED_TRACE(Name(shown));
        Moves moves;
        moves.Open("ABC", shown);
        moves.console->SelectionChanged({2});
        // Two moves carry C from row 2 to row 0.
        moves.console->MoveUp();
        moves.console->MoveUp();
        EXPECT_EQ(moves.Rows(), "CAB");
        moves.Pick({0});

        moves.console->Connect();
        ASSERT_EQ(moves.starter.programs.size(), 1u);
        // The connect argument is built from C's address and port, so the command acted on the
        // moved record.
        EXPECT_EQ(moves.starter.programs[0].arguments.at(0), "/v:C:3389");

        const Effects opened = moves.console->ModifyServer();
        ASSERT_TRUE(opened.openEditor);
        EXPECT_EQ(opened.openEditor->address, "C");
        EditorFields fields{"C", "4000", "x", "", "", "g1"};
        moves.console->ConfirmEditor(fields);
        std::string ports;
        moves.console->Table().ForEach(
            [&ports](int, const ServerRecord& r) { ports += r.address + ":" + r.port + " "; });
        // Only C's port changes; under a filter or search C now fills the second slot, after
        // hidden record 0.
        EXPECT_EQ(ports, shown == Shown::All ? "C:4000 A:3389 B:3389 "
                                             : "0:3389 C:4000 1:3389 A:3389 2:3389 B:3389 3:3389 ");
    }
}

TEST(Reordering, AnswersFollowTheServerTheyBelongTo) {
    Moves moves;
    moves.Open("ABCD", Shown::All);
    moves.console->WindowShown();
    // Only B answers, with 5ms; every other server is offline.
    moves.prober.AnswerAll(0, [](const std::string& host) { return host == "B" ? 5 : -1; });
    moves.console->Drain();
    moves.console->SelectionChanged({1});
    moves.console->MoveUp();
    // After the move B's status and picture go with it to row 0, and A's offline text goes to row
    // 1.
    EXPECT_EQ(moves.Column(3), (std::vector<std::string>{"5ms", "离线", "离线", "离线"}));
    EXPECT_EQ(moves.console->Row(0).picture, 0);
    EXPECT_EQ(moves.console->Row(1).picture, 1);
}

}  // namespace
}  // namespace vardex
