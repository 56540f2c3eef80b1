// Code page 936 conversions, as Windows makes them.
#include <gtest/gtest.h>
#include <random>

#include "platform/CodePage.h"

namespace vardex {
namespace {

TEST(CodePage, ConvertsGbkBothWays) {
    const std::string allGroups = "\xCB\xF9\xD3\xD0\xB7\xD6\xD7\xE9";  // 所有分组
    EXPECT_EQ(GbkToUtf16(allGroups), std::u16string(u"所有分组"));
    EXPECT_EQ(Utf16ToGbk(u"所有分组"), allGroups);
    EXPECT_EQ(GbkToUtf8(allGroups), std::string(u8"所有分组"));
    EXPECT_EQ(Utf8ToGbk(u8"工具"), std::string("\xB9\xA4\xBE\xDF"));
    EXPECT_EQ(GbkToUtf16("\x80"), std::u16string(u"\u20AC"));  // as Windows maps 0x80
    EXPECT_EQ(GbkToUtf16(""), std::u16string());
}

TEST(CodePage, StrictConversionsRefuseWhatTheyCannotCarry) {
    EXPECT_FALSE(Utf16ToGbk(u"emoji \U0001F600"));
    // Characters that GBK lacks and a "best fit" would store as a look-alike ("A", "2", "|").
    for (const char16_t* lookAlike : {u"\u00C0", u"\u0100", u"\u00B2", u"\u00AA", u"\u00A6"}) {
        EXPECT_FALSE(Utf16ToGbk(lookAlike)) << static_cast<int>(lookAlike[0]);
    }
    EXPECT_FALSE(GbkToUtf16("\xFF"));
    EXPECT_FALSE(GbkToUtf16("ends in a lead byte \xB0"));
    EXPECT_EQ(Utf16ToGbkLossy(u"a\U0001F600b"), "a??b");
    EXPECT_EQ(GbkToUtf16Lossy(std::string(100000, 'x')).size(), 100000u);
}

TEST(CodePage, LossyConversionGivesOneReplacementPerBadByte) {
    struct Case {
        const char* name;
        std::string gbk;
        std::u16string text;
    } const cases[] = {
        {"a lone 0xFF",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"two bad bytes", "\xFF\xFF", u"\uFFFD\uFFFD"},
        {"a lead byte before one that cannot trail",
         "\x81\x7F"
         "x",
         u"\uFFFD\x7Fx"},
        {"a lead byte at the end", "x\xB0", u"x\uFFFD"},
        {"a character after a bad byte", "\xFF\xB9\xA4", u"\uFFFD\u5DE5"},  // 工
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GbkToUtf16Lossy(c.gbk), c.text);
    }
}

TEST(CodePage, Utf8AndUtf16) {
    EXPECT_EQ(Utf8ToUtf16(u8"a\u00e9\u4e2d\U0001F600"), std::u16string(u"a\u00e9\u4e2d\U0001F600"));
    EXPECT_EQ(Utf16ToUtf8(u"a\u00e9\u4e2d\U0001F600"), std::string(u8"a\u00e9\u4e2d\U0001F600"));
    EXPECT_FALSE(Utf8ToUtf16("\xC3"));          // cut short
    EXPECT_FALSE(Utf8ToUtf16("\xC0\xAF"));      // overlong
    EXPECT_FALSE(Utf8ToUtf16("\xED\xA0\x80"));  // a surrogate
    EXPECT_FALSE(Utf16ToUtf8(std::u16string(1, u'\xD800')));
}

TEST(ReverseUtf16Text, ReversesCharactersNotBytes) {
    struct Case {
        const char* name;
        std::string text;
        std::string reversed;
    } const cases[] = {
        {"gbk folder", "\xB9\xA4\xBE\xDF", "\xBE\xDF\xB9\xA4"},  // 工具 -> 具工
        {"run directory", "C:\\Tools\\RdpMan", "naMpdR\\slooT\\:C"},
        {"mixed", "x\xB9\xA4y", "y\xB9\xA4x"},  // x工y -> y工x
        {"empty", "", ""},
        {"cut at the first zero", std::string("ab\0cd", 5), "dc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReverseUtf16Text(c.text), c.reversed);
    }
}

TEST(ReverseUtf16Text, ReversesCodeUnitsSoASurrogatePairIsSwapped) {
    // U+1F600 is D83D DE00; a GBK text cannot hold it, so the reversal is checked on its own.
    const std::u16string swapped = {u'y', 0xDE00, 0xD83D, u'x'};
    EXPECT_EQ(ReverseCodeUnits(u"x\U0001F600y"), swapped);
    EXPECT_EQ(ReverseCodeUnits(u""), std::u16string());
}

}  // namespace
}  // namespace vardex

namespace vardex {
namespace {

// Stored texts through a window and back: every byte comes back, whatever this system can read.
TEST(ShownText, StoredBytesComeBackUnchanged) {
    const std::string cases[] = {
        "plain",
        "\xBB\xFA\xB7\xBF",          // 机房
        "\xAA\xA1\xF8\xA1\xA1\x40",  // Windows' private-use pairs
        "\xBB\xFA\xFF\xB7\xBF",      // a stray 0xFF between two characters
        "ab\xB0",                    // a lead byte at the end
        "\x81 x",                    // a lead byte before a byte that is no trail
        "\x80",                      // the euro sign
        std::string("a\0b", 3),
    };
    for (const std::string& stored : cases) {
        SCOPED_TRACE(stored);
        const std::string shown = GbkToShown(stored);
        EXPECT_EQ(ShownToGbk(shown).value_or("<refused>"), stored);
        EXPECT_EQ(FirstNonGbkCharacter(shown), "");
    }
    // What reads well shows as its characters, with the unreadable byte apart.
    const std::string mixed = GbkToShown("\xBB\xFA\xFF\xB7\xBF");
    EXPECT_EQ(mixed.rfind("机", 0), 0u);
    EXPECT_EQ(mixed.substr(mixed.size() - 3), "房");
    EXPECT_EQ(mixed.find("\xEF\xBF\xBD"), std::string::npos);  // no U+FFFD
}

TEST(ShownText, AnyBytesComeBackUnchanged) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 3000; ++round) {
        std::string stored(static_cast<size_t>(round % 12), '\0');
        for (char& c : stored) {
            c = static_cast<char>(byte(random));
        }
        ASSERT_EQ(ShownToGbk(GbkToShown(stored)).value_or("<refused>"), stored);
    }
}

TEST(ShownText, TypedTextWithoutAGbkFormIsRefused) {
    EXPECT_FALSE(ShownToGbk("a😀"));
    EXPECT_EQ(FirstNonGbkCharacter("a😀b"), "😀");
    EXPECT_FALSE(ShownToGbk("\xF4\x8F\xBC"));  // the start of a kept byte, cut short
    EXPECT_FALSE(ShownToGbk("\xFF"));          // no UTF-8
}

}  // namespace
}  // namespace vardex
