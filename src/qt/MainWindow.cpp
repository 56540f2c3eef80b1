/*
 * Builds the main window from its layout and wires each button, check box, radio button, timer and
 * key to a Console command. Every command's Effects go through Apply, which shows messages first
 * and then updates the list model, selection, controls, timer, clipboard and modal windows.
 * Selection flows both ways: ReportSelection sends the user's selection to the console, while
 * ShowSelection sets the console's selection with showingSelection_ raised so that the echo is not
 * reported back. DrainRelay brings work finished on other threads back through the relay's event
 * loop into the same Apply.
 */
#include "MainWindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include "InputGuard.h"
#include "MessageBoxes.h"
#include "PasswordWindows.h"
#include "ServerEditor.h"
#include "ServerListModel.h"
#include "WindowBuilder.h"

namespace vardex {
namespace {

QString Text(const QLineEdit* edit) {
    return edit->text();
}

// Texts go to the console as UTF-8, as QString::toStdString gives them.
std::string Utf8(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

// BuildWindow must run first, since every Control lookup below finds a widget by its layout name;
// ConnectHandlers then needs the view's selection model, which exists only after setModel.
MainWindow::MainWindow(Console& console, MessageBoxes& messages, QWidget* parent)
    : QWidget(parent), console_(console), messages_(messages) {
    BuildWindow(*this, MainWindowLayout(), messages_, true);
    move(50, 50);

    // Editing, sorting and header clicks are off, so the list only shows rows in the order the
    // console's model gives them, and the selected row numbers sent to the console are the model's
    // own.
    serverList_ = Control<QTableView>(*this, "超级列表框1");
    model_ = new ServerListModel(console_, this);
    serverList_->setModel(model_);
    serverList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    serverList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    serverList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    serverList_->setShowGrid(true);
    serverList_->setWordWrap(false);
    serverList_->setSortingEnabled(false);
    serverList_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    serverList_->verticalHeader()->hide();
    serverList_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height means every row has the same height whatever the font draws.
    serverList_->verticalHeader()->setDefaultSectionSize(kServerListRowHeight);
    serverList_->horizontalHeader()->setSectionsClickable(false);
    serverList_->horizontalHeader()->setHighlightSections(false);
    serverList_->horizontalHeader()->setStretchLastSection(false);
    // Each column takes its width from ServerListColumns, by position.
    for (size_t column = 0; column < ServerListColumns().size(); ++column) {
        serverList_->setColumnWidth(static_cast<int>(column), ServerListColumns()[column].width);
    }
    // The families are tried in order, so a system without the first falls back to the next.
    QFont listFont;
    listFont.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    listFont.setPixelSize(12);
    serverList_->setFont(listFont);
    serverList_->setIconSize(QSize(12, 13));
    // The selection stays visible while the list has no focus.
    QPalette palette = serverList_->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    serverList_->setPalette(palette);
    // Double clicks on the rows arrive at the viewport, not at the view, so the filter is
    // installed there; eventFilter turns a left double click into Connect.
    serverList_->viewport()->installEventFilter(this);

    // Started only by a monitorPeriodMs effect in Apply; each timeout runs MonitorTick.
    monitorTimer_ = new QTimer(this);
    monitorTimer_->setObjectName(QStringLiteral("时钟1"));

    groups_ = Control<QComboBox>(*this, "组合框1");
    auto* link = Control<QLabel>(*this, "超级链接框1");
    // The link points at the readme as a file URL, and its text is the caption the layout gives
    // this control; activating it runs the console's OpenReadme, whose effects decide what
    // happens.
    const QUrl readme = QUrl::fromLocalFile(QString::fromStdString(console_.ReadmePath()));
    link->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                      .arg(readme.toString(QUrl::FullyEncoded),
                           QString::fromUtf8(MainWindowLayout().Find("超级链接框1")->caption)));
    connect(link, &QLabel::linkActivated, this, [this] { Apply(console_.OpenReadme()); });

    // Button ids are 1 to 4, the resolution numbers the console takes and that ShowSettings
    // compares with settings.resolution; the first name gets id 1.
    resolutionGroup_ = new QButtonGroup(this);
    const char* names[] = {"单选框_分辨1", "单选框_分辨2", "单选框_分辨3", "单选框_分辨4"};
    for (int i = 0; i < 4; ++i) {
        resolution_[i] = Control<QRadioButton>(*this, names[i]);
        resolutionGroup_->addButton(resolution_[i], i + 1);
    }
    // The custom size is stored as it is typed, so the store's rules for texts are its own.
    for (const char* name : {"编辑框3", "编辑框4"}) {
        // findChild finds the guard already attached to the box as its child; only its rule
        // changes here.
        Control<QLineEdit>(*this, name)
            ->findChild<InputGuard*>()
            ->SetRule(TypedTextRule::StoredSetting);
    }
    // Handlers and shortcuts are connected only after every widget they use has been looked up
    // above.
    ConnectHandlers();
    AddShortcuts();
    serverList_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(serverList_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowListMenu);
}

// Shortcuts and menu items go through the button itself, so they run the same handler and obey its
// enabled state.
void MainWindow::Press(const char* button) {
    Control<QPushButton>(*this, button)->click();  // a disabled button does nothing, as a click
}

// The keys of the list and the search box are theirs (eventFilter); the others hold anywhere in
// the window.
void MainWindow::AddShortcuts() {
    // Only KeyPlace::Anywhere shortcuts become QShortcuts; the list's and the search box's keys
    // are matched in eventFilter, which these two filters feed.
    searchBox_ = Control<QLineEdit>(*this, "编辑框2");
    searchBox_->installEventFilter(this);
    serverList_->installEventFilter(this);
    for (const Shortcut& shortcut : MainWindowShortcuts()) {
        if (shortcut.where != KeyPlace::Anywhere) {
            continue;
        }
        // F2 and Ctrl+E or Ctrl+F map directly; any other key is taken as Ctrl+N.
        const QKeySequence keys =
            shortcut.key == Key::F2        ? QKeySequence(Qt::Key_F2)
            : shortcut.key == Key::LetterE ? QKeySequence(Qt::CTRL | Qt::Key_E)
            : shortcut.key == Key::LetterF ? QKeySequence(Qt::CTRL | Qt::Key_F)
                                           : QKeySequence(Qt::CTRL | Qt::Key_N);
        auto* action = new QShortcut(keys, this);
        // The slot keeps a reference into the table MainWindowShortcuts returns, so that table
        // must outlive the window; with no button named, focus moves to the control named by
        // focus.
        connect(action, &QShortcut::activated, this, [this, &shortcut] {
            if (shortcut.press) {
                Press(shortcut.press);
            } else {
                Control<QWidget>(*this, shortcut.focus)->setFocus(Qt::ShortcutFocusReason);
            }
        });
    }
}

// Built afresh on every request, so each item is enabled exactly when its button is at that
// moment; an item without a button copies the selected addresses.
void MainWindow::ShowListMenu(const QPoint& where) {
    QMenu menu(this);
    for (const MenuItem& item : ServerListMenu()) {
        QAction* action = menu.addAction(QString::fromUtf8(item.caption), this, [this, &item] {
            if (item.press) {
                Press(item.press);
            } else {
                Apply(console_.CopyAddresses());
            }
        });
        // Greyed as its button is.
        action->setEnabled(!item.press || Control<QPushButton>(*this, item.press)->isEnabled());
    }
    // For a scroll area the requested position is in the viewport's coordinates, hence the mapping
    // from there; exec blocks until the menu closes, so the references the actions hold stay
    // valid.
    menu.exec(serverList_->viewport()->mapToGlobal(where));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Controls are placed again from the layout on every resize, after the base class has handled
    // it.
    PlaceControls(*this, MainWindowLayout());
}

MainWindow::~MainWindow() = default;

void MainWindow::ConnectHandlers() {
    // onClick wires a button to a command whose Effects go through Apply; the command is copied
    // into the slot, and control texts are read at click time, not when connected.
    const auto onClick = [this](const char* name, auto command) {
        connect(Control<QPushButton>(*this, name), &QPushButton::clicked, this,
                [this, command] { Apply(command()); });
    };
    auto* searchText = Control<QLineEdit>(*this, "编辑框2");
    auto* groupName = Control<QLineEdit>(*this, "编辑框1");
    onClick("按钮5", [this, searchText] { return console_.Search(Utf8(searchText)); });
    onClick("按钮6", [this] { return console_.ShowAll(); });
    onClick("按钮_添加服务器", [this] { return console_.AddServer(); });
    onClick("按钮_设置服务器", [this] { return console_.ModifyServer(); });
    onClick("按钮_删除服务器", [this] { return console_.DeleteServer(); });
    onClick("按钮7", [this] { return console_.MoveUp(); });
    onClick("按钮8", [this] { return console_.MoveDown(); });
    onClick("按钮2", [this, groupName] { return console_.AddGroup(Utf8(groupName)); });
    onClick("按钮3", [this, groupName] { return console_.RenameGroup(Utf8(groupName)); });
    onClick("按钮4", [this] { return console_.DeleteGroup(); });
    onClick("按钮_连接服务器", [this] { return console_.Connect(); });
    onClick("按钮_启动密码", [this] { return console_.OpenStartupPasswordWindow(); });
    onClick("临时登陆", [this] {
        return console_.TemporaryLogin({Utf8(Control<QLineEdit>(*this, "临时IP")),
                                        Utf8(Control<QLineEdit>(*this, "临时端口")),
                                        Utf8(Control<QLineEdit>(*this, "临时账号")),
                                        Utf8(Control<QLineEdit>(*this, "临时密码"))});
    });

    // activated fires only for the user's choice, not for setCurrentIndex, so ShowGroups' own
    // changes never come back as PickGroup.
    connect(groups_, qOverload<int>(&QComboBox::activated), this,
            [this](int item) { Apply(console_.PickGroup(item)); });
    // ReportSelection skips the changes that ShowSelection itself makes.
    connect(serverList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::ReportSelection);
    // Queued: a click makes the row focused before it selects it, and the console reads the
    // selection.
    connect(
        serverList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this] { Apply(console_.FocusedRowChanged()); }, Qt::QueuedConnection);
    // idToggled also fires for the button turned off; only the one turned on passes its id.
    // ShowSettings' setChecked calls reach this slot and the check box slots below too.
    connect(resolutionGroup_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) {
            console_.SetResolution(id);
        }
    });
    connect(Control<QCheckBox>(*this, "选择框_admin"), &QCheckBox::toggled, this,
            [this](bool on) { console_.SetAdmin(on); });
    connect(Control<QCheckBox>(*this, "磁盘"), &QCheckBox::toggled, this,
            [this](bool on) { console_.SetRedirectDisks(on); });
    for (const char* name : {"编辑框3", "编辑框4"}) {
        // Width and height share one slot; width picks the console setter.
        auto* edit = Control<QLineEdit>(*this, name);
        const bool width = name == std::string("编辑框3");
        // The guard's own textEdited slot was connected before this one and runs first, so a
        // refused edit has already been put back when this compares the texts.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, width](const QString& text) {
            // The box's guard has put back what it refused.
            if (Text(edit) == text) {
                Apply(width ? console_.SetCustomWidth(text.toStdString())
                            : console_.SetCustomHeight(text.toStdString()));
            }
        });
    }
    connect(monitorTimer_, &QTimer::timeout, this, [this] { Apply(console_.MonitorTick()); });
}

