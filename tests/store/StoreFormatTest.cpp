// Reading and writing the store's plaintext, byte for byte.
#include <gtest/gtest.h>

#include "store/StoreFormat.h"

namespace vardex {
namespace {

// The worked example holds two records, each of six fields split by five bars and ended by CR LF,
// then the admin, Start, x and y settings and the password line. Its size is 45 + 30 + 10 + 10 + 9
// + 8 + 16 = 128 bytes. The second record's empty group leaves the line ending "db|".
const std::string kWorkedExample =
    "192.168.1.10|3389|Administrator||web|Office\r\n"
    "192.168.1.20|3390|admin||db|\r\n"
    "#admin:1\r\n"
    "#Start:4\r\n"
    "#x:1280\r\n"
    "#y:800\r\n"
    "#LoadinPass:<>\r\n";

// Collects the records in the order ForEach visits them; the record index ForEach passes is not
// needed here.
std::vector<ServerRecord> Records(const ServerTable& table) {
    std::vector<ServerRecord> out;
    table.ForEach([&out](int, const ServerRecord& r) { out.push_back(r); });
    return out;
}

// Reading the example and writing it back through WindowSettings must give the same bytes. So
// BuildStorePlaintext writes records first, then admin, Start, x, y and the password line last,
// with nothing added or dropped.
TEST(StoreFormat, WorkedExampleReadsBackAndWritesTheSameBytes) {
    // Pins the example's size, so an edit to the constant shows here before the prefix loop below,
    // which cuts it at every size from 1 to 127.
    ASSERT_EQ(kWorkedExample.size(), 128u);
    ServerTable table;
    const StoreSettings stored = ApplyStore(kWorkedExample, table);
    const auto records = Records(table);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].address, "192.168.1.10");
    EXPECT_EQ(records[0].port, "3389");
    EXPECT_EQ(records[0].account, "Administrator");
    EXPECT_EQ(records[0].password, "");
    EXPECT_EQ(records[0].remark, "web");
    EXPECT_EQ(records[0].group, "Office");
    EXPECT_EQ(records[1].remark, "db");
    EXPECT_EQ(records[1].group, "");
    for (const auto& r : records) {
        // The store carries no status, so every record read back starts as not pinged.
        EXPECT_EQ(r.status, kStatusNotPinged);
    }
    EXPECT_EQ(stored.admin, true);
    EXPECT_EQ(stored.resolutionChoice, 4);
    EXPECT_EQ(stored.customWidth, "1280");
    EXPECT_EQ(stored.customHeight, "800");
    // "<>" holds an empty startup password.
    EXPECT_EQ(StartupPasswordIn(kWorkedExample), "");

    WindowSettings settings;
    settings.Apply(stored);
    EXPECT_EQ(BuildStorePlaintext(table, settings, ""), kWorkedExample);
}

// Defaults write no admin line, Start:2 and empty sizes: 10 + 5 + 5 + 16 = 36 bytes.
TEST(StoreFormat, EmptyTableWithDefaultsIsThirtySixBytes) {
    ServerTable table;
    const std::string text = BuildStorePlaintext(table, WindowSettings{}, "");
    EXPECT_EQ(text, "#Start:2\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n");
    EXPECT_EQ(text.size(), 36u);
}

// Choice 0 writes no Start line at all, as the expected text shows. Choices 1 to 4 each write a
// line that reads back as the same choice.
TEST(StoreFormat, WritesEachResolutionAndThePassword) {
    ServerTable table;
    WindowSettings settings;
    settings.resolutionChoice = 0;
    settings.customWidth = "1280";
    EXPECT_EQ(BuildStorePlaintext(table, settings, "pw"), "#x:1280\r\n#y:\r\n#LoadinPass:<pw>\r\n");
    for (int choice = 1; choice <= 4; ++choice) {
        settings.resolutionChoice = choice;
        ServerTable readBack;
        EXPECT_EQ(ApplyStore(BuildStorePlaintext(table, settings, ""), readBack).resolutionChoice,
                  choice);
    }
}

