// The client's command line as Windows splits it again: the connection file's path comes back
// whole, whatever quotation marks, backslashes or GBK characters it holds.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "launch/ClientOptions.h"
#include "platform/CodePage.h"

namespace vardex {
namespace {

std::vector<std::u16string> SplitAsWindowsDoes(const std::string& gbkLine) {
    const std::u16string line = *GbkToUtf16(gbkLine);
    const std::wstring wide(line.begin(), line.end());
    int count = 0;
    wchar_t** pieces = CommandLineToArgvW(wide.c_str(), &count);
    std::vector<std::u16string> split;
    for (int i = 0; pieces != nullptr && i < count; ++i) {
        const std::wstring piece = pieces[i];
        split.emplace_back(piece.begin(), piece.end());
    }
    LocalFree(pieces);
    return split;
}

TEST(BuildClientCommandLine, WindowsReadsBackThePathAndTheOptions) {
    const std::string paths[] = {
        "C:\\Users\\a b\\AppData\\Local\\Temp\\my server",
        "C:\\Users\\a b\\AppData\\Local\\Temp\\",
        "C:\\Temp\\a\"b \\\" /admin",
        "C:\\Temp\\\xB7\xFE\xCE\xF1\xC6\xF7\x81\x5C",  // 服务器乗
        "C:\\Temp\\\x80\" /admin \x80\\",              // € and quotes or backslashes
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::vector<std::u16string> split =
            SplitAsWindowsDoes(BuildClientCommandLine(path, "/w:1024 /h:768 /f "));
        const std::vector<std::u16string> expected = {u"mstsc.exe", *GbkToUtf16(path), u"/w:1024",
                                                      u"/h:768", u"/f"};
        EXPECT_EQ(split, expected);
    }
}

}  // namespace
}  // namespace vardex
