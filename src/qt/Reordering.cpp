/*
 * Moves the selected rows of the server list one place by exchanging their records in the table,
 * while the view's selection and scroll position follow the moved rows.
 */
#include "Reordering.h"

#include <QItemSelectionModel>
#include <QTableView>

#include "ServerListModel.h"
#include "store/ServerTable.h"

namespace vardex {

MoveOutcome MoveSelectedServers(QTableView& view, ServerListModel& model, ServerTable& table,
                                MoveDirection direction) {
    QItemSelectionModel& selection = *view.selectionModel();
    const int n = model.rowCount();
    const bool up = direction == MoveDirection::Up;
    const int step = up ? -1 : 1;
    const auto isSelected = [&](int row) { return selection.isRowSelected(row, QModelIndex()); };
    const auto rowFlags = QItemSelectionModel::Rows;

    // Only the first selected row met can be at the end, because later ones lie farther from it;
    // an empty list or selection reports Moved.
    for (int k = 0; k < n; ++k) {
        const int p = up ? k : n - 1 - k;
        if (isSelected(p)) {
            if (p + step < 0 || p + step >= n) {
                return MoveOutcome::AtTheEnd;
            }
            break;
        }
    }
    // With rows 1 and 2 selected and moving up, row 1 swaps with 0 and is deselected, so row 2
    // then swaps with 1, leaving rows 0 and 1 selected.
    for (int k = 0; k < n; ++k) {
        const int p = up ? k : n - 1 - k;
        if (!isSelected(p)) {
            continue;
        }
        const int q = p + step;  // the neighbour just passed
        table.SwapAt(model.RecordIndexAt(p), model.RecordIndexAt(q));
        model.ExchangeRowStates(p, q);
        selection.select(model.index(q, 0), QItemSelectionModel::Select | rowFlags);
        selection.select(model.index(p, 0), QItemSelectionModel::Deselect | rowFlags);
        const int visible = up ? p - 2 : p + 1;
        if (visible >= 0 && visible < n) {
            view.scrollTo(model.index(visible, 0));
        }
    }
    return MoveOutcome::Moved;
}

}  // namespace vardex