// One read case. The name serves both as the printed parameter and as the generated test name. An
// unset optional in settings means the text set nothing.
struct ReadCase {
    const char* name;
    std::string text;
    std::vector<std::vector<std::string>>
        records;  // address, port, account, password, remark, group
    StoreSettings settings;
    std::string password;
    friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ApplyStore_ : public ::testing::TestWithParam<ReadCase> {};

// Each record is flattened to its six fields so a whole table compares at once. The password is
// read by StartupPasswordIn from the same text, apart from ApplyStore.
TEST_P(ApplyStore_, ReadsRecordsSettingsAndPassword) {
    const ReadCase& c = GetParam();
    ServerTable table;
    const StoreSettings got = ApplyStore(c.text, table);
    std::vector<std::vector<std::string>> records;
    for (const auto& r : Records(table)) {
        records.push_back({r.address, r.port, r.account, r.password, r.remark, r.group});
    }
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(got.admin, c.settings.admin);
    EXPECT_EQ(got.resolutionChoice, c.settings.resolutionChoice);
    EXPECT_EQ(got.customWidth, c.settings.customWidth);
    EXPECT_EQ(got.customHeight, c.settings.customHeight);
    EXPECT_EQ(StartupPasswordIn(c.text), c.password);
}

// Builds expected settings; an empty optional stands for a setting the text leaves unset.
StoreSettings Settings(std::optional<bool> admin, std::optional<int> choice,
                       std::optional<std::string> width = {},
                       std::optional<std::string> height = {}) {
    return StoreSettings{admin, choice, width, height};
}

// A "\x81" lead byte takes the following "|" as its second byte, so the bar splits no field. A
// line holding "#x:" anywhere sets the width to what follows, up to CR LF. Text stops at the first
// zero byte and at a last line without CR LF. The password runs to its first ">".
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyStore_,
    ::testing::Values(
        ReadCase{"empty", "", {}, {}, ""},
        ReadCase{"emptyFieldsStayEmpty",
                 "10.0.0.1|3389||||\r\n",
                 {{"10.0.0.1", "3389", "", "", "", ""}},
                 {},
                 ""},
        // A record has six fields; a line with more or fewer is broken and no server.
        ReadCase{"singleFieldIsNoRecord", "10.0.0.1\r\n", {}, {}, ""},
        ReadCase{"twoFieldsAreNoRecord", "10.0.0.1|3389\r\n", {}, {}, ""},
        ReadCase{"fiveFieldsAreNoRecord", "a|b|c|d|e\r\n", {}, {}, ""},
        ReadCase{"sevenFieldsAreNoRecord", "a|b|c|d|e|f|g\r\n", {}, {}, ""},
        ReadCase{"aBarAfterTheGroupIsNoRecord", "a|b|c|d|e|f|\r\n", {}, {}, ""},
        ReadCase{"loneLineFeedIsNoRecord", "a|b|c\nd|e|f|g\r\n", {}, {}, ""},
        ReadCase{"brokenLineBetweenRecords",
                 "a|1||||\r\nb|2\r\nc|3||||\r\n",
                 {{"a", "1", "", "", "", ""}, {"c", "3", "", "", "", ""}},
                 {},
                 ""},
        ReadCase{"gbkTrailByteInRemark",
                 "h|1|u|p|\x81|x|g\r\n",
                 {{"h", "1", "u", "p", "\x81|x", "g"}},
                 {},
                 ""},
        ReadCase{"adminZeroChangesNothing", "#admin:0\r\n", {}, {}, ""},
        ReadCase{"startNineClearsAll", "#Start:9\r\n", {}, Settings({}, 0), ""},
        ReadCase{"laterLineWins", "#Start:1\r\n#Start:3\r\n", {}, Settings({}, 3), ""},
        ReadCase{"adminLineIsNoStartLine", "#Start:3#admin:1\r\n", {}, Settings(true, {}), ""},
        ReadCase{"emptySizesStayEmpty", "#x:\r\n#y:\r\n", {}, Settings({}, {}, "", ""), ""},
        // A last line without its CR LF was cut off, perhaps inside its last field.
        ReadCase{"cutLastRecordIsNoServer",
                 "a|1||||Office\r\nb|2||||Off",
                 {{"a", "1", "", "", "", "Office"}},
                 {},
                 ""},
        ReadCase{"cutLastSettingIsNoSetting", "#x:1280\r\n#x:12", {}, Settings({}, {}, "1280"), ""},
        ReadCase{"recordLineAlsoSetsASetting",
                 "h|p#x:99||||\r\n",
                 {{"h", "p#x:99", "", "", "", ""}},
                 Settings({}, {}, "99||||"),
                 ""},
        ReadCase{"stopsAtTheFirstZeroByte",
                 std::string("a|b||||\r\n\0c|d||||\r\n", 19),
                 {{"a", "b", "", "", "", ""}},
                 {},
                 ""},
        // The text ends at a zero byte, so the line it cuts is cut off too.
        ReadCase{"lineCutByAZeroIsNoRecord", std::string("a|b|||\xB0\0c", 9), {}, {}, ""},
        ReadCase{"wholeCharacterAtTheEnd",
                 "a|b||||\x81\x81\r\n",
                 {{"a", "b", "", "", "", "\x81\x81"}},
                 {},
                 ""},
        ReadCase{"passwordLine", "#LoadinPass:<s3cret>\r\n", {}, {}, "s3cret"},
        ReadCase{"brokenPasswordLine", "#LoadinPass:<s3cret\r\n", {}, {}, ""},
        ReadCase{"laterBrokenPasswordLineEmptiesAll",
                 "#LoadinPass:<one>\r\n#LoadinPass:<two\r\n",
                 {},
                 {},
                 ""},
        ReadCase{"passwordCutAtItsFirstClose", "#LoadinPass:<a>b>\r\n", {}, {}, "a"}),
    [](const auto& test) { return std::string(test.param.name); });

