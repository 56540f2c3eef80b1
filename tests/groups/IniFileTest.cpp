// Reading and writing one INI value on the file's bytes: names, blanks, quotes, line ends, the
// read limit, the Unicode files, and everything else in the file kept byte for byte.
#include <gtest/gtest.h>

#include "groups/IniFile.h"
#include "platform/CodePage.h"

namespace vardex {
namespace {

// The section, key and a value of the group file, in GBK and as UTF-16.
const std::string kIniSection = "\xD7\xE9\xBA\xCF\xBF\xF2";                 // 组合框
const std::string kIniKey = "\xD7\xE9\xBA\xCF\xBF\xF2\x31";                 // 组合框1
const std::string kValue = "\xCB\xF9\xD3\xD0\xB7\xD6\xD7\xE9<|>0<||>0<|>";  // 所有分组<|>...

enum class Form { Utf16Le, Utf16Be, Utf8, Utf16LeWithoutMark };

// text as a file in form, its byte order mark first.
std::string FileOf(std::u16string_view text, Form form) {
    if (form == Form::Utf8) {
        return "\xEF\xBB\xBF" + *Utf16ToUtf8(text);
    }
    const bool little = form != Form::Utf16Be;
    std::string bytes = form == Form::Utf16LeWithoutMark ? "" : little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

TEST(IniFile, ReadsTheValueOfTheKeyInItsSection) {
    struct Case {
        const char* name;
        std::string file;
        std::string section;
        std::string key;
        std::string value;
    } const cases[] = {
        {"plain", "[s]\r\nk=v\r\n", "s", "k", "v"},
        {"ascii case ignored", "[SeC]\nKEY=v", "sec", "key", "v"},
        {"blanks dropped", "[s]\n  k \t=  \t v w \t \r\n", "s", "k", "v w"},
        {"double quotes dropped", "[s]\nk= \"v w\" ", "s", "k", "v w"},
        {"single quotes dropped", "[s]\nk= 'v w' ", "s", "k", "v w"},
        {"quotes of two kinds kept", "[s]\nk='v\"", "s", "k", "'v\""},
        {"a lone quote kept", "[s]\nk=\"", "s", "k", "\""},
        {"empty value", "[s]\nk=\nj=x", "s", "k", ""},
        {"equals sign in the value", "[s]\nk=a=b", "s", "k", "a=b"},
        {"blanks around the header", " [ s ] \nk=v", "s", "k", "v"},
        {"first of two keys", "[s]\nk=1\nk=2", "s", "k", "1"},
        {"first of two sections", "[s]\nj=1\n[s]\nk=2", "s", "k", ""},
        {"missing section", "[t]\nk=v", "s", "k", ""},
        {"missing key", "[s]\nj=v", "s", "k", ""},
        {"key of the next section", "[s]\nj=v\n[t]\nk=w", "s", "k", ""},
        {"key before every section", "k=v\n[s]\n", "s", "k", ""},
        {"comment is no key", "[s]\n;k=v", "s", "k", ""},
        {"line without equals sign", "[s]\nk\nk=v", "s", "k", "v"},
        {"lone CR at the end", "[s]\nk=v\r", "s", "k", "v"},
        {"lines ending in CR alone", "[s]\rj=1\rk=v\r[t]\rk=w\r", "s", "k", "v"},
        {"a zero ends the value", std::string("[s]\nk=a\0b\nj=c", 14), "s", "k", "a"},
        {"gbk names and value",
         "[\xD7\xE9\xBA\xCF\xBF\xF2]\r\n\xD7\xE9\xBA\xCF\xBF\xF2\x31=\xCB\xF9\xD3\xD0\r\n",
         "\xD7\xE9\xBA\xCF\xBF\xF2", "\xD7\xE9\xBA\xCF\xBF\xF2\x31", "\xCB\xF9\xD3\xD0"},
        // A trail byte that looks like "]" does not end the header, and one that looks like a
        // letter is no letter: its case is not folded.
        {"trail byte like ]", "[\x81\x5D]\nk=v", "\x81\x5D", "k", "v"},
        {"trail byte like A", "[\x81\x41]\nk=v", "\x81\x61", "k", ""},
        {"empty file", "", "s", "k", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadIniValue(c.file, c.section, c.key), c.value);
    }
}

TEST(IniFile, ReadsAtMost10239BytesAndNeverHalfACharacter) {
    const std::string limit(kMaxIniValueBytes, 'a');
    EXPECT_EQ(ReadIniValue("[s]\nk=" + limit + "\n", "s", "k"), limit);
    EXPECT_EQ(ReadIniValue("[s]\nk=  " + limit + "bcd  \n", "s", "k"), limit);
    // 工 would take bytes 10239 and 10240: it is left out whole.
    const std::string shortOfOne(kMaxIniValueBytes - 1, 'a');
    EXPECT_EQ(ReadIniValue("[s]\nk=" + shortOfOne + "\xB9\xA4", "s", "k"), shortOfOne);
    const std::string shortOfTwo(kMaxIniValueBytes - 2, 'a');
    EXPECT_EQ(ReadIniValue("[s]\nk=" + shortOfTwo + "\xB9\xA4z", "s", "k"),
              shortOfTwo + "\xB9\xA4");
}

// What the profile functions read: Unicode files by their byte order mark, and what they cannot
// read whole is told.
TEST(IniFile, ReadsUnicodeFilesAndTellsWhatItCannotReadWhole) {
    using Problem = IniValueRead::Problem;
    const std::u16string groups = u"[组合框]\r\n组合框1=所有分组<|>0<||>0<|>\r\n";
    const std::string tooLong(kMaxIniValueBytes + 1, 'a');
    struct Case {
        const char* name;
        std::string file;
        TextEncoding encoding;
        Problem problem;
        std::string value;
    } const cases[] = {
        {"GBK", "[" + kIniSection + "]\r\n" + kIniKey + "=" + kValue + "\r\n", TextEncoding::Gbk,
         Problem::None, kValue},
        {"UTF-16LE", FileOf(groups, Form::Utf16Le), TextEncoding::Utf16Le, Problem::None, kValue},
        {"UTF-16BE", FileOf(groups, Form::Utf16Be), TextEncoding::Utf16Be, Problem::None, kValue},
        {"UTF-8", FileOf(groups, Form::Utf8), TextEncoding::Utf8, Problem::None, kValue},
        {"no file", "", TextEncoding::Gbk, Problem::None, ""},
        {"UTF-16 without its mark", FileOf(groups, Form::Utf16LeWithoutMark), TextEncoding::Gbk,
         Problem::NotText, ""},
        {"UTF-16 of an odd length", FileOf(groups, Form::Utf16Le) + "x", TextEncoding::Utf16Le,
         Problem::NotText, ""},
        {"malformed UTF-8", FileOf(groups, Form::Utf8) + "\xC0", TextEncoding::Utf8,
         Problem::NotText, ""},
        {"a character GBK has not", FileOf(u"[组合框]\r\n组合框1=a가b\r\n", Form::Utf16Le),
         TextEncoding::Utf16Le, Problem::NotGbk, "a?b"},
        {"too long", "[" + kIniSection + "]\r\n" + kIniKey + "=" + tooLong + "\r\n",
         TextEncoding::Gbk, Problem::TooLong, tooLong.substr(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IniValueRead read = ReadIniBytesValue(c.file, kIniSection, kIniKey);
        EXPECT_EQ(read.encoding, c.encoding);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.whole(), read.reason.empty()) << read.reason;
        EXPECT_EQ(read.value, c.value);
    }
}

// A save keeps the file in its encoding and every character of it, those that GBK has not too;
// a file that is no text of its encoding is not written.
TEST(IniFile, WritesUnicodeFilesBackInTheirEncoding) {
    const std::u16string before = u"; 가 kept\r\n[组合框]\r\n组合框1=old\r\n[其他]\r\nk=가\r\n";
    const std::u16string after =
        u"; 가 kept\r\n[组合框]\r\n组合框1=所有分组<|>0<||>0<|>\r\n[其他]\r\nk=가\r\n";
    for (const Form form : {Form::Utf16Le, Form::Utf16Be, Form::Utf8}) {
        SCOPED_TRACE(static_cast<int>(form));
        const auto written = WriteIniBytesValue(FileOf(before, form), kIniSection, kIniKey, kValue);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, FileOf(after, form));
        EXPECT_EQ(ReadIniBytesValue(*written, kIniSection, kIniKey).value, kValue);
        const auto added =
            WriteIniBytesValue(FileOf(u"; 가\r\n", form), kIniSection, kIniKey, kValue);
        ASSERT_TRUE(added);
        EXPECT_EQ(*added, FileOf(u"; 가\r\n[组合框]\r\n组合框1=所有分组<|>0<||>0<|>\r\n", form));
    }
    EXPECT_FALSE(
        WriteIniBytesValue(FileOf(before, Form::Utf16LeWithoutMark), kIniSection, kIniKey, "v"));
    EXPECT_FALSE(
        WriteIniBytesValue(FileOf(before, Form::Utf16Le) + "x", kIniSection, kIniKey, "v"));
    EXPECT_EQ(WriteIniBytesValue("", kIniSection, kIniKey, kValue),
              "[" + kIniSection + "]\r\n" + kIniKey + "=" + kValue + "\r\n");
}

TEST(IniFile, WritesTheValueAndKeepsEveryOtherByte) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;  // with section "s", key "k", value "new"
    } const cases[] = {
        {"new file", "", "[s]\r\nk=new\r\n"},
        {"replaced in place, blanks and neighbours kept",
         "; top\r\n[a]\r\nk=1\r\n\r\n[S]\r\n  K = old  \r\nother=2\r\n[b]\r\nk=3",
         "; top\r\n[a]\r\nk=1\r\n\r\n[S]\r\n  K = new  \r\nother=2\r\n[b]\r\nk=3"},
        {"last line without line end", "[s]\nk=old", "[s]\nk=new"},
        {"empty old value", "[s]\r\nk=\r\nj=1\r\n", "[s]\r\nk=new\r\nj=1\r\n"},
        {"blank old value", "[s]\r\nk=   \r\n", "[s]\r\nk=   new\r\n"},
        {"first of two keys", "[s]\nk=1\nk=2\n", "[s]\nk=new\nk=2\n"},
        {"key added after the section's last line", "[s]\r\na=1\r\n\r\n[t]\r\nb=2\r\n",
         "[s]\r\na=1\r\nk=new\r\n\r\n[t]\r\nb=2\r\n"},
        {"key added to an empty last section", "[s]", "[s]\r\nk=new\r\n"},
        {"key added to a last section without line end", "[s]\na=1", "[s]\na=1\r\nk=new\r\n"},
        {"section added after a final line end", "[t]\nb=2\n", "[t]\nb=2\n[s]\r\nk=new\r\n"},
        {"section added without a final line end", "[t]\nb=2", "[t]\nb=2\r\n[s]\r\nk=new\r\n"},
        // A lone CR at the end already reads as a line end; it is made CR LF, not doubled.
        {"key added after a last line ending in a lone CR", "[s]\na=1\r", "[s]\na=1\r\nk=new\r\n"},
        {"section added after a last line ending in a lone CR", "[t]\nb=2\r",
         "[t]\nb=2\r\n[s]\r\nk=new\r\n"},
        {"replaced in a file of lone CRs", "[s]\rk=old\rj=1\r", "[s]\rk=new\rj=1\r"},
        {"key added in a file of lone CRs", "[s]\ra=1\r[t]\r", "[s]\ra=1\r\nk=new\r\n[t]\r"},
        {"gbk bytes elsewhere untouched", "[t]\n\xB9\xA4=\xBE\xDF\x5D\n[s]\nk=\xB0\x7C\n",
         "[t]\n\xB9\xA4=\xBE\xDF\x5D\n[s]\nk=new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto after = WriteIniValue(c.before, "s", "k", "new");
        ASSERT_TRUE(after);
        EXPECT_EQ(*after, c.after);
        EXPECT_EQ(ReadIniValue(*after, "s", "k"), "new");
    }
}

// Blanks the value brings take the place of the old ones at that end, so writing the same
// value again changes nothing; the blanks around a value without its own stay.
TEST(IniFile, WritingTheSameValueAgainChangesNothing) {
    struct Case {
        const char* name;
        std::string before;
        std::string value;
        std::string after;
    } const cases[] = {
        {"trailing blank", "[s]\r\nk=old  \r\n", "Web ", "[s]\r\nk=Web \r\n"},
        {"leading blank", "[s]\r\nk=  old\r\n", " Web", "[s]\r\nk= Web\r\n"},
        {"blanks at both ends", "[s]\r\nk = old \r\n", "\tWeb ", "[s]\r\nk =\tWeb \r\n"},
        {"no blanks of its own", "[s]\r\nk = old \r\n", "Web", "[s]\r\nk = Web \r\n"},
        {"new key", "[s]\r\n", "Web ", "[s]\r\nk=Web \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto text = WriteIniValue(c.before, "s", "k", c.value);
        for (int i = 0; i < 3 && text; ++i) {
            ASSERT_EQ(*text, c.after);
            text = WriteIniValue(*text, "s", "k", c.value);
        }
        ASSERT_TRUE(text);
        EXPECT_EQ(ReadIniValue(*text, "s", "k"), "Web");
    }
}

// A read drops a pair of quotes of either kind: a value with a pair of its own is written inside
// a pair of the other kind, and reads back whole.
TEST(IniFile, AValueInQuotesOfItsOwnReadsBackWithThem) {
    struct Case {
        std::string value;
        std::string line;
    } const cases[] = {
        {"'Web'", "k=\"'Web'\""},
        {"\"Web\"", "k='\"Web\"'"},
        {"'Web\"", "k='Web\""},
        {"'", "k='"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto file = WriteIniValue("[s]\r\nk=old\r\n", "s", "k", c.value);
        ASSERT_TRUE(file);
        EXPECT_EQ(*file, "[s]\r\n" + c.line + "\r\n");
        EXPECT_EQ(ReadIniValue(*file, "s", "k"), c.value);
        EXPECT_EQ(WriteIniValue(*file, "s", "k", c.value), file);
    }
}

TEST(IniFile, RefusesWhatWouldNotReadBack) {
    struct Case {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
    } const cases[] = {
        {"line end in the value", "s", "k", "a\r\n[x]"},
        {"zero in the value", "s", "k", std::string("a\0b", 3)},
        {"LF in the key", "s", "k\nj", "v"},
        {"CR in the section", "s\r", "k", "v"},
        {"empty key", "s", "", "v"},
        {"equals sign in the key", "s", "k=j", "v"},
        {"key like a header", "s", "[t]", "v"},
        {"blank around the key", "s", " k", "v"},
        {"bracket in the section", "s]x", "k", "v"},
        {"blank around the section", "s ", "k", "v"},
        // Half a character at the end of a name would take the "=" or "]" after it.
        {"key ending in half a character", "s", "k\x81", "v"},
        {"section ending in half a character", "s\x81", "k", "v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WriteIniValue("[s]\r\nk=old\r\n", c.section, c.key, c.value));
    }
}

}  // namespace
}  // namespace vardex
