// The main window's wiring: its controls built from the layout, each reaching its console
// command, and what the console answers reaching the screen.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QtTest>
#include <memory>
#include <thread>
#include <tuple>

#include "WindowKit.h"
#include "WindowTestKit.h"
#include "console/WindowLayout.h"
#include "qt/QtChinese.h"
#include "qt/ServerListModel.h"

using namespace vardex;
using vardex::testing::Child;
using vardex::testing::Gbk;
using vardex::testing::OnNextModal;

// Each test gets a new WindowKit. The tests read the console's answers through its fakes: messages
// (shown and queued answers), starter (launched programs) and prober (ping batches).
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<vardex::testing::WindowKit> kit_;

    // Servers are written only when some are given. Open() with no arguments therefore keeps
    // whatever a test stored earlier with WriteStore.
    MainWindow* Open(const std::vector<std::string>& servers = {}) {
        if (!servers.empty()) {
            kit_->WriteServers(servers);
        }
        MainWindow& window = kit_->Open();
        // Showing the window lays out the view. visualRect and the mouse clicks depend on that,
        // and the first monitor pass waits for the paint.
        window.show();
        return &window;
    }
    MainWindow* W() { return kit_->window.get(); }
    QTableView* List() { return Child<QTableView>(W(), "超级列表框1"); }
    ServerListModel& Model() { return W()->ListModel(); }
    QStringList Column(int column) {
        QStringList texts;
        for (int row = 0; row < Model().rowCount(); ++row) {
            texts << Model().index(row, column).data().toString();
        }
        return texts;
    }
    void Click(const char* name) { Child<QPushButton>(W(), name)->click(); }
    // selectedRows promises no order, so the rows are sorted before being compared.
    void SelectRows(std::initializer_list<int> rows) { vardex::testing::PickRows(*List(), rows); }
    QList<int> SelectedRows() {
        QList<int> rows;
        for (const QModelIndex& index : List()->selectionModel()->selectedRows()) {
            rows << index.row();
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    static std::vector<std::string> FourServers() {
        return {Gbk("10.0.0.1|3389|administrator||甲|Web"), Gbk("10.0.0.2|3389|admin||乙|Web"),
                Gbk("10.0.0.3|3389|root||丙|web"), Gbk("10.0.0.4|22|Admin||丁|")};
    }

private slots:
    void init() { kit_ = std::make_unique<vardex::testing::WindowKit>(); }
    void cleanup() { kit_.reset(); }

    // Every control of the layout, of its kind, with its caption, in its group box and place.
    void everyControlIsBuiltFromTheLayout() {
        // The window must open at the layout's 710×553 size, and every layout entry must exist
        // with its exact geometry and parent.
        Open();
        QCOMPARE(W()->windowTitle(), QStringLiteral("Vardex"));
        QCOMPARE(W()->size(), QSize(710, 553));
        for (const ControlLayout& entry : MainWindowLayout().controls) {
            const QString name = QString::fromUtf8(entry.name);
            QWidget* control = W()->findChild<QWidget*>(name);
            QVERIFY2(control, qPrintable(name));
            QCOMPARE(control->geometry(), QRect(entry.x, entry.y, entry.width, entry.height));
            // An empty parent string in the layout means the control's parent widget has no object
            // name.
            QCOMPARE(control->parentWidget()->objectName(),
                     *entry.parent ? QString::fromUtf8(entry.parent) : QString());
            const QString caption = QString::fromUtf8(entry.caption);
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                QCOMPARE(button->text(), caption);
            } else if (auto* box = qobject_cast<QGroupBox*>(control)) {
                QCOMPARE(box->title(), caption);
            } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                QCOMPARE(edit->text(), caption);
                // Only entries of kind PasswordEdit may echo as passwords.
                QCOMPARE(edit->echoMode() == QLineEdit::Password,
                         entry.kind == ControlKind::PasswordEdit);
            } else if (auto* label = qobject_cast<QLabel*>(control);
                       label && entry.kind == ControlKind::Label) {
                // Captions of labels are compared only for entries of kind Label. 超级链接框1 is
                // checked separately for its README link.
                QCOMPARE(label->text(), caption);
            }
        }
        // The link text must hold the fully encoded file URL of README.md in the kit's directory.
        QVERIFY(Child<QLabel>(W(), "超级链接框1")
                    ->text()
                    .contains(QUrl::fromLocalFile(QString::fromStdString(kit_->dir.path()) +
                                                  QStringLiteral("/README.md"))
                                  .toString(QUrl::FullyEncoded)));
        // The model has five columns, and both the header titles and the view's widths come from
        // ServerListColumns.
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(Model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                     QString::fromUtf8(ServerListColumns()[static_cast<size_t>(c)].title));
            QCOMPARE(List()->columnWidth(c), ServerListColumns()[static_cast<size_t>(c)].width);
        }
        QCOMPARE(List()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(List()->showGrid());
        // No row is chosen at start, so connecting and deleting are off. 单选框_分辨2 is the default
        // resolution.
        QVERIFY(!Child<QPushButton>(W(), "按钮_连接服务器")->isEnabled());
        QVERIFY(!Child<QPushButton>(W(), "按钮_删除服务器")->isEnabled());
        QVERIFY(Child<QRadioButton>(W(), "单选框_分辨2")->isChecked());
    }

    void theListSelectsWholeRowsAndHasAFixedHeader() {
        Open(FourServers());
        // The header's sections cannot be clicked.
        QVERIFY(!List()->horizontalHeader()->sectionsClickable());
        // Masking with AlignHorizontal_Mask drops any vertical flags, so only the left or centre
        // choice of each column is compared.
        const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter,
                                            Qt::AlignHCenter, Qt::AlignLeft};
        for (int c = 0; c < 5; ++c) {
            const auto horizontal = [](const QVariant& value) {
                return value.value<Qt::Alignment>() & Qt::AlignHorizontal_Mask;
            };
            QCOMPARE(horizontal(Model().index(0, c).data(Qt::TextAlignmentRole)), alignments[c]);
        }
        // A click in one column and a Ctrl+click in another select both rows whole, and the
        // console hears of it.
        const auto click = [this](int row, int column, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers,
                              List()->visualRect(Model().index(row, column)).center());
        };
        click(0, 3, Qt::NoModifier);
        click(2, 1, Qt::ControlModifier);
        QCOMPARE(SelectedRows(), QList<int>({0, 2}));
        // 10 indexes are 2 rows × 5 columns. A click in one cell therefore selected the whole row,
        // and the console received rows 0 and 2.
        QCOMPARE(List()->selectionModel()->selectedIndexes().size(), 10);
        QCOMPARE(kit_->console->Selection(), (std::vector<int>{0, 2}));
    }

    void rowsShowTheConsolesRowsWithTheirPictures() {
        Open(FourServers());
        QCOMPARE(Column(0), QStringList({"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"}));
        QCOMPARE(Column(4), QStringList({"甲", "乙", "丙", "丁"}));
        // Before any ping answer arrives, every status cell shows "...".
        QCOMPARE(Column(3), QStringList(4, "..."));
        const QPixmap picture = Model().index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
        // Each row carries a 12×13 pixmap as its decoration.
        QCOMPARE(picture.size(), QSize(12, 13));
    }

    // The first pass goes out once the window is painted; answers from the prober's threads
    // reach the rows, and the timer's ticks reach the console.
    void theMonitorsAnswersReachTheRows() {
        Open(FourServers());
        // QTRY waits because the first batch is sent only after the window paints. The interval of
        // 120000 ms is the two-minute period.
        QTRY_COMPARE(kit_->prober.batches.size(), size_t(1));
        auto* timer = Child<QTimer>(W(), "时钟1");
        QCOMPARE(timer->interval(), 120000);
        QVERIFY(timer->isActive());
        std::thread([this] {
            kit_->prober.AnswerAll(
                0, [](const std::string& host) { return host == "10.0.0.2" ? -1 : 5; });
        }).join();
        QTRY_COMPARE(Column(3), QStringList({"5ms", "离线", "5ms", "5ms"}));
        // Emitting timeout directly starts the next batch synchronously, so the count of 2 is
        // checked without waiting.
        QMetaObject::invokeMethod(timer, "timeout");
        QCOMPARE(kit_->prober.batches.size(), size_t(2));
    }

    void aNewFocusedRowEnablesTheButtonsAndFillsTheTemporaryLogin() {
        Open(FourServers());
        SelectRows({1, 3});
        QVERIFY(Child<QPushButton>(W(), "按钮_连接服务器")->isEnabled());
        QVERIFY(Child<QPushButton>(W(), "按钮_删除服务器")->isEnabled());
        QCOMPARE(Child<QLineEdit>(W(), "临时IP")->text(), QStringLiteral("10.0.0.2"));
        QCOMPARE(Child<QLineEdit>(W(), "临时端口")->text(), QStringLiteral("3389"));
    }

    // Gaining the focus chooses no row: the buttons stay off until the user picks one, and the
    // first click on the top row is a change of the focused row like any other.
    void theFocusAloneChoosesNoRow() {
        Open(FourServers());
        // Focus goes only to widgets in the active window, so the window is activated and awaited
        // before the list takes the focus.
        QApplication::setActiveWindow(W());
        QVERIFY(QTest::qWaitForWindowActive(W()));
        List()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(List()->hasFocus());
        QVERIFY(!List()->currentIndex().isValid());
        QVERIFY(!Child<QPushButton>(W(), "按钮_连接服务器")->isEnabled());
        // The first click goes to row 0, the top row, while no current index exists yet. It must
        // fill 临时IP just as the later click on row 2 does.
        for (const auto& [row, address] : {std::pair{0, "10.0.0.1"}, {2, "10.0.0.3"}}) {
            const QRect place = List()->visualRect(Model().index(row, 0));
            QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, place.center());
            QTRY_COMPARE(Child<QLineEdit>(W(), "临时IP")->text(), QString::fromUtf8(address));
        }
    }

    void searchReturnAndTheGroupBoxReachTheConsole() {
        Open(FourServers());
        Child<QLineEdit>(W(), "编辑框2")->setText(QStringLiteral("admin"));
        Click("按钮5");
        QCOMPARE(Column(0), QStringList({"10.0.0.1", "10.0.0.2"}));
        Click("按钮6");
        QCOMPARE(Model().rowCount(), 4);
        Child<QLineEdit>(W(), "编辑框1")->setText(QStringLiteral("Web"));
        Click("按钮2");
        auto* combo = Child<QComboBox>(W(), "组合框1");
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("Web"));
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        QCOMPARE(Model().rowCount(), 4);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(Column(0), QStringList({"10.0.0.1", "10.0.0.2"}));
        Child<QLineEdit>(W(), "编辑框1")->setText(QStringLiteral("Lab"));
        Click("按钮3");
        QCOMPARE(combo->currentText(), QStringLiteral("Lab"));
        Click("按钮4");
        QCOMPARE(combo->count(), 1);
        // Deleting the selected Lab group leaves only the first item and no selection.
        QCOMPARE(combo->currentIndex(), -1);
    }

    // The editor for row 1 is filled from its record. A port of "abc" is refused with one message
    // titled "输入出错" and the editor stays open. 3390 is then accepted.
    void theEditorShowsItsFormAndConfirmReachesTheConsole() {
        Open(FourServers());
        SelectRows({1});
        OnNextModal([](QWidget* editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("修改服务器列表"));
            QCOMPARE(editor->size(), QSize(256, 306));
            QCOMPARE(Child<QPushButton>(editor, "按钮1")->text(),
                     QStringLiteral("修 改 列 表(EDIT LIST)"));
            QCOMPARE(Child<QLineEdit>(editor, "编辑框_域名")->text(), QStringLiteral("10.0.0.2"));
            QCOMPARE(Child<QLineEdit>(editor, "编辑框_密码")->echoMode(), QLineEdit::Password);
            QCOMPARE(Child<QPlainTextEdit>(editor, "编辑框_备注")->toPlainText(),
                     QStringLiteral("乙"));
            QCOMPARE(Child<QComboBox>(editor, "组合框1")->currentText(),
                     QStringLiteral("所有分组"));
            // Refused: a message says why and the editor stays open.
            Child<QLineEdit>(editor, "编辑框_端口")->setText(QStringLiteral("abc"));
            Child<QPushButton>(editor, "按钮1")->click();
            QVERIFY(editor->isVisible());
            Child<QLineEdit>(editor, "编辑框_端口")->setText(QStringLiteral("3390"));
            Child<QPushButton>(editor, "按钮1")->click();
        });
        Click("按钮_设置服务器");
        QCOMPARE(kit_->messages.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(kit_->messages.shown[0].title), QStringLiteral("输入出错"));
        // At counts from 1, so At(2) is row 1. The new port reaches both the table and column 1,
        // and row 1 stays selected.
        QCOMPARE(kit_->console->Table().At(2)->port, std::string("3390"));
        QCOMPARE(Column(1).at(1), QStringLiteral("3390"));
        QCOMPARE(SelectedRows(), QList<int>({1}));
    }

    // Text boxes hold 32767 characters unless told otherwise; longer stored texts must come back
    // whole from the editor and from the custom size boxes.
    void longTextsPassThroughTheBoxesWhole() {
        // The account, the password and #x are each 40000 characters long. Confirming the editor
        // unchanged must raise no message and keep both fields whole. After Close, the #x line
        // must be saved whole as well.
        const std::string longText(40000, 'a');
        kit_->WriteStore("10.0.0.1|3389|" + longText + "|" + longText +
                         "||\r\n#Start:4\r\n#x:" + longText + "\r\n#y:7\r\n#LoadinPass:<>\r\n");
        Open();
        SelectRows({0});
        OnNextModal([](QWidget* editor) { Child<QPushButton>(editor, "按钮1")->click(); });
        Click("按钮_设置服务器");
        QVERIFY(kit_->messages.shown.empty());
        const ServerRecord r = *kit_->console->Table().At(1);
        QCOMPARE(r.account.size(), longText.size());
        QCOMPARE(r.password.size(), longText.size());
        kit_->Close();
        QVERIFY(kit_->StoreText().find("\r\n#x:" + longText + "\r\n") != std::string::npos);
    }

    void aQuestionsAnswerRunsItsFollowUp() {
        Open(FourServers());
        SelectRows({2});
        kit_->messages.answers = {MessageAnswer::Cancel};
        Click("按钮_删除服务器");
        QCOMPARE(Model().rowCount(), 4);
        kit_->messages.answers = {MessageAnswer::Ok};
        Click("按钮_删除服务器");
        QCOMPARE(Column(0), QStringList({"10.0.0.1", "10.0.0.2", "10.0.0.4"}));
        QCOMPARE(Child<QTimer>(W(), "时钟1")->interval(), 3000);
    }

    void theSettingsAndTheTwoLaunchesReachTheConsole() {
        Open(FourServers());
        Child<QRadioButton>(W(), "单选框_分辨1")->click();
        Child<QCheckBox>(W(), "选择框_admin")->click();
        Child<QCheckBox>(W(), "磁盘")->click();
        SelectRows({1});
        const QRect row = List()->visualRect(Model().index(1, 0));
        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(kit_->starter.programs.size(), size_t(1));
        const std::vector<std::string>& arguments = kit_->starter.programs[0].arguments;
        for (const char* expected : {"/v:10.0.0.2:3389", "/w:800", "/admin", "/drives"}) {
            QVERIFY2(std::count(arguments.begin(), arguments.end(), expected) == 1, expected);
        }
        QTRY_VERIFY(Child<QPushButton>(W(), "按钮_连接服务器")->isEnabled());

        Child<QLineEdit>(W(), "临时IP")->setText(QStringLiteral("127.0.0.3"));
        Child<QLineEdit>(W(), "临时端口")->setText(QStringLiteral("4489"));
        Child<QLineEdit>(W(), "临时账号")->setText(QStringLiteral("ops"));
        Child<QLineEdit>(W(), "临时密码")->setText(QStringLiteral("tmp"));
        // The temporary login launches with the typed address and port as its first argument,
        // whatever row is selected.
        Click("临时登陆");
        QCOMPARE(kit_->starter.programs.size(), size_t(2));
        QCOMPARE(kit_->starter.programs[1].arguments.at(0), std::string("/v:127.0.0.3:4489"));
        QVERIFY(!kit_->starter.programs[1].password);  // it stays with the console

        // A double click away from the rows, with nothing selected, only says so.
        List()->selectionModel()->clearSelection();
        // No row lies at (300, 300) in a four-row list, so this double click hits no row.
        QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(QString::fromStdString(kit_->messages.shown.back().text),
                 QStringLiteral("请选择服务器列表！"));
    }

    void typingWhatCannotBeKeptIsRefusedWithAMessage() {
        Open();
        auto* search = Child<QLineEdit>(W(), "编辑框2");
        QTest::keyClicks(search, QStringLiteral("ab"));
        // The emoji is refused: the box keeps "ab" and one message is shown.
        vardex::testing::TypeText(search, QStringLiteral("\U0001F600"));
        QCOMPARE(search->text(), QStringLiteral("ab"));
        QCOMPARE(kit_->messages.shown.size(), size_t(1));
        auto* width = Child<QLineEdit>(W(), "编辑框3");
        // The "|" is refused with its own message. The custom width setting follows the box as it
        // stands, "12".
        QTest::keyClicks(width, QStringLiteral("12|"));
        QCOMPARE(width->text(), QStringLiteral("12"));
        QCOMPARE(kit_->messages.shown.size(), size_t(2));
        QCOMPARE(QString::fromStdString(kit_->messages.shown[1].text),
                 QStringLiteral("自定义分辨率中不能包含“|”。"));
        QCOMPARE(kit_->console->Settings().customWidth, std::string("12"));
    }

    // The window can be made larger (never smaller): the list grows, the rest keeps to the bottom
    // left.
    void theListGrowsWithTheWindow() {
        Open(FourServers());
        // The minimum size is the layout's size, and the maximum is wider, so the window can only
        // grow.
        QCOMPARE(W()->minimumSize(), QSize(710, 553));
        QVERIFY(W()->maximumSize().width() > 710);
        // The window grows by 300 in each direction. The list absorbs the growth to 980×629, and
        // 分组框4 keeps its 696×184 size near the bottom edge (663 + 184 = 847 of 853).
        W()->resize(1010, 853);
        QCOMPARE(List()->geometry(), QRect(8, 15, 980, 629));
        QCOMPARE(Child<QGroupBox>(W(), "分组框4")->geometry(), QRect(8, 663, 696, 184));
        // Geometry is relative to the parent widget. The unchanged rectangle shows the button kept
        // its place within it.
        QCOMPARE(Child<QPushButton>(W(), "按钮_连接服务器")->geometry(), QRect(584, 16, 100, 30));
    }

    // Each key presses the button of its command, where the focus is.
    void theKeysPressTheirButtons() {
        Open(FourServers());
        SelectRows({1});
        // Return on the list launches the selected server. Delete asks "确认删除该项？", and Cancel keeps
        // the row.
        QTest::keyClick(List(), Qt::Key_Return);
        QCOMPARE(kit_->starter.programs.size(), size_t(1));
        kit_->messages.answers = {MessageAnswer::Cancel};
        QTest::keyClick(List(), Qt::Key_Delete);
        QCOMPARE(QString::fromStdString(kit_->messages.shown.back().text),
                 QStringLiteral("确认删除该项？"));

        auto* search = Child<QLineEdit>(W(), "编辑框2");
        QApplication::setActiveWindow(W());
        QVERIFY(QTest::qWaitForWindowActive(W()));
        // Ctrl+F is sent to the window, not to the search box, and must move the focus there.
        // Return in the box then filters the list to 2 rows, and Escape brings back all 4.
        QTest::keyClick(W(), Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(search->hasFocus());
        search->setText(QStringLiteral("admin"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(Model().rowCount(), 2);
        QTest::keyClick(search, Qt::Key_Escape);
        QCOMPARE(Model().rowCount(), 4);

        for (const auto& [key, modifiers, title] :
             {std::tuple{Qt::Key_F2, Qt::NoModifier, "修改服务器列表"},
              std::tuple{Qt::Key_E, Qt::ControlModifier, "修改服务器列表"},
              std::tuple{Qt::Key_N, Qt::ControlModifier, "添加服务器列表"}}) {
            QString opened;
            OnNextModal([&opened](QWidget* editor) {
                opened = editor->windowTitle();
                Child<QPushButton>(editor, "按钮2")->click();
            });
            // Row 0 is selected before each key so that the edit shortcuts have a row to open. The
            // editor's 按钮2 closes each editor so keyClick returns.
            SelectRows({0});
            QApplication::setActiveWindow(W());  // a closed modal window leaves none active here
            QTest::keyClick(W(), key, modifiers);
            QCOMPARE(opened, QString::fromUtf8(title));
        }
    }

    // The menu's items, "-" before those greyed as their buttons are; the last one is chosen
    // when pick.
    QStringList ShowListMenu(bool pick) {
        QStringList items;
        // The timer is armed before the signal is emitted, so it fires while the menu is up. It
        // reads the actions, optionally triggers the last one, and closes the menu so the emit
        // returns with items filled. A QVERIFY failure here leaves only the lambda.
        QTimer::singleShot(0, [&items, pick] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* action : menu->actions()) {
                items << (action->isEnabled() ? "" : "-") + action->text();
            }
            if (pick) {
                menu->actions().last()->trigger();
            }
            menu->close();
        });
        emit List()->customContextMenuRequested(QPoint(10, 10));
        return items;
    }

    void theContextMenuCopiesTheAddresses() {
        Open(FourServers());
        // With nothing selected, 连接 and 删除 are greyed. With rows 0 and 2 selected, all items are
        // enabled, and 复制地址 copies both addresses joined by "\n" in row order.
        QCOMPARE(ShowListMenu(false),
                 QStringList({"-连接", "修改", "-删除", "上调", "下调", "复制地址"}));
        SelectRows({0, 2});
        QCOMPARE(ShowListMenu(true),
                 QStringList({"连接", "修改", "删除", "上调", "下调", "复制地址"}));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("10.0.0.1\n10.0.0.3"));
    }

    // The link opens the README with the system's viewer, or says why it cannot.
    void theLinkSaysWhenNoViewerOpensTheReadme() {
        vardex::testing::WriteFileBytes(kit_->dir.File("README.md"), "# Vardex");
        Open();
        const QByteArray path = qgetenv("PATH");
        // PATH points at the kit's directory, so no viewer program is found. It is restored right
        // after the emit, because the open is attempted during the emit.
        qputenv("PATH", QByteArray(kit_->dir.path().c_str()));  // no xdg-open
        // The link text passed is empty, and the README is opened regardless of it.
        emit Child<QLabel>(W(), "超级链接框1")->linkActivated(QString());
        qputenv("PATH", path);
        QCOMPARE(kit_->messages.shown.size(), size_t(1));
        QVERIFY(QString::fromStdString(kit_->messages.shown[0].text)
                    .startsWith(QStringLiteral("无法打开使用说明")));
    }

    void qtSpeaksChinese() {
        // InstallQtChinese must succeed, and after it Qt's own "Cancel" string translates to "取消".
        QVERIFY(InstallQtChinese());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }

    void theStoredSettingsReachTheControlsAndClosingSavesWhatTheyShow() {
        // #Start:4 checks 单选框_分辨4 and #admin:1 checks the admin box, while #x and #y fill 编辑框3 and
        // 编辑框4. After 单选框_分辨3 is clicked, Close must write the same lines in the same order, with
        // only #Start changed to 3.
        kit_->WriteStore("#admin:1\r\n#Start:4\r\n#x:1280\r\n#y:800\r\n#LoadinPass:<>\r\n");
        Open();
        QVERIFY(Child<QRadioButton>(W(), "单选框_分辨4")->isChecked());
        QVERIFY(!Child<QRadioButton>(W(), "单选框_分辨2")->isChecked());
        QVERIFY(Child<QCheckBox>(W(), "选择框_admin")->isChecked());
        QCOMPARE(Child<QLineEdit>(W(), "编辑框3")->text(), QStringLiteral("1280"));
        QCOMPARE(Child<QLineEdit>(W(), "编辑框4")->text(), QStringLiteral("800"));
        Child<QRadioButton>(W(), "单选框_分辨3")->click();
        kit_->Close();
        QCOMPARE(kit_->StoreText(),
                 std::string("#admin:1\r\n#Start:3\r\n#x:1280\r\n#y:800\r\n#LoadinPass:<>\r\n"));
    }
};

// QTEST_MAIN creates the application and runs the private slots in order. The .moc include is
// required for a Q_OBJECT class declared in this .cpp.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
