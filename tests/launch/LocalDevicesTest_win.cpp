// The per-host device value in the real registry (under Wine, the private prefix's own): written
// once with 76 under the Chinese name itself, never changed, nothing written when unsure.
#include <gtest/gtest.h>

#include <windows.h>

#include <random>

#include "WinTestKit.h"
#include "launch/LocalDevices.h"
#include "platform/CodePage.h"

namespace vardex {
namespace {

using testing::Wide;

const wchar_t kLocalDevicesKey[] = L"Software\\Microsoft\\Terminal Server Client\\LocalDevices";

// This returns nullopt for a missing key, a missing value, or a value of another type, because
// RRF_RT_REG_DWORD accepts only DWORD data.
std::optional<DWORD> Data(const std::wstring& key, const std::wstring& name) {
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &data,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return data;
}

// Values and keys of one test, removed afterwards; other runs use other names.
class LocalDevicesWin : public ::testing::Test {
protected:
    // This removes the value named host and the key tree named stem, which are what the tests
    // create. A failure is ignored, since a test may have created neither.
    void TearDown() override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kLocalDevicesKey, 0, KEY_ALL_ACCESS, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueW(key, Wide(host).c_str());
            RegDeleteTreeW(key, Wide(stem).c_str());
            RegCloseKey(key);
        }
    }

    // A random number in every name keeps this run's values apart from those of other or earlier
    // runs.
    std::string stem = "vardex-test-" + std::to_string(std::random_device()());
    std::string host = stem + u8"服务器";
    // This is the same name as host but in GBK bytes. The function is given GBK and must write the
    // UTF-16 name that Wide(host) produces.
    std::string hostGbk = stem + "\xB7\xFE\xCE\xF1\xC6\xF7";  // 服务器
};

TEST_F(LocalDevicesWin, WritesAMissingValueOnceAndLeavesItThen) {
    const auto registry = MakeSystemRegistry();
    EXPECT_EQ(EnsureLocalDevicesValue(*registry, hostGbk), LocalDevicesOutcome::Written);
    EXPECT_EQ(Data(kLocalDevicesKey, Wide(host)), 76u) << "not under the Chinese name";

    // This overwrites the value with data 13 directly. The next call must find the value and leave
    // it at 13, not put 76 back.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kLocalDevicesKey, Wide(host).c_str(), REG_DWORD,
                              "\x0D\0\0\0", 4),
              ERROR_SUCCESS);
    EXPECT_EQ(EnsureLocalDevicesValue(*registry, hostGbk), LocalDevicesOutcome::AlreadyThere);
    EXPECT_EQ(Data(kLocalDevicesKey, Wide(host)), 13u);
}

TEST_F(LocalDevicesWin, ABackslashMakesAKeyOfItsOwn) {
    const auto registry = MakeSystemRegistry();
    // The name stem\sub\host is split at the last backslash, giving key LocalDevices\stem\sub and
    // value name host.
    EXPECT_EQ(EnsureLocalDevicesValue(*registry, stem + "\\sub\\host"),
              LocalDevicesOutcome::Written);
    EXPECT_EQ(Data(std::wstring(kLocalDevicesKey) + L"\\" + Wide(stem) + L"\\sub", L"host"), 76u);
}

TEST_F(LocalDevicesWin, ANameThatIsNoGbkWritesNothing) {
    const auto registry = MakeSystemRegistry();
    // A byte 0xFF has no GBK reading, whether it sits in the value name or in a key part. Both
    // calls fail, and the check below shows that not even the stem key was created.
    EXPECT_EQ(EnsureLocalDevicesValue(*registry, stem + "\xFF"), LocalDevicesOutcome::Failed);
    EXPECT_EQ(EnsureLocalDevicesValue(*registry, stem + "\\\xFF\\host"),
              LocalDevicesOutcome::Failed);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER,
                            (std::wstring(kLocalDevicesKey) + L"\\" + Wide(stem)).c_str(), 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
}

}  // namespace
}  // namespace vardex
