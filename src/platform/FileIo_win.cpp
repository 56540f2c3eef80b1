// Windows files: CreateFileW/ReadFile, and a temporary file + FlushFileBuffers + MoveFileExW
// with MOVEFILE_WRITE_THROUGH for the replace.
#include <windows.h>

#include <cstdint>
#include <string_view>

#include "CodePage.h"
#include "FileIo.h"

namespace vardex {
namespace {

// nullopt for a path that is no UTF-8: made empty instead, it would name the current folder.
std::optional<std::wstring> Wide(const std::string& utf8) {
    const auto wide = Utf8ToUtf16(utf8);
    if (!wide || wide->empty()) {
        return std::nullopt;
    }
    return std::wstring(wide->begin(), wide->end());
}

constexpr const char* kNoUtf8Path = "路径不是 UTF-8 文本";

std::string Reason(const char* what) {
    return std::string(what) + ": error " + std::to_string(GetLastError());
}

std::string TooLargeReason(uint64_t size, size_t maxBytes) {
    return "文件太大（" + std::to_string(size) + " 字节，上限 " + std::to_string(maxBytes) +
           " 字节）";
}

bool IsNotFound(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The file a replace of target must replace: where a symbolic link leads, else target itself.
// Asked of every file, as a link need not show as a reparse point (Wine shows a Unix link as the
// file it leads to). nullopt, with the last error set, when a link leads to no file.
std::optional<std::wstring> FinalTarget(const std::wstring& target) {
    const auto isLink = [&target] {
        const DWORD attributes = GetFileAttributesW(target.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    };
    const HANDLE file =
        CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (isLink()) {
            SetLastError(error);
            return std::nullopt;
        }
        return target;  // nothing there yet, or a file the replace itself will report
    }
    std::wstring final(MAX_PATH, L'\0');
    constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD size =
        GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), kFlags);
    if (size >= final.size()) {
        final.resize(size);
        size =
            GetFinalPathNameByHandleW(file, final.data(), static_cast<DWORD>(final.size()), kFlags);
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (size == 0 || size >= final.size()) {
        // A volume without a drive letter has no such name; only a link must be resolved.
        if (isLink()) {
            SetLastError(error);
            return std::nullopt;
        }
        return target;
    }
    final.resize(size);
    return final;
}

// A save killed before its rename leaves its temporary file behind, a whole copy of the data. A
// save in progress keeps its own open without sharing, so it cannot be deleted here.
void RemoveAbandonedTemporaryFiles(const std::wstring& target) {
    const auto slash = target.find_last_of(L"\\/");
    const std::wstring folder =
        slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    // The pattern also matches short 8.3 names; only the long name counts.
    const std::wstring prefix = target.substr(folder.size()) + L".tmp-";
    const std::wstring pattern = target + L".tmp-*";
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            std::wstring_view(found.cFileName).substr(0, prefix.size()) == prefix) {
            DeleteFileW((folder + found.cFileName).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

// The replace itself; fill(file) writes the new content and returns what failed, or nullptr.
template <typename Fill>
WriteResult ReplaceAtomically(const std::string& path, Fill fill) {
    const std::optional<std::wstring> wide = Wide(path);
    if (!wide) {
        return {false, kNoUtf8Path};
    }
    const std::optional<std::wstring> found = FinalTarget(*wide);
    if (!found) {
        return {false, Reason("resolve link")};
    }
    const std::wstring& target = *found;
    // Not every system refuses to rename over a read-only file; its owner meant it to stay.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {false, "文件是只读的"};
    }
    RemoveAbandonedTemporaryFiles(target);
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = target + L".tmp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(GetTickCount() + attempt);
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        return {false, Reason("create")};
    }
    auto fail = [&](const char* what) {
        WriteResult result{false, Reason(what)};
        CloseHandle(file);
        DeleteFileW(temp.c_str());
        return result;
    };
    if (const char* failed = fill(file)) {
        return fail(failed);
    }
    if (!FlushFileBuffers(file)) {
        return fail("flush");
    }
    CloseHandle(file);
    if (!MoveFileExW(temp.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        WriteResult result{false, Reason("rename")};
        DeleteFileW(temp.c_str());
        return result;
    }
    return {};
}

}  // namespace

ReadResult ReadWholeFileAtMost(const std::string& path, size_t maxBytes) {
    ReadResult result;
    result.kind = ReadResult::Kind::Unreadable;
    const std::optional<std::wstring> wide = Wide(path);
    if (!wide) {
        result.reason = kNoUtf8Path;
        return result;
    }
    HANDLE file = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (IsNotFound(error) && GetFileAttributesW(wide->c_str()) == INVALID_FILE_ATTRIBUTES) {
            result.kind = ReadResult::Kind::Missing;
        } else {
            SetLastError(error);
            result.reason =
                IsNotFound(error) ? std::string("符号链接指向的文件不存在") : Reason("open");
        }
        return result;
    }
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        result.reason = "不是普通文件";
    } else if (!GetFileSizeEx(file, &size)) {
        result.reason = Reason("size");
    } else if (static_cast<uint64_t>(size.QuadPart) > maxBytes) {
        result.kind = ReadResult::Kind::TooLarge;
        result.reason = TooLargeReason(static_cast<uint64_t>(size.QuadPart), maxBytes);
    } else {
        result.bytes.reserve(static_cast<size_t>(size.QuadPart));
        char buffer[65536];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
                result.reason = Reason("read");
                break;
            }
            if (got == 0) {
                result.kind = ReadResult::Kind::Read;
                break;
            }
            if (got > maxBytes - result.bytes.size()) {
                // It grew while it was read.
                result.kind = ReadResult::Kind::TooLarge;
                result.reason = TooLargeReason(uint64_t{maxBytes} + 1, maxBytes);
                break;
            }
            result.bytes.append(buffer, got);
        }
    }
    CloseHandle(file);
    if (!result.ok()) {
        result.bytes = std::string();
    }
    return result;
}

bool IsMissingFile(const std::string& path) {
    const std::optional<std::wstring> wide = Wide(path);
    if (!wide) {
        return false;  // nothing can be made there either
    }
    if (GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    return IsNotFound(GetLastError());
}

WriteResult WriteWholeFileAtomic(const std::string& path, std::string_view bytes, FileAccess) {
    return ReplaceAtomically(path, [bytes](HANDLE file) -> const char* {
        return WriteAll(file, bytes) ? nullptr : "write";
    });
}

WriteResult CopyWholeFileAtomic(const std::string& source, const std::string& path, FileAccess) {
    const std::optional<std::wstring> wide = Wide(source);
    if (!wide) {
        return {false, kNoUtf8Path};
    }
    const HANDLE in = CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        return {false, Reason("open")};
    }
    const WriteResult result = ReplaceAtomically(path, [in](HANDLE file) -> const char* {
        char buffer[65536];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr)) {
                return "read";
            }
            if (got == 0) {
                return nullptr;
            }
            if (!WriteAll(file, std::string_view(buffer, got))) {
                return "write";
            }
        }
    });
    CloseHandle(in);
    return result;
}

}  // namespace vardex