// What the program writes reads whole; every way a store can be cut or damaged does not.
TEST(StoreFormat, AStoreIsWholeOnlyAsThisProgramWritesIt) {
    using Kind = StoreFlaw::Kind;
    // The same 36 bytes that an empty table with default settings builds to.
    const std::string kEmptyStore = "#Start:2\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n";
    struct Case {
        const char* name;
        std::string text;
        Kind kind;
        size_t line;
    } const cases[] = {
        {"worked example", kWorkedExample, Kind::Whole, 0},
        {"empty store", kEmptyStore, Kind::Whole, 0},
        {"nothing at all", "", Kind::Whole, 0},
        {"every setting and a password",
         "#admin:1\r\n#Start:1\r\n#Start:4\r\n#x:\xB9\xA4\r\n#y:7\r\n#LoadinPass:<p\x81>>\r\n",
         Kind::Whole, 0},
        {"trail byte like a bar", "h|1|u|p|\x81|x|g\r\n#LoadinPass:<>\r\n", Kind::Whole, 0},
        {"trail byte like a CR", "h|1|\x81\r||x|\r\n#LoadinPass:<>\r\n", Kind::Whole, 0},
        {"no password line", "a|1||||\r\n#x:\r\n", Kind::Unfinished, 3},
        {"cut after the password", "#LoadinPass:<>", Kind::Unfinished, 1},
        {"zeros", std::string(36, '\0'), Kind::ForeignBytes, 1},
        {"zero after a record", std::string("a|1||||\r\n\0", 10), Kind::ForeignBytes, 2},
        {"lone line feed", "a|1||\n||\r\n#LoadinPass:<>\r\n", Kind::ForeignBytes, 1},
        {"two fields", "a|1||||\r\nb|2\r\n#LoadinPass:<>\r\n", Kind::BrokenLine, 2},
        {"seven fields", "a|1|||||\r\n#LoadinPass:<>\r\n", Kind::BrokenLine, 1},
        {"blank line", "\r\n#LoadinPass:<>\r\n", Kind::BrokenLine, 1},
        {"admin off", "#admin:0\r\n#LoadinPass:<>\r\n", Kind::BrokenLine, 1},
        {"no such resolution", "#Start:9\r\n#LoadinPass:<>\r\n", Kind::BrokenLine, 1},
        {"a close inside the password", "#LoadinPass:<a>b>\r\n", Kind::BrokenLine, 1},
        {"a line after the password", kEmptyStore + "a|1||||\r\n", Kind::BrokenLine, 5},
        {"two password lines", "#LoadinPass:<>\r\n#LoadinPass:<>\r\n", Kind::BrokenLine, 2},
    };
    // For each case, the kind and the line must match, and StoreFlawText must be empty exactly
    // when the store is whole.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StoreFlaw flaw = FindStoreFlaw(c.text);
        EXPECT_EQ(flaw.kind, c.kind);
        EXPECT_EQ(flaw.line, c.line);
        EXPECT_EQ(StoreFlawText(flaw).empty(), c.kind == Kind::Whole);
    }
    // Cut anywhere, the store is told to be unfinished.
    for (size_t size = 1; size < kWorkedExample.size(); ++size) {
        // The trace shows which prefix length failed.
        SCOPED_TRACE(size);
        // Even a cut that falls just after a CR LF leaves the store unfinished, because only the
        // closing password line makes a store whole.
        EXPECT_EQ(FindStoreFlaw(kWorkedExample.substr(0, size)).kind, Kind::Unfinished);
    }
}

