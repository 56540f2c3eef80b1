// The server list's rows as Qt's views read them: whatever the console's list shows, read when
// it is painted, so 100,000 servers cost nothing to show.
#pragma once

#include <QAbstractTableModel>
#include <optional>

#include "console/ServerList.h"

namespace vardex {

class Console;

class ServerListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ServerListModel(const Console& console, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The console replaced the rows.
    void Reset();
    // Rows show other texts or pictures now.
    void Refresh();

private:
    const RowView& RowAt(int row) const;

    const Console& console_;
    // Painting asks for a row's columns one after the other.
    mutable std::optional<std::pair<int, RowView>> lastRow_;
};

}  // namespace vardex
