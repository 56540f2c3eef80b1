#include "ServerListView.h"

#include <algorithm>

#include "StatePictures.h"
#include "WideText.h"
#include "console/Console.h"
#include "console/WindowLayout.h"

namespace vardex {

ServerListView::~ServerListView() {
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    for (HIMAGELIST list : {pictures_, rowHeight_}) {
        if (list != nullptr) {
            ImageList_Destroy(list);
        }
    }
}

void ServerListView::Attach(HWND list) {
    list_ = list;
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    // A virtual list asks for its state pictures too.
    ListView_SetCallbackMask(list_, LVIS_STATEIMAGEMASK);
    const std::vector<ListColumn>& columns = ServerListColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        std::wstring title = Wide(columns[i].title);
        LVCOLUMNW column{};
        column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        column.fmt = columns[i].alignment == ColumnAlignment::Centre ? LVCFMT_CENTER : LVCFMT_LEFT;
        column.cx = columns[i].width;
        column.pszText = title.data();
        column.iSubItem = static_cast<int>(i);
        ListView_InsertColumn(list_, static_cast<int>(i), &column);
    }
}

void ServerListView::Place(int dpi) {
    HFONT old = font_;
    font_ = CreateFontW(-MulDiv(12, dpi, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                        DEFAULT_PITCH | FF_DONTCARE, L"宋体");
    SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (old != nullptr) {
        DeleteObject(old);
    }
    HIMAGELIST oldPictures = pictures_;
    pictures_ = MakeStatePictures(dpi);
    ListView_SetImageList(list_, pictures_, LVSIL_STATE);
    if (oldPictures != nullptr) {
        ImageList_Destroy(oldPictures);
    }
    // A list view makes its rows as high as its font or its tallest picture, plus a margin of
    // its own: an empty small image list sets the rows' height. The margin is measured on a
    // row of the list before it shows any.
    const int target = MulDiv(kServerListRowHeight, dpi, 96);
    const auto heightOfRows = [this](int pictureHeight) {
        HIMAGELIST oldHeight = rowHeight_;
        rowHeight_ = ImageList_Create(1, pictureHeight, ILC_COLOR32, 0, 0);
        ListView_SetImageList(list_, rowHeight_, LVSIL_SMALL);
        if (oldHeight != nullptr) {
            ImageList_Destroy(oldHeight);
        }
    };
    if (rowMargin_ < 0 && console_.RowCount() == 0) {
        heightOfRows(target);
        ListView_SetItemCountEx(list_, 1, LVSICF_NOINVALIDATEALL);
        RECT row{};
        row.left = LVIR_BOUNDS;
        SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
        ListView_SetItemCountEx(list_, 0, 0);
        rowMargin_ = std::max(0, static_cast<int>(row.bottom - row.top) - target);
    }
    heightOfRows(target - std::max(rowMargin_, 0));
    const std::vector<ListColumn>& columns = ServerListColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        ListView_SetColumnWidth(list_, static_cast<int>(i), MulDiv(columns[i].width, dpi, 96));
    }
}

void ServerListView::Reset() {
    last_.row = -1;
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemCountEx(list_, console_.RowCount(), 0);
    InvalidateRect(list_, nullptr, TRUE);
}

void ServerListView::Refresh() {
    last_.row = -1;
    InvalidateRect(list_, nullptr, FALSE);
}

void ServerListView::Select(const std::vector<int>& rows) {
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED);
    for (const int row : rows) {
        ListView_SetItemState(list_, row, LVIS_SELECTED, LVIS_SELECTED);
    }
}

void ServerListView::ScrollTo(int row) {
    ListView_EnsureVisible(list_, row, FALSE);
}

std::vector<int> ServerListView::Selection() const {
    std::vector<int> rows;
    for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
        rows.push_back(row);
    }
    return rows;
}

void ServerListView::FillDisplayInfo(NMLVDISPINFOW& info) const {
    LVITEMW& item = info.item;
    if (item.iItem < 0 || item.iItem >= console_.RowCount()) {
        return;
    }
    if (last_.row != item.iItem) {
        const RowView row = console_.Row(item.iItem);
        last_.row = item.iItem;
        last_.columns = {Wide(row.address), Wide(row.port), Wide(row.account), Wide(row.status),
                         Wide(row.remark)};
        last_.picture = row.picture;
    }
    if ((item.mask & LVIF_TEXT) != 0 && item.cchTextMax > 0 && item.iSubItem >= 0 &&
        item.iSubItem < static_cast<int>(last_.columns.size())) {
        lstrcpynW(item.pszText, last_.columns[static_cast<size_t>(item.iSubItem)].c_str(),
                  item.cchTextMax);
    }
    if ((item.mask & LVIF_IMAGE) != 0) {
        item.iImage = -1;  // no icon: the small image list only sets the rows' height
    }
    if ((item.mask & LVIF_STATE) != 0) {
        item.state = INDEXTOSTATEIMAGEMASK(static_cast<UINT>(last_.picture + 1));
        item.stateMask = LVIS_STATEIMAGEMASK;
    }
}

}  // namespace vardex
