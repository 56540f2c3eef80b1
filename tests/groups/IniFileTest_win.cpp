// The INI reader against the system's own profile functions, file by file: what
// GetPrivateProfileStringW finds, the reader finds, and what the writer writes, they read back.
#include <gtest/gtest.h>

#include <windows.h>

#include "TempDir.h"
#include "groups/IniFile.h"
#include "platform/CodePage.h"

namespace vardex {
namespace {

std::wstring Wide(std::u16string_view text) {
    return std::wstring(text.begin(), text.end());
}

// text as a UTF-16 file, its byte order mark first.
std::string Utf16File(std::u16string_view text, bool littleEndian = true) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// The value as the system reads it, in GBK; the test's files hold only what GBK can.
std::string SystemValue(const std::string& path, std::u16string_view section,
                        std::u16string_view key) {
    std::wstring buffer(10240, L'\0');
    const DWORD size =
        GetPrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), L"", buffer.data(),
                                 10240, Wide(*Utf8ToUtf16(path)).c_str());
    return Utf16ToGbkLossy(std::u16string(buffer.begin(), buffer.begin() + size));
}

// Files in the system's code page hold ASCII only here: under Wine the tests run with code page
// 1252, which reads GBK as other characters.
TEST(IniFileWin, ReadsWhatTheProfileFunctionsRead) {
    const std::u16string groups = u"[组合框]\r\n组合框1=所有分组<|>0<||>0<|>\r\n";
    struct Case {
        const char* name;
        std::string file;
        std::u16string section;
        std::u16string key;
    } const cases[] = {
        {"CR LF", "[s]\r\nk=v\r\n", u"s", u"k"},
        {"LF", "[s]\nk=v\n", u"s", u"k"},
        {"CR alone", "[s]\rj=1\rk=v\r[t]\rk=w\r", u"s", u"k"},
        {"CR LF, CR, LF mixed", "[s]\r\r\nj=1\n\rk=v", u"s", u"k"},
        {"double quotes", "[s]\nk= \"v w\" ", u"s", u"k"},
        {"single quotes", "[s]\nk= 'v w' ", u"s", u"k"},
        {"quotes of two kinds", "[s]\nk='v\"", u"s", u"k"},
        {"a lone quote", "[s]\nk=\"", u"s", u"k"},
        {"blanks and tabs", "[s]\n \t k \t = \t v w \t \n", u"s", u"k"},
        {"ASCII case", "[SeC]\nKEY=v", u"sec", u"key"},
        {"first of two keys", "[s]\nk=1\nk=2", u"s", u"k"},
        {"a comment", "[s]\n;k=v\nk=w", u"s", u"k"},
        {"a zero in the value", std::string("[s]\nk=a\0b\nj=c", 13), u"s", u"k"},
        {"past the read limit", "[s]\nk=" + std::string(12000, 'a') + "\n", u"s", u"k"},
        {"UTF-16LE", Utf16File(groups), u"组合框", u"组合框1"},
        {"UTF-16LE, CR alone", Utf16File(u"[组合框]\r组合框1='所有分组'\r"), u"组合框", u"组合框1"},
        {"UTF-16BE", Utf16File(groups, false), u"组合框", u"组合框1"},
        {"UTF-8", "\xEF\xBB\xBF" + *Utf16ToUtf8(groups), u"组合框", u"组合框1"},
    };
    testing::TempDir dir;
    const std::string path = dir.File("fz.ini");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::WriteFileBytes(path, c.file);
        const std::string expected = SystemValue(path, c.section, c.key);
        EXPECT_EQ(ReadIniBytesValue(c.file, *Utf16ToGbk(c.section), *Utf16ToGbk(c.key)).value,
                  expected);
        EXPECT_NE(expected, "") << "the case reads nothing";
    }
}

// What the writer makes of a Unicode file, the profile functions read.
TEST(IniFileWin, TheProfileFunctionsReadWhatTheWriterWrites) {
    testing::TempDir dir;
    const std::string path = dir.File("fz.ini");
    const std::string section = *Utf16ToGbk(u"组合框");
    const std::string key = *Utf16ToGbk(u"组合框1");
    const std::string value = *Utf16ToGbk(u"所有分组<|>0<||>网站<|>0<||>1<|>网站");
    for (const std::u16string before : {u"; 가\r\n[组合框]\r\n组合框1=old\r\n", u"[其他]\rk=v\r"}) {
        const auto written = WriteIniBytesValue(Utf16File(before), section, key, value);
        ASSERT_TRUE(written);
        testing::WriteFileBytes(path, *written);
        EXPECT_EQ(SystemValue(path, u"组合框", u"组合框1"), value);
    }
}

}  // namespace
}  // namespace vardex
