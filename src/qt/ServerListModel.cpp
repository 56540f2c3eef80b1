/*
 * Presents the console's rows to Qt views without holding them. Counts and texts are requested
 * from the console whenever a view needs them, and only the last row read is kept, because a view
 * asks for one row's columns one after another. Reset and Refresh both drop that kept row, so a
 * change to the console's rows needs one of them before the next paint.
 */
#include "ServerListModel.h"

#include "StatePictures.h"
#include "console/Console.h"
#include "console/WindowLayout.h"

namespace vardex {
namespace {

QVariant Alignment(int column) {
    const bool centred =
        ServerListColumns()[static_cast<size_t>(column)].alignment == ColumnAlignment::Centre;
    return QVariant::fromValue((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

}  // namespace

ServerListModel::ServerListModel(const Console& console, QObject* parent)
    : QAbstractTableModel(parent), console_(console) {}

int ServerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : console_.RowCount();
}

int ServerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ServerListColumns().size());
}

const RowView& ServerListModel::RowAt(int row) const {
    if (!lastRow_ || lastRow_->first != row) {
        lastRow_.emplace(row, console_.Row(row));
    }
    return lastRow_->second;
}

QVariant ServerListModel::data(const QModelIndex& index, int role) const {
    // A view may still ask for a row the console no longer has; that index gets an empty value.
    if (!index.isValid() || index.row() >= console_.RowCount()) {
        return QVariant();
    }
    switch (role) {
        case Qt::DisplayRole: {
            const RowView& row = RowAt(index.row());
            // The column number picks the field: column 0 gives the address, column 3 the status,
            // and so on.
            const std::string* columns[] = {&row.address, &row.port, &row.account, &row.status,
                                            &row.remark};
            return QString::fromStdString(*columns[index.column()]);
        }
        case Qt::DecorationRole:
            // Only the first column carries the state picture.
            return index.column() == 0 ? QVariant(StatePixmap(RowAt(index.row()).picture))
                                       : QVariant();
        case Qt::TextAlignmentRole:
            return Alignment(index.column());
        default:
            return QVariant();
    }
}

QVariant ServerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) {
        return QVariant();
    }
    if (role == Qt::DisplayRole) {
        return QString::fromUtf8(ServerListColumns()[static_cast<size_t>(section)].title);
    }
    if (role == Qt::TextAlignmentRole) {
        return Alignment(section);
    }
    return QVariant();
}

void ServerListModel::Reset() {
    beginResetModel();
    // The kept row is dropped between begin and end, so views that reread after the reset get
    // fresh rows.
    lastRow_.reset();
    endResetModel();
}

void ServerListModel::Refresh() {
    lastRow_.reset();
    // With no rows, index(-1, …) would be invalid, so no signal is sent.
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

}  // namespace vardex
