// The server list: a report-style ListView that holds no rows of its own (LVS_OWNERDATA). It
// asks for each row it draws, and the console's rows answer, so a list of 100,000 servers costs
// no more to show than one of ten.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vardex {

class Console;

class ServerListView {
public:
    explicit ServerListView(const Console& console) : console_(console) {}
    // The list view must be gone by then: it uses the font and the pictures.
    ~ServerListView();
    ServerListView(const ServerListView&) = delete;
    ServerListView& operator=(const ServerListView&) = delete;

    // Sets up the list view: its styles, columns and state pictures.
    void Attach(HWND list);
    // Its font, column widths and pictures for dpi.
    void Place(int dpi);
    HWND Handle() const { return list_; }

    // The rows were replaced: as many as the console has, none selected, none focused.
    void Reset();
    // The rows show other texts or pictures.
    void Refresh();
    void Select(const std::vector<int>& rows);
    void ScrollTo(int row);
    // The selected rows, ascending.
    std::vector<int> Selection() const;
    // LVN_GETDISPINFO: a row's text and state picture.
    void FillDisplayInfo(NMLVDISPINFOW& info) const;

private:
    struct ShownRow {
        int row = -1;
        std::array<std::wstring, 5> columns;
        int picture = 0;
    };

    const Console& console_;
    HWND list_ = nullptr;
    HFONT font_ = nullptr;
    HIMAGELIST pictures_ = nullptr;
    HIMAGELIST rowHeight_ = nullptr;  // sets the rows' height
    int rowMargin_ = -1;              // what the list adds to a row's pictures
    mutable ShownRow last_;           // a row is asked for once for every column
};

}  // namespace vardex