bool MainWindow::SetUp() {
    // endProgram is read before the effects move into Apply, which still runs in full, so messages
    // show even when this copy must end.
    Effects effects = console_.SetUp();
    const bool end = effects.endProgram;
    Apply(std::move(effects));
    return !end;
}

void MainWindow::Apply(Effects effects) {
    // Each message is shown and answered in turn, and a follow-up's effects are applied
    // recursively before the next message; only after all messages are rows, controls and windows
    // updated.
    for (const Message& message : effects.messages) {
        const MessageAnswer answer = messages_.Show(message);
        if (message.followUp != FollowUp::None) {
            Apply(console_.Answer(message, answer));
        }
    }
    // When both flags are set only the reset runs.
    if (effects.rowsReset) {
        model_->Reset();
    } else if (effects.rowsChanged) {
        model_->Refresh();
    }
    // Selection and scrolling come after the rows so that their indexes point into the new rows.
    if (effects.selection) {
        ShowSelection(*effects.selection);
    }
    if (effects.scrollTo) {
        serverList_->scrollTo(model_->index(*effects.scrollTo, 0));
    }
    if (effects.connectEnabled) {
        Control<QPushButton>(*this, "按钮_连接服务器")->setEnabled(*effects.connectEnabled);
    }
    if (effects.deleteEnabled) {
        Control<QPushButton>(*this, "按钮_删除服务器")->setEnabled(*effects.deleteEnabled);
    }
    if (effects.temporaryAddress) {
        Control<QLineEdit>(*this, "临时IP")
            ->setText(QString::fromStdString(*effects.temporaryAddress));
    }
    if (effects.temporaryPort) {
        Control<QLineEdit>(*this, "临时端口")
            ->setText(QString::fromStdString(*effects.temporaryPort));
    }
    if (effects.groupsChanged) {
        ShowGroups();
    }
    if (effects.groupName) {
        Control<QLineEdit>(*this, "编辑框1")->setText(QString::fromStdString(*effects.groupName));
    }
    if (effects.settings) {
        ShowSettings(*effects.settings);
    }
    // A positive period restarts the timer with that many milliseconds, e.g. 5000 fires every five
    // seconds; zero or below stops it.
    if (effects.monitorPeriodMs) {
        if (*effects.monitorPeriodMs > 0) {
            monitorTimer_->start(*effects.monitorPeriodMs);
        } else {
            monitorTimer_->stop();
        }
    }
    if (effects.clipboard) {
        QGuiApplication::clipboard()->setText(QString::fromStdString(*effects.clipboard));
    }
    // A document the desktop cannot open goes back to the console, and the effects it gives are
    // applied in turn.
    if (effects.openDocument && !QDesktopServices::openUrl(QUrl::fromLocalFile(
                                    QString::fromStdString(*effects.openDocument)))) {
        Apply(console_.DocumentNotOpened(*effects.openDocument));
    }
    // Closing comes before opening, so one Effects can close an editor and open another; the
    // pointers are set only while a window's exec runs.
    if (effects.closeEditor && editor_) {
        editor_->accept();
    }
    if (effects.closeStartupPasswordWindow && passwordWindow_) {
        passwordWindow_->accept();
    }
    if (effects.openEditor) {
        OpenEditor(*effects.openEditor);
    }
    if (effects.openStartupPasswordWindow) {
        OpenStartupPasswordWindow();
    }
}

