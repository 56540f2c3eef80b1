// The program's folders on Windows: the folder of the .exe (GetModuleFileNameW), and the
// roaming application data folder.
#include <windows.h>

#include <shlobj.h>

#include "CodePage.h"
#include "RunDirectory.h"

namespace vardex {
namespace {

// Invalid UTF-8 gives an empty string, not an error. wchar_t is 16 bits on Windows, so the units
// copy one to one.
std::wstring Wide(const std::string& utf8) {
    const std::u16string units = Utf8ToUtf16(utf8).value_or(std::u16string());
    return std::wstring(units.begin(), units.end());
}

std::string Utf8(const std::wstring& wide) {
    return Utf16ToUtf8(std::u16string(wide.begin(), wide.end())).value_or(std::string());
}

}  // namespace

// GetModuleFileNameW returns the buffer size when it truncates, so n below the size means the
// whole path fit. Otherwise the buffer doubles (260, 520, ...) and the call is retried. A path
// with no separator is kept whole, and a failed conversion gives ".".
std::string RunDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return ".";
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) {
        path.resize(slash);
    }
    const std::string utf8 = Utf8(path);
    return utf8.empty() ? "." : utf8;
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    std::string path(dir);
    path += '\\';
    path += name;
    return path;
}

// KF_FLAG_CREATE makes the roaming folder if it is missing. CoTaskMemFree is called on every path,
// and it accepts the null left by a failed lookup. On failure path stays empty, and the result is
// "\Vardex".
std::string UserDataFolder() {
    PWSTR folder = nullptr;
    std::string path;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &folder) == S_OK) {
        path = Utf8(folder);
    }
    CoTaskMemFree(folder);
    return JoinPath(path, "Vardex");
}

// CREATE_NEW together with delete-on-close leaves no file behind. ERROR_FILE_EXISTS means a test
// file is already there, and creating it needed write rights, so that case also counts as
// writable. Any other error counts as not writable.
bool IsWritableFolder(const std::string& path) {
    // The folder's rights, inheritance and a read-only medium all decide: try it.
    const std::wstring probe = Wide(JoinPath(path, "vardex-write-test.tmp"));
    const HANDLE file = CreateFileW(
        probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_FILE_EXISTS;
    }
    CloseHandle(file);
    return true;
}

// The search starts at index 3 to skip a drive root such as "C:\". "C:\a\b" makes "C:\a", then
// "C:\a\b". Creation errors are ignored, and the final attributes decide.
bool MakeFolders(const std::string& path) {
    const std::wstring wide = Wide(path);
    for (size_t slash = wide.find_first_of(L"\\/", 3); slash != std::wstring::npos;
         slash = wide.find_first_of(L"\\/", slash + 1)) {
        CreateDirectoryW(wide.substr(0, slash).c_str(), nullptr);
    }
    CreateDirectoryW(wide.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace vardex
