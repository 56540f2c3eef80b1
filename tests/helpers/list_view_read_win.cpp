// Reads the rows of the server list of a running Vardex window, as its list view shows them,
// for tests that drive the real program: list_view_read <window title> <output file>. It must
// run on the program's desktop. Each row is a line of tab-separated UTF-8 fields: the row, its
// place on the screen (left, top, width, height), selected (0/1), focused (0/1), the state
// picture's index, and the five column texts.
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

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc != 3) {
        std::fprintf(stderr, "usage: list_view_read <window title> <output file>\n");
        return 2;
    }
    HWND window = FindWindowW(nullptr, argv[1]);
    HWND list = window ? FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr) : nullptr;
    if (list == nullptr) {
        std::fprintf(stderr, "list_view_read: no list view in a window of that title\n");
        return 1;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process == nullptr) {
        std::fprintf(stderr, "list_view_read: cannot open the program's process\n");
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
            for (int column = 0; column < 5; ++column) {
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
    const std::wstring temporary = std::wstring(argv[2]) + L".tmp";
    FILE* out = _wfopen(temporary.c_str(), L"wb");
    if (out == nullptr) {
        return 1;
    }
    std::fwrite(lines.data(), 1, lines.size(), out);
    std::fclose(out);
    return MoveFileExW(temporary.c_str(), argv[2], MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
