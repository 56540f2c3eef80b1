/*
 * Turns the table into the rows the list shows. rows_ holds 1-based record indices, and Row reads
 * the record through the table each time a row is drawn. Every fill rebuilds rows_ and clears the
 * selection, since old row numbers no longer point at the same servers. Move changes the table
 * itself by swapping records under rows that stay fixed.
 */
#include "ServerList.h"

#include <algorithm>

#include "groups/GroupCatalogue.h"
#include "platform/CodePage.h"
#include "store/GbkText.h"

namespace vardex {

std::string StatusText(const ServerRecord& record) {
    switch (record.status) {
        case kStatusOnline:
            // An online record with a negative time shows the word alone. A 35 ms answer from the
            // port shows "35ms(端口)".
            if (record.milliseconds < 0) {
                return "在线";
            }
            return std::to_string(record.milliseconds) + (record.byPort ? "ms(端口)" : "ms");
        case kStatusOffline:
            return "离线";
        default:
            return "...";
    }
}

RowView ShowRecord(const ServerRecord& record) {
    RowView row;
    row.address = GbkToShown(record.address);
    row.port = GbkToShown(record.port);
    row.account = GbkToShown(record.account);
    row.status = StatusText(record);
    row.remark = GbkToShown(record.remark);
    row.picture = record.status - 1;
    return row;
}

bool FieldContains(std::string_view field, std::string_view text) {
    // An empty search therefore lists every record with at least one non-empty field, and leaves
    // out a record whose four fields are all empty.
    return text.empty() ? !field.empty() : ContainsText(field, text);
}

void ServerList::FillGroup(std::string_view filter) {
    const bool all = filter == kAllGroups;
    rows_.clear();
    selection_.clear();
    table_.ForEach([&](int index, const ServerRecord& r) {
        if (all || r.group == filter) {
            rows_.push_back(index);
        }
    });
}

void ServerList::FillSearch(std::string_view text) {
    rows_.clear();
    selection_.clear();
    table_.ForEach([&](int index, const ServerRecord& r) {
        if (FieldContains(r.address, text) || FieldContains(r.account, text) ||
            FieldContains(r.port, text) || FieldContains(r.remark, text)) {
            rows_.push_back(index);
        }
    });
}

void ServerList::FillAll() {
    // Assumes the table's indices run from 1 to Count without gaps: with three records, rows_
    // becomes {1, 2, 3}.
    rows_.resize(static_cast<size_t>(table_.Count()));
    for (size_t i = 0; i < rows_.size(); ++i) {
        rows_[i] = static_cast<int>(i + 1);
    }
    selection_.clear();
}

int ServerList::RecordIndexAt(int row) const {
    return row >= 0 && row < Count() ? rows_[static_cast<size_t>(row)] : 0;
}

int ServerList::RowOf(int recordIndex) const {
    const auto found = std::find(rows_.begin(), rows_.end(), recordIndex);
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

RowView ServerList::Row(int row) const {
    RowView view;
    table_.Visit(RecordIndexAt(row), [&view](const ServerRecord& r) { view = ShowRecord(r); });
    return view;
}

void ServerList::Select(std::vector<int> rows) {
    // With four rows, {5, 2, 2, -1} becomes {2}: 5 and -1 are dropped, and sorting lets unique
    // remove the repeated 2.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int row) { return row < 0 || row >= Count(); }),
               rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    selection_ = std::move(rows);
}

int ServerList::SelectedRecordIndex() const {
    return selection_.empty() ? 0 : RecordIndexAt(selection_.front());
}

ServerList::Moved ServerList::Move(MoveDirection direction, ServerTable& table) {
    Moved moved;
    if (selection_.empty()) {
        return moved;
    }
    const int n = Count();
    const bool up = direction == MoveDirection::Up;
    const int step = up ? -1 : 1;
    const int first = up ? selection_.front() : selection_.back();
    // Only the leading selected row is checked. If it cannot move, nothing moves, so a selected
    // block keeps its shape.
    if (first + step < 0 || first + step >= n) {
        moved.atTheEnd = true;
        return moved;
    }
    std::vector<char> selected(static_cast<size_t>(n), 0);
    for (const int row : selection_) {
        selected[static_cast<size_t>(row)] = 1;
    }
    // Rows are visited from the leading end so that each selected row swaps into a row that is
    // already unselected. For a block {1, 2} moving down, row 2 goes to 3 before row 1 goes to 2.
    for (int k = 0; k < n; ++k) {
        const int p = up ? k : n - 1 - k;
        if (!selected[static_cast<size_t>(p)]) {
            continue;
        }
        const int q = p + step;  // the neighbour just passed
        table.SwapAt(rows_[static_cast<size_t>(p)], rows_[static_cast<size_t>(q)]);
        selected[static_cast<size_t>(q)] = 1;
        selected[static_cast<size_t>(p)] = 0;
        // Moving up keeps one row above the new place in view; moving down shows the new place
        // itself. The last moved row visited sets the value.
        const int visible = up ? p - 2 : p + 1;
        if (visible >= 0 && visible < n) {
            moved.scrollTo = visible;
        }
    }
    selection_.clear();
    for (int row = 0; row < n; ++row) {
        if (selected[static_cast<size_t>(row)]) {
            selection_.push_back(row);
        }
    }
    return moved;
}

}  // namespace vardex