void MainWindow::ShowSettings(const SettingsView& settings) {
    Control<QCheckBox>(*this, "选择框_admin")->setChecked(settings.admin);
    // An exclusive group cannot clear its last checked button; the store can ask for none.
    resolutionGroup_->setExclusive(false);
    for (int i = 0; i < 4; ++i) {
        // A resolution of 0, or any value outside 1 to 4, leaves all four unchecked.
        resolution_[i]->setChecked(i + 1 == settings.resolution);
    }
    resolutionGroup_->setExclusive(true);
    // setText emits no textEdited, so these texts are not sent back as new custom sizes.
    Control<QLineEdit>(*this, "编辑框3")->setText(QString::fromStdString(settings.customWidth));
    Control<QLineEdit>(*this, "编辑框4")->setText(QString::fromStdString(settings.customHeight));
}

void MainWindow::ShowGroups() {
    // Signals are blocked while the box is refilled, so clearing and re-adding items reaches no
    // handler.
    const QSignalBlocker quiet(groups_);
    groups_->clear();
    for (const std::string& name : console_.GroupNames()) {
        groups_->addItem(QString::fromStdString(name));
    }
    // CurrentGroup indexes the names just added; -1 shows no item.
    groups_->setCurrentIndex(console_.CurrentGroup());
}

