// Looks at a running program's windows for tests that drive it from outside; it must run on
// the program's desktop. Windows are found by their exact title.
//   window_probe shown <title> <ms>        waits until such a window is visible (exit 0), or 1
//   window_probe gone <title> <ms>         waits until none is left (exit 0), or 1
//   window_probe active <title> <ms>       waits until such a window has the keyboard's focus
//   window_probe rows <title> <file>       the rows of the window's list view, as it shows them
// Each row is a line of tab-separated UTF-8 fields: the row, its place on the screen (left, top,
// width, height), selected (0/1), focused (0/1), the state picture's index (-1 for none), and
// the column texts.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(out.find('\0'));
    return out;
}

// Memory in the program's process for the messages that carry a pointer.
class RemoteBuffer {
public:
    RemoteBuffer(HANDLE process, size_t size) : process_(process) {
        address_ = VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteBuffer() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    void* Address() const { return address_; }
    template <typename T>
    void Write(const T& value, size_t offset = 0) {
        WriteProcessMemory(process_, static_cast<char*>(address_) + offset, &value, sizeof value,
                           nullptr);
    }
    template <typename T>
    T Read(size_t offset = 0) {
        T value{};
        ReadProcessMemory(process_, static_cast<char*>(address_) + offset, &value, sizeof value,
                          nullptr);
        return value;
    }

private:
    HANDLE process_;
    void* address_ = nullptr;
};

bool Visible(const wchar_t* title) {
    for (HWND window = FindWindowW(nullptr, title); window != nullptr;
         window = FindWindowExW(nullptr, window, nullptr, title)) {
        if (IsWindowVisible(window)) {
            return true;
        }
    }
    return false;
}

bool Active(const wchar_t* title) {
    wchar_t text[256] = {};
    HWND window = GetForegroundWindow();
    return window != nullptr && GetWindowTextW(window, text, 256) > 0 && wcscmp(text, title) == 0;
}

// Polls until the window's state is as asked: 0, or 1 after the time.
int WaitFor(const std::wstring& state, const wchar_t* title, const wchar_t* milliseconds) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(_wtoi(milliseconds));
    const auto reached = [&] {
        return state == L"active" ? Active(title) : Visible(title) == (state == L"shown");
    };
    while (!reached()) {
        if (GetTickCount64() > end) {
            return 1;
        }
        Sleep(20);
    }
    return 0;
}

int Rows(const wchar_t* title, const wchar_t* output) {
    HWND window = FindWindowW(nullptr, title);
    HWND list = window ? FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr) : nullptr;
    if (list == nullptr) {
        std::fprintf(stderr, "window_probe: no list view in a window of that title\n");
        return 1;
    }
    const int columns = static_cast<int>(SendMessageW(
        reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) {
        std::fprintf(stderr, "window_probe: cannot open the program's process\n");
        return 1;
    }
    std::string lines;
    {
        constexpr int kTextSize = 1024;
        RemoteBuffer remote(process, sizeof(LVITEMW) + kTextSize * sizeof(wchar_t));
        auto* remoteText =
            reinterpret_cast<wchar_t*>(static_cast<char*>(remote.Address()) + sizeof(LVITEMW));
        const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
            RECT bounds{};
            bounds.left = LVIR_BOUNDS;
            remote.Write(bounds);
            SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote.Address()));
            bounds = remote.Read<RECT>();
            MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&bounds), 2);
            const auto state = static_cast<UINT>(SendMessageW(
                list, LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK));
            lines += std::to_string(row) + "\t" + std::to_string(bounds.left) + "\t" +
                     std::to_string(bounds.top) + "\t" +
                     std::to_string(bounds.right - bounds.left) + "\t" +
                     std::to_string(bounds.bottom - bounds.top) + "\t" +
                     ((state & LVIS_SELECTED) ? "1" : "0") + "\t" +
                     ((state & LVIS_FOCUSED) ? "1" : "0") + "\t" +
                     std::to_string(static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1);
            for (int column = 0; column < columns; ++column) {
                LVITEMW item{};
                item.iSubItem = column;
                item.pszText = remoteText;
                item.cchTextMax = kTextSize;
                remote.Write(item);
                SendMessageW(list, LVM_GETITEMTEXTW, row,
                             reinterpret_cast<LPARAM>(remote.Address()));
                wchar_t text[kTextSize] = {};
                ReadProcessMemory(process, remoteText, text, sizeof text - sizeof(wchar_t),
                                  nullptr);
                lines += "\t" + Utf8(text);
            }
            lines += "\n";
        }
    }
    CloseHandle(process);
    // Written whole and then renamed, so a test never reads half of it.
    const std::wstring temporary = std::wstring(output) + L".tmp";
    FILE* out = _wfopen(temporary.c_str(), L"wb");
    if (out == nullptr) {
        return 1;
    }
    std::fwrite(lines.data(), 1, lines.size(), out);
    std::fclose(out);
    return MoveFileExW(temporary.c_str(), output, MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring command = argc == 4 ? argv[1] : L"";
    if (command == L"shown" || command == L"gone" || command == L"active") {
        return WaitFor(command, argv[2], argv[3]);
    }
    if (command == L"rows") {
        return Rows(argv[2], argv[3]);
    }
    std::fprintf(stderr,
                 "usage: window_probe shown|gone|active <title> <ms> | rows <title> <file>\n");
    return 2;
}
