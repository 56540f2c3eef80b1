/*
 * Builds the lists of table indices that the server list shows, each in the order ForEach gives
 * the records.
 */
#include "ServerListRules.h"

#include "store/GbkText.h"

namespace vardex {

std::vector<int> GroupFilterRows(const ServerTable& table, std::string_view filter) {
    const bool all = filter == kAllGroupsName;
    std::vector<int> rows;
    table.ForEach([&](int index, const ServerRecord& r) {
        if (all || r.group == filter) {
            rows.push_back(index);
        }
    });
    return rows;
}

bool FieldContains(std::string_view field, std::string_view text) {
    // With an empty text, an empty field gives false and "a" gives true; otherwise ContainsText
    // decides.
    return text.empty() ? !field.empty() : ContainsText(field, text);
}

std::vector<int> SearchRows(const ServerTable& table, std::string_view text) {
    std::vector<int> rows;
    table.ForEach([&](int index, const ServerRecord& r) {
        // The four fields are tried in turn, and the first match adds the record once.
        if (FieldContains(r.address, text) || FieldContains(r.account, text) ||
            FieldContains(r.port, text) || FieldContains(r.remark, text)) {
            rows.push_back(index);
        }
    });
    return rows;
}

std::vector<int> AllRows(const ServerTable& table) {
    // A count of 3 gives {1, 2, 3}, the table's 1-based indices in order.
    std::vector<int> rows(static_cast<size_t>(table.Count()));
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<int>(i + 1);
    }
    return rows;
}

}  // namespace vardex
