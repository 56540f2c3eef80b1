/*
 * Saves a window's combo boxes to an INI file and restores them from it, each under its object
 * name. A box's items with their integer data, its selected index and its current text go into a
 * ComboState, converted to GBK. SaveComboValue writes that state, and RestoreComboValue reads it
 * back to rebuild the box. Text that cannot be converted becomes empty.
 */
#include "ComboBoxes.h"

#include <QComboBox>
#include <QWidget>

#include "GbkQt.h"
#include "groups/GroupCatalogue.h"

namespace vardex {

ComboState ComboStateOf(const QComboBox& combo) {
    ComboState state;
    for (int i = 0; i < combo.count(); ++i) {
        state.items.push_back({ToGbk(combo.itemText(i)).value_or(""), combo.itemData(i).toInt()});
    }
    state.selection = combo.currentIndex();
    state.text = ToGbk(combo.currentText()).value_or("");
    return state;
}

void ShowComboState(QComboBox& combo, const ComboState& state) {
    // Signals stay blocked so that clearing and refilling the box fire no change handlers on a
    // half-built list.
    const QSignalBlocker quiet(combo);
    combo.clear();
    for (const ComboItem& item : state.items) {
        combo.addItem(ToQString(item.name), item.value);
    }
    // A drop-down list shows the selected item; the stored text has no say.
    combo.setCurrentIndex(state.selection);
}

namespace {

// The window's own combo boxes in control order; not those of a dialog it owns.
QList<QComboBox*> ComboBoxesOf(QWidget& window) {
    QList<QComboBox*> boxes = window.findChildren<QComboBox*>();
    // findChildren also reaches the combo boxes of dialogs the window owns. Comparing window()
    // keeps only the boxes whose top-level window is this one.
    boxes.removeIf([&window](QComboBox* combo) { return combo->window() != &window; });
    return boxes;
}

}  // namespace

// Every box is saved even after one fails. failure takes the first error, and only if it was ok on
// entry. Returns the number of boxes.
int SaveComboBoxes(QWidget& window, const std::string& iniPath, WriteResult& failure) {
    const auto boxes = ComboBoxesOf(window);
    for (QComboBox* combo : boxes) {
        const WriteResult result =
            SaveComboValue(iniPath, ToGbk(combo->objectName()).value_or(""), ComboStateOf(*combo));
        if (!result.ok && failure.ok) {
            failure = result;
        }
    }
    return static_cast<int>(boxes.size());
}

// A box with no stored state is left as it is; the count includes it.
int RestoreComboBoxes(QWidget& window, const std::string& iniPath) {
    const auto boxes = ComboBoxesOf(window);
    for (QComboBox* combo : boxes) {
        if (const auto state =
                RestoreComboValue(iniPath, ToGbk(combo->objectName()).value_or(""))) {
            ShowComboState(*combo, *state);
        }
    }
    return static_cast<int>(boxes.size());
}

}  // namespace vardex