// Round-trips a large table to check that reading and writing agree at scale, not only on the
// small cases.
TEST(StoreFormat, HundredThousandServersRoundTripByteIdentical) {
    ServerTable table;
    for (int i = 0; i < 100000; ++i) {
        ServerRecord r;
        r.address = "10." + std::to_string(i / 65536) + "." + std::to_string(i / 256 % 256) + "." +
                    std::to_string(i % 256);
        r.port = "3389";
        r.account = "Administrator";
        // The largest product, 99999 * 7919 = 791,892,081, stays inside int.
        r.password = "pw" + std::to_string(i * 7919);
        r.remark = "\xB7\xFE\xCE\xF1\xC6\xF7" + std::to_string(i);  // 服务器 + number
        // Every third record, those with i divisible by 3, has an empty group, so empty last
        // fields are covered.
        r.group = i % 3 ? "Web" : "";
        table.Append(r);
    }
    WindowSettings settings;
    settings.admin = true;
    const std::string text = BuildStorePlaintext(table, settings, "pass");
    // FindStoreFlaw converts to false when the store is whole.
    EXPECT_FALSE(FindStoreFlaw(text));
    ServerTable readBack;
    WindowSettings readSettings;
    readSettings.Apply(ApplyStore(text, readBack));
    ASSERT_EQ(readBack.Count(), 100000);
    // The rebuild takes its password from the text, so the password line is checked for byte
    // identity as well.
    EXPECT_EQ(BuildStorePlaintext(readBack, readSettings, StartupPasswordIn(text)), text);
}

// UnstorableTextIn gives the piece that stops a field from being stored, or an empty string when
// the field can be stored. A GBK lead byte hides the byte after it, so "\x81|" is one character
// and passes.
TEST(StoreFormat, FindsWhatAFieldCannotCarry) {
    const std::pair<std::string, std::string> fields[] = {
        {"plain", ""},
        {"a|b", "|"},
        {"line\nbreak", "\n"},
        {"line\rbreak", "\r"},
        {"x#admin:1", "#admin:"},
        {"#Start:1", "#Start:"},
        {"#x:", "#x:"},
        {"#y:", "#y:"},
        {"#LoadinPass:<", "#LoadinPass:<"},
        {"b|#x:", "|"},
        {"\x81|", ""},  // "|" is the trail byte of a GBK character
        {"a>b", ""},
        // A zero byte ends the text, wherever it stands.
        {std::string("a\0b", 3), std::string("\0", 1)},
        {std::string("a\x81\0|", 4), std::string("\0", 1)},
        // A last lead byte without its second byte, such as the euro sign 0x80, would take
        // the "|" after it; the same byte inside the field is half of a character.
        {"price \x80", "\x80"},
        {"\x80 price", ""},
        {"\xB7\xFE\x80", "\x80"},
        {"\x81\x81", ""},
        {"a|\x80", "|"},
    };
    // The field goes into the trace so a failure names it.
    for (const auto& [field, bad] : fields) {
        SCOPED_TRACE(field);
        // In "a|\x80", the bar is reported rather than the lead byte at the end.
        EXPECT_EQ(UnstorableTextIn(field), bad);
    }
    // In a password, ">" would close the line early, so it is refused where a field allows it.
    EXPECT_EQ(UnstorablePasswordTextIn("a>b"), ">");
    // For "a|b>", the bar is reported, not the ">" after it.
    EXPECT_EQ(UnstorablePasswordTextIn("a|b>"), "|");
    EXPECT_EQ(UnstorablePasswordTextIn("ok"), "");
    EXPECT_EQ(UnstorablePasswordTextIn("pw\x80"), "\x80");
    EXPECT_EQ(UnstorablePasswordTextIn("pw\x80>"), "");  // 0x80 ">" is one character
}

// What UnstorableTextIn lets through comes back as it went in; what it refuses would not.
TEST(StoreFormat, RefusedFieldsWouldComeBackChanged) {
    // Both fields are refused: a lead byte with no second byte, and a zero byte that ends the
    // text.
    const std::string fields[] = {"price \x80", std::string("a\0b", 3)};
    for (const std::string& field : fields) {
        SCOPED_TRACE(field);
        // The round trip below only means something for fields that are refused.
        ASSERT_NE(UnstorableTextIn(field), "");
        ServerTable table;
        ServerRecord record;
        record.remark = field;
        record.group = "Web";
        table.Append(record);
        ServerTable readBack;
        // A lone 0x80 at the end would take the next "|", and a zero would end the text. Either
        // way the remark or the group read back differs.
        ApplyStore(BuildStorePlaintext(table, WindowSettings{}, ""), readBack);
        const auto back = readBack.At(1);
        // The record At(1) gives must be absent or differ from what was stored.
        EXPECT_FALSE(back && back->remark == field && back->group == "Web");
    }
    // A startup password that ends in half a character loses its ">" and reads back as none.
    EXPECT_EQ(StartupPasswordIn(BuildStorePlaintext(ServerTable{}, WindowSettings{}, "pw\x80")),
              "");
}

}  // namespace
}  // namespace vardex
