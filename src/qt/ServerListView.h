// The server list's view: a row becomes the focused row only when the user moves to it.
#pragma once

#include <QFocusEvent>
#include <QTableView>

namespace vardex {

class ServerListView : public QTableView {
public:
    using QTableView::QTableView;

protected:
    // Without a focused row, Qt makes the first row focused when the view gains the focus (when
    // the window opens, say). That would run the focused-row handler for a row nobody chose and
    // swallow the user's first click on it.
    void focusInEvent(QFocusEvent* event) override {
        if (currentIndex().isValid()) {
            QTableView::focusInEvent(event);
            return;
        }
        QFocusEvent withoutAutoFocusedRow(event->type(), Qt::MouseFocusReason);
        QTableView::focusInEvent(&withoutAutoFocusedRow);
    }
};

}  // namespace vardex