void MainWindow::ShowSelection(const std::vector<int>& rows) {
    QItemSelection selection;
    // Runs of consecutive rows become one range over all columns, found only between neighbours in
    // the given order: 2, 3, 4, 7 gives the ranges 2 to 4 and 7.
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1) {
            ++end;
        }
        selection.select(model_->index(rows[i], 0),
                         model_->index(rows[end - 1], model_->columnCount() - 1));
        i = end;
    }
    // The flag keeps ReportSelection from sending this selection back to the console that gave it.
    showingSelection_ = true;
    serverList_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    showingSelection_ = false;
}

void MainWindow::ReportSelection() {
    if (showingSelection_) {
        return;
    }
    std::vector<int> rows;
    // Rows are listed range by range in the order the ranges are stored, so the list need not be
    // sorted.
    for (const QItemSelectionRange& range : serverList_->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            rows.push_back(row);
        }
    }
    console_.SelectionChanged(std::move(rows));
}

void MainWindow::OpenEditor(const EditorForm& form) {
    // The editor lives on this stack frame and editor_ points to it only during exec, so a nested
    // Apply can close it; EditorClosed runs however it was closed.
    ServerEditor editor(form, console_, *this, messages_, this);
    editor_ = &editor;
    editor.exec();
    editor_ = nullptr;
    Apply(console_.EditorClosed());
}

