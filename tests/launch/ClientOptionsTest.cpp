// The client's option text and command line.
#include <gtest/gtest.h>

#include "LaunchOptionsFor.h"
#include "launch/ClientOptions.h"
#include "platform/CodePage.h"

namespace vardex {
namespace {

// One table row: the name that SCOPED_TRACE prints when a check fails, the options given to
// BuildClientOptions, and the exact option text expected, trailing space included.
struct OptionsCase {
    const char* name;
    LaunchOptions options;
    std::string expected;
};

TEST(BuildClientOptions, FivePiecesInTheirFixedOrder) {
    // The rows pin down the order: /admin comes after the size for the 800*600 radio but before it
    // for the others, and radio 0 gives no size piece at all. Custom width and height texts keep
    // their bytes as typed, except that spaces, quotes, tabs and line ends are dropped, so "800
    // /public" becomes "800/public". The euro row splits its expected text only because "\x802"
    // would be read as one longer hex escape.
    const OptionsCase cases[] = {
        {"800*600", testing::LaunchOptionsFor(1, false), "/w:800 /h:600 "},
        {"800*600 forced", testing::LaunchOptionsFor(1, true), "/w:800 /h:600 /admin "},
        {"1024*768", testing::LaunchOptionsFor(2, false), "/w:1024 /h:768 "},
        {"1024*768 forced", testing::LaunchOptionsFor(2, true), "/admin /w:1024 /h:768 "},
        {"full screen", testing::LaunchOptionsFor(3, false), "/f "},
        {"full screen forced", testing::LaunchOptionsFor(3, true), "/admin /f "},
        {"custom", testing::LaunchOptionsFor(4, false, "1280", "720"), "/w:1280 /h:720 "},
        {"custom forced", testing::LaunchOptionsFor(4, true, "1280", "720"),
         "/admin /w:1280 /h:720 "},
        {"custom with empty boxes", testing::LaunchOptionsFor(4, false), "/w: /h: "},
        {"custom texts as typed", testing::LaunchOptionsFor(4, false, "12a", "\xB0\xA1"),
         "/w:12a /h:\xB0\xA1 "},
        {"custom texts cannot add options",
         testing::LaunchOptionsFor(4, false, "800 /public", "6\"00\t\r\n"),
         "/w:800/public /h:600 "},
        // The system reads 0x80 as the euro sign on its own: the quote after it is a quote.
        {"a quote after a euro sign is left out",
         testing::LaunchOptionsFor(4, false, "1\x80\"2", "3"),
         "/w:1\x80"
         "2 /h:3 "},
        {"no radio", testing::LaunchOptionsFor(0, false), ""},
        {"no radio forced", testing::LaunchOptionsFor(0, true), "/admin "},
    };
    // Every row runs, even after one fails; the trace names the row that failed.
    for (const OptionsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildClientOptions(c.options), c.expected);
    }
}

TEST(BuildClientCommandLine, QuotesThePathSoTheClientReadsItWhole) {
    struct Case {
        const char* name;
        std::string path;
        std::string options;
        std::string expected;
    };
    // Worked row: a"b\"c comes out as a\"b\\\"c, because the quote gets a backslash and the
    // backslash standing before the second quote is doubled before that quote is escaped too. 0x81
    // 0x5C is one GBK character, so its trail byte is left single even though a closing quote
    // follows it. 0x80 is a single byte, so the backslash after it is a real one and is doubled.
    const Case cases[] = {
        {"path with a space", "C:\\t\\my server", "/f ", "mstsc.exe \"C:\\t\\my server\" /f "},
        {"empty options keep the space", "/run/user/1/vardex/web", "",
         "mstsc.exe \"/run/user/1/vardex/web\" "},
        {"forced 1024*768", "P", "/admin /w:1024 /h:768 ",
         "mstsc.exe \"P\" /admin /w:1024 /h:768 "},
        {"trailing backslash is doubled before the quote", "C:\\Temp\\", "",
         "mstsc.exe \"C:\\Temp\\\\\" "},
        {"quotation mark is escaped", "a\"b\\\"c", "", "mstsc.exe \"a\\\"b\\\\\\\"c\" "},
        {"GBK trail byte 0x5C is no backslash", "x\x81\x5C", "", "mstsc.exe \"x\x81\x5C\" "},
        {"a backslash after a euro sign is one", "x\x80\\", "", "mstsc.exe \"x\x80\\\\\" "},
    };
    // Each built line starts with the client's name, then the quoted path and a space, then the
    // options unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildClientCommandLine(c.path, c.options), c.expected);
    }
}

}  // namespace
}  // namespace vardex
