// The rows of the server list. Each row names its record by the record's 1-based table index,
// its item value, and shows what that record holds; the list keeps no second copy of the
// servers. The three fills, the selection, and the moves of the selected servers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/ServerTable.h"

namespace vardex {

enum class MoveDirection { Up, Down };

// One row as the list shows it: its five columns (UTF-8) and its state picture.
struct RowView {
    std::string address;
    std::string port;
    std::string account;
    std::string status;
    std::string remark;
    int picture = 2;  // 0 online (green), 1 offline (red), 2 not yet pinged (yellow)
};

// "在线"-like text of the status column: the round-trip time of an answering server (marked when
// the port answered for a ping that did not), "离线", or "..." before the first answer.
std::string StatusText(const ServerRecord& record);

RowView ShowRecord(const ServerRecord& record);

// A field contains text when text starts at a character of it; the empty text is contained in
// every non-empty field.
bool FieldContains(std::string_view field, std::string_view text);

class ServerList {
public:
    explicit ServerList(const ServerTable& table) : table_(table) {}

    // "所有分组" shows every record; any other text the records whose group equals it exactly.
    void FillGroup(std::string_view filter);
    // The records with address, account, port or remark containing text (GBK, exact bytes).
    void FillSearch(std::string_view text);
    void FillAll();

    int Count() const { return static_cast<int>(rows_.size()); }
    // The item value of a row; 0 where no row exists.
    int RecordIndexAt(int row) const;
    // The first row that shows the record; -1 when none does.
    int RowOf(int recordIndex) const;
    RowView Row(int row) const;

    // Rows out of range are dropped; the rest are kept in order, each once.
    void Select(std::vector<int> rows);
    const std::vector<int>& Selection() const { return selection_; }
    // The item value of the first selected row, or 0 when none is selected.
    int SelectedRecordIndex() const;

    struct Moved {
        bool atTheEnd = false;  // the first selected row met is at the end: nothing moved
        int scrollTo = -1;      // the row to bring into view; -1 for none
    };
    // Visits the rows in the direction of the move; each selected row exchanges its record with
    // the record of the shown row before it (up) or after it (down), so a server takes the place
    // of its shown neighbour while servers that are not shown keep theirs. The rows keep their
    // item values and the selection follows the moved servers.
    Moved Move(MoveDirection direction, ServerTable& table);

private:
    const ServerTable& table_;
    std::vector<int> rows_;
    std::vector<int> selection_;  // rows, ascending
};

}  // namespace vardex