void MainWindow::OpenStartupPasswordWindow() {
    // Same pattern as OpenEditor, but nothing is applied after the window closes.
    StartupPasswordWindow window(console_, *this, messages_, this);
    passwordWindow_ = &window;
    window.exec();
    passwordWindow_ = nullptr;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // closed_ makes Close run only once if closeEvent comes again; the close is accepted whatever
    // Close's effects are.
    if (!closed_) {
        closed_ = true;
        Apply(console_.Close());
    }
    event->accept();
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!shown_) {
        // The first pass of the monitor waits until the window is on the screen.
        shown_ = true;
        // Queued so that WindowShown runs after this paint has finished; shown_ makes it happen
        // once.
        QMetaObject::invokeMethod(
            this, [this] { Apply(console_.WindowShown()); }, Qt::QueuedConnection);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A left double click anywhere in the viewport connects, and the event is consumed.
    if (watched == serverList_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Apply(console_.Connect());
        return true;
    }
    if ((watched == serverList_ || watched == searchBox_) && event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, so keypad Enter counts as plain; only Return or Enter,
        // Escape and Delete with no other modifier are looked up.
        const bool plain = (press->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        std::optional<Key> key;
        if (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter) {
            key = Key::Enter;
        } else if (press->key() == Qt::Key_Escape) {
            key = Key::Escape;
        } else if (press->key() == Qt::Key_Delete) {
            key = Key::Delete;
        }
        const Shortcut* shortcut =
            key && plain
                ? ShortcutFor(*key, false,
                              watched == serverList_ ? KeyPlace::ServerList : KeyPlace::SearchBox)
                : nullptr;
        // A key without a shortcut, or a shortcut with no button, goes on to the normal handling.
        if (shortcut && shortcut->press) {
            Press(shortcut->press);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::function<void()> DrainRelay::WakeFunction() {
    // The returned function only queues a call on the relay's thread, so any thread may call it;
    // the drain runs later and only if a window is served then.
    return [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (window_) {
                    window_->Apply(window_->Commands().Drain());
                }
            },
            Qt::QueuedConnection);
    };
}

}  // namespace vardex
