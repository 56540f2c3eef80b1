/*
 * Writes the control log. Each public call builds its whole block of tab-separated lines in memory
 * and hands it to Append, which opens the file named by VARDEX_CONTROL_LOG, appends the block and
 * closes the file again.
 */
#include "ControlLog.h"

#include <cstdio>

#include "WideText.h"

namespace vardex {
namespace {

void Append(const std::string& lines) {
    const wchar_t* path = _wgetenv(L"VARDEX_CONTROL_LOG");
    // An empty value turns the log off just as a missing variable does.
    if (path == nullptr || *path == L'\0') {
        return;
    }
    // One write for each block, so a test that reads the log meets no half of one.
    if (FILE* file = _wfopen(path, L"ab")) {
        std::fwrite(lines.data(), 1, lines.size(), file);
        std::fclose(file);
    }
}

// "\t<left>\t<top>\t<width>\t<height>\n"
std::string Place(const RECT& r) {
    // Example: {10, 20, 110, 70} gives "\t10\t20\t100\t50\n".
    return "\t" + std::to_string(r.left) + "\t" + std::to_string(r.top) + "\t" +
           std::to_string(r.right - r.left) + "\t" + std::to_string(r.bottom - r.top) + "\n";
}

std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            // CR is dropped and LF written as backslash n, so "a\r\nb" becomes a\nb on one log
            // line.
            line += "\\n";
        } else if (c != '\r') {
            line += c;
        }
    }
    return line;
}

}  // namespace

void LogPlaces(const char* window, HWND handle,
               const std::vector<std::pair<std::string, HWND>>& controls) {
    if (_wgetenv(L"VARDEX_CONTROL_LOG") == nullptr) {
        return;
    }
    RECT frame{};
    GetWindowRect(handle, &frame);
    std::string lines = std::string("frame\t") + window + Place(frame);
    RECT client{};
    GetClientRect(handle, &client);
    // The rect is passed as two POINTs, so both corners move from client to screen coordinates.
    MapWindowPoints(handle, nullptr, reinterpret_cast<POINT*>(&client), 2);
    // The extra tab leaves the control name empty, which marks the client area.
    lines += std::string("place\t") + window + "\t" + Place(client);
    for (const auto& [name, control] : controls) {
        RECT r{};
        GetWindowRect(control, &r);
        lines += std::string("place\t") + window + "\t" + name + Place(r);
    }
    lines += std::string("shown\t") + window + "\n";
    Append(lines);
}

void LogClosed(const char* window) {
    Append(std::string("closed\t") + window + "\n");
}

void LogMessage(const Message& message) {
    Append("message\t" + OneLine(message.title) + "\t" + OneLine(message.text) + "\n");
}

}  // namespace vardex
