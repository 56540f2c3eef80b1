// Moving selected servers up and down: the table, the rows, the selection and the store.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QtTest>
#include <memory>

#include "ConsoleFixture.h"
#include "FakeClientStarter.h"
#include "FakeProtection.h"
#include "FakeRegistry.h"
#include "WindowTestKit.h"
#include "console/MainWindow.h"
#include "console/ServerListModel.h"
#include "launch/ConnectionFile.h"

using namespace vardex;
using vardex::testing::Child;

// Lets std::vector<int> serve as a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// What the list shows while the servers move: every server, the group g1, or the result of a
// search for "s".
enum class Shown { All, GroupFilter, Search };

}  // namespace

// Shown needs the same registration to be used as a data column in moves_data and
// connectAndModifyFollowTheMovedRecord_data.
Q_DECLARE_METATYPE(Shown)

class ReorderingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<vardex::testing::ConsoleFixture> console_;
    // The fakes live for the whole test case and are handed to every console as its services;
    // cleanup clears only the starter's recorded command lines.
    vardex::testing::FakeProtection protection_;
    vardex::testing::FakeRegistry registry_;
    vardex::testing::FakeClientStarter starter_;
    std::unique_ptr<vardex::testing::TempDir> runtime_;
    // Holds the XDG_RUNTIME_DIR value found at startup, so cleanupTestCase can put it back.
    QByteArray savedRuntime_;

    // Starts the window over a store with these lines; then removes ms.ini, so that a test sees
    // whether a command saved.
    void OpenStore(const std::string& text) {
        // A new fixture replaces any earlier one, so each call starts with a new window over the
        // given text.
        console_ = std::make_unique<vardex::testing::ConsoleFixture>();
        console_->WriteStore(text);
        ConsoleServices services;
        services.protection = &protection_;
        services.registry = &registry_;
        services.clientStarter = &starter_;
        console_->Start(services);
        QFile::remove(QString::fromStdString(console_->dir.File("ms.ini")));
    }
    // One server per letter, named by its address; group g1 for A C E ..., g2 for B D F ...
    void Open(const QString& letters) {
        std::string text;
        for (int i = 0; i < letters.size(); ++i) {
            text += letters.at(i).toLatin1();
            text += "|3389||||";
            text += i % 2 ? "g2" : "g1";
            text += "\r\n";
        }
        OpenStore(text);
    }
    // One server per letter, and with Shown::GroupFilter or Shown::Search a hidden server, named
    // by a digit, before, between and after them: the letters are group g1 with the account
    // "s", the digits group g2 without an account. The list then shows the letters alone.
    void OpenShown(const QString& letters, Shown shown) {
        // With nothing hidden, the list needs no filter and Open's layout is enough.
        if (shown == Shown::All) {
            Open(letters);
            return;
        }
        std::string text;
        // For "AB" the table becomes 0, A, 1, B, 2: only letters carry account s and group g1, so
        // both the g1 filter and the search for s keep the letters alone.
        for (const QChar letter : Interleave(letters)) {
            text += letter.toLatin1();
            text += letter.isLetter() ? "|3389|s|||g1\r\n" : "|3389||||g2\r\n";
        }
        OpenStore(text);
        // setCurrentIndex alone does not emit activated, so the test emits it itself, as a user's
        // pick would.
        if (shown == Shown::GroupFilter) {
            auto* combo = Child<QComboBox>(console_->window.get(), "组合框1");
            combo->addItem(QStringLiteral("g1"), 0);
            combo->setCurrentIndex(1);
            emit combo->activated(1);
        } else {
            Child<QLineEdit>(console_->window.get(), "编辑框2")->setText(QStringLiteral("s"));
            Child<QPushButton>(console_->window.get(), "按钮5")->click();
        }
        // Checks that the filtered list shows exactly the letters in order before any move.
        QCOMPARE(RowOrder(), letters);
    }
    // The table order of OpenShown for a row order: the hidden servers keep their places.
    static QString Interleave(const QString& letters) {
        // For "ABC" this gives "0A1B2C3"; the digits stay single digits only up to nine letters.
        QString order = QStringLiteral("0");
        for (int i = 0; i < letters.size(); ++i) {
            order += letters.at(i);
            order += QChar('1' + i);
        }
        return order;
    }
    QString TableOrder() {
        QString order;
        console_->state->table.ForEach(
            [&order](int, const ServerRecord& r) { order += QString::fromStdString(r.address); });
        return order;
    }
    // Reads column 0 of each row, which the tests compare with the one-letter addresses.
    QString RowOrder() {
        QString order;
        for (int row = 0; row < console_->window->ListModel().rowCount(); ++row) {
            order += console_->window->ListModel().index(row, 0).data().toString();
        }
        return order;
    }
    // One RecordIndexAt value per row, in row order, for comparison with the item values
    // VerifyItemValues expects.
    std::vector<int> ItemValues() {
        std::vector<int> values;
        for (int row = 0; row < console_->window->ListModel().rowCount(); ++row) {
            values.push_back(console_->window->ListModel().RecordIndexAt(row));
        }
        return values;
    }
    // Sorted so that the comparison does not depend on the order selectedRows returns.
    std::vector<int> Selected() {
        std::vector<int> rows;
        for (const QModelIndex& i : console_->window->ListView().selectionModel()->selectedRows()) {
            rows.push_back(i.row());
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The earlier selection is cleared first, and the Rows flag selects each row as a whole.
    void Select(const std::vector<int>& rows) {
        auto* selection = console_->window->ListView().selectionModel();
        selection->clearSelection();
        for (int row : rows) {
            selection->select(console_->window->ListModel().index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // A move leaves every row with the item value it had, which now names the record the row
    // shows: 1 to n over the whole list, the places of the shown servers (ascending) otherwise.
    void VerifyItemValues(Shown shown) {
        // For four rows this expects 1, 2, 3, 4 over the whole list, and 2, 4, 6, 8 when filtered,
        // since in "0A1B2C3D4" the letters sit at the even places counted from 1.
        std::vector<int> expected;
        for (int row = 0; row < console_->window->ListModel().rowCount(); ++row) {
            expected.push_back(shown == Shown::All ? row + 1 : 2 * row + 2);
        }
        QCOMPARE(ItemValues(), expected);
    }
    bool StoreWritten() {
        return QFile::exists(QString::fromStdString(console_->dir.File("ms.ini")));
    }
    // Takes the first character of each line with a '|', which is the whole address here because
    // every address is one character.
    QString StoredOrder() {
        QString order;
        const std::string text = console_->StoreText();
        for (const QString& line : QString::fromStdString(text).split("\r\n")) {
            if (line.contains('|')) {
                order += line.left(1);
            }
        }
        return order;
    }

private slots:
    // Connection files go to a folder of the test's own.
    void initTestCase() {
        runtime_ = std::make_unique<vardex::testing::TempDir>();
        // The earlier value is kept so that cleanupTestCase can restore it; when it was unset,
        // isNull lets the restore unset it again instead of setting it to empty.
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime_->path()));
    }
    void cleanupTestCase() {
        savedRuntime_.isNull() ? qunsetenv("XDG_RUNTIME_DIR")
                               : qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        runtime_.reset();
    }
    void cleanup() {
        console_.reset();
        // starter_ is a member that outlives each slot, so its recorded command lines are cleared
        // here.
        starter_.commandLines.clear();
    }

    // Each case is added three times, once per kind of list, and the names read like "B up, whole
    // list".
    void moves_data() {
        QTest::addColumn<Shown>("shown");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<std::vector<int>>("selected");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<std::vector<int>>("selectedAfter");
        QTest::addColumn<bool>("refused");
        using V = std::vector<int>;
        const struct {
            Shown shown;
            const char* name;
        } lists[] = {
            {Shown::All, "whole list"},
            {Shown::GroupFilter, "group filter"},
            {Shown::Search, "search"},
        };
        for (const auto& list : lists) {
            // Adds the row and streams its Shown value first, matching the first column.
            const auto row = [&list](const char* name) -> QTestData& {
                return QTest::addRow("%s, %s", name, list.name) << list.shown;
            };
            row("B up") << "ABCD" << V{1} << true << "BACD" << V{0} << false;
            row("B and C up") << "ABCD" << V{1, 2} << true << "BCAD" << V{0, 1} << false;
            // Two separate rows move independently: B swaps with A and D swaps with C, giving
            // BADCEF with the selection following to rows 0 and 2.
            row("B and D up") << "ABCDEF" << V{1, 3} << true << "BADCEF" << V{0, 2} << false;
            row("B and C down") << "ABCD" << V{1, 2} << false << "ADBC" << V{2, 3} << false;
            // A selection that touches the top is refused as a whole: C does not move either, the
            // selection stays, and a single message is shown.
            row("A and C up") << "ABCD" << V{0, 2} << true << "ABCD" << V{0, 2} << true;
            row("B and D down") << "ABCD" << V{1, 3} << false << "ABCD" << V{1, 3} << true;
            // An empty selection moves nothing and shows no message, yet it is not refused, so the
            // else branch in moves still expects the store to be written.
            row("nothing selected") << "ABCD" << V{} << true << "ABCD" << V{} << false;
            row("single row up") << "A" << V{0} << true << "A" << V{0} << true;
            row("single row down") << "A" << V{0} << false << "A" << V{0} << true;
        }
    }
    void moves() {
        QFETCH(Shown, shown);
        QFETCH(QString, rows);
        QFETCH(std::vector<int>, selected);
        QFETCH(bool, up);
        QFETCH(QString, expected);
        QFETCH(std::vector<int>, selectedAfter);
        QFETCH(bool, refused);
        OpenShown(rows, shown);
        Select(selected);
        // 按钮7 moves up and 按钮8 moves down.
        Child<QPushButton>(console_->window.get(), up ? "按钮7" : "按钮8")->click();
        // Filtered lists also hold the hidden digits, so "BACD" is expected in the table as
        // "0B1A2C3D4".
        const QString expectedTable = shown == Shown::All ? expected : Interleave(expected);
        QCOMPARE(TableOrder(), expectedTable);
        QCOMPARE(RowOrder(), expected);
        QCOMPARE(Selected(), selectedAfter);
        VerifyItemValues(shown);
        // A refusal shows exactly one message with this text, title, button and icon, and leaves
        // ms.ini unwritten.
        if (refused) {
            QCOMPARE(console_->messages.shown.size(), size_t(1));
            QCOMPARE(console_->messages.shown[0].text, QStringLiteral("已经到头了"));
            QCOMPARE(console_->messages.shown[0].title, QStringLiteral("信息："));
            QVERIFY(console_->messages.shown[0].buttons == MessageButtons::Ok);
            QVERIFY(console_->messages.shown[0].icon == MessageIcon::None);
            QVERIFY(!StoreWritten());
        } else {
            QVERIFY(console_->messages.shown.empty());
            QVERIFY(StoreWritten());
            QCOMPARE(StoredOrder(), expectedTable);
        }
    }

    // Sets row 1's state, read back below as picture 0 and status text 5ms; after B moves up, that
    // state is on row 0 and row 1 shows "...".
    void statesMoveWithTheirRowsAndCommandsFollowTheRecord() {
        Open("ABCD");
        console_->window->ListModel().SetRowState(1, 0, QStringLiteral("5ms"));
        Select({1});
        Child<QPushButton>(console_->window.get(), "按钮7")->click();
        QCOMPARE(console_->window->ListModel().RowStatusText(0), QStringLiteral("5ms"));
        QCOMPARE(console_->window->ListModel().RowPicture(0), 0);
        QCOMPARE(console_->window->ListModel().RowStatusText(1), QStringLiteral("..."));
        // The selected record index follows B to its new row.
        QCOMPARE(console_->state->table.At(console_->window->SelectedRecordIndex())->address,
                 std::string("B"));
        // Ok answers the question the delete asks; deleting row 0 then removes B, not A, which
        // leaves ACD.
        console_->messages.answers = {MessageAnswer::Ok};
        vardex::testing::PickRows(console_->window->ListView(), {0});
        Child<QPushButton>(console_->window.get(), "按钮_删除服务器")->click();
        QCOMPARE(TableOrder(), QStringLiteral("ACD"));
    }

    // C moves up to the first row; connect and modify on that row then open and change C.
    void connectAndModifyFollowTheMovedRecord_data() {
        QTest::addColumn<Shown>("shown");
        QTest::newRow("whole list") << Shown::All;
        QTest::newRow("group filter") << Shown::GroupFilter;
        QTest::newRow("search") << Shown::Search;
    }
    // Moving C up twice from row 2 gives CAB; connect and modify on row 0 must then act on C under
    // each kind of list.
    void connectAndModifyFollowTheMovedRecord() {
        QFETCH(Shown, shown);
        OpenShown(QStringLiteral("ABC"), shown);
        Select({2});
        Child<QPushButton>(console_->window.get(), "按钮7")->click();
        Child<QPushButton>(console_->window.get(), "按钮7")->click();
        QCOMPARE(RowOrder(), QStringLiteral("CAB"));
        vardex::testing::PickRows(console_->window->ListView(), {0});

        Child<QPushButton>(console_->window.get(), "按钮_连接服务器")->click();
        QVERIFY(console_->messages.shown.empty());
        QCOMPARE(starter_.commandLines.size(), size_t(1));
        // The connection file is named after C's address, since C has no remark, and the command
        // line must hold its path in quotes.
        const std::string file = ConnectionFolder().value() + "C";
        QVERIFY2(starter_.commandLines[0].find("\"" + file + "\"") != std::string::npos,
                 starter_.commandLines[0].c_str());
        QVERIFY(vardex::testing::ReadFileBytes(file).find("full address:s:C:3389\r\n") !=
                std::string::npos);

        QString opened;
        // Records the address the editor opens with, sets the port to 4000 and confirms with 按钮1.
        vardex::testing::OnNextModal([&opened](QWidget* editor) {
            opened = Child<QLineEdit>(editor, "编辑框_域名")->text();
            Child<QLineEdit>(editor, "编辑框_端口")->setText(QStringLiteral("4000"));
            Child<QPushButton>(editor, "按钮1")->click();
        });
        Child<QPushButton>(console_->window.get(), "按钮_设置服务器")->click();
        QCOMPARE(opened, QStringLiteral("C"));
        QString ports;
        console_->state->table.ForEach([&ports](int, const ServerRecord& r) {
            ports += QString::fromStdString(r.address + ":" + r.port + " ");
        });
        // Filtered tables keep the hidden digits in their places, so C's new port appears between
        // 0 and 1.
        const QString expected = shown == Shown::All ? QStringLiteral("C:4000 A:3389 B:3389 ")
                                                     : QStringLiteral(
                                                           "0:3389 C:4000 1:3389 A:3389 2:3389 "
                                                           "B:3389 3:3389 ");
        QCOMPARE(ports, expected);
    }

    // Under the g1 filter the table places of A, C and E are 1, 3 and 5, counted from 1; moving E
    // up swaps it with C in the table only, so B and D stay at 2 and 4.
    void underAGroupFilterAServerTakesItsShownNeighboursPlace() {
        Open("ABCDE");  // g1: A C E
        auto* combo = Child<QComboBox>(console_->window.get(), "组合框1");
        combo->addItem(QStringLiteral("g1"), 0);
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        QCOMPARE(RowOrder(), QStringLiteral("ACE"));
        Select({2});
        Child<QPushButton>(console_->window.get(), "按钮7")->click();
        QCOMPARE(RowOrder(), QStringLiteral("AEC"));
        QCOMPARE(TableOrder(), QStringLiteral("ABEDC"));  // B and D keep their places
        QCOMPARE(Selected(), std::vector<int>{1});
        QCOMPARE(ItemValues(), (std::vector<int>{1, 3, 5}));
        QCOMPARE(StoredOrder(), QStringLiteral("ABEDC"));
        Child<QPushButton>(console_->window.get(), "按钮8")->click();
        QCOMPARE(TableOrder(), QStringLiteral("ABCDE"));
        QCOMPARE(ItemValues(), (std::vector<int>{1, 3, 5}));
    }

    void afterASearchMovesStayInStepWithTheTable() {
        Open("ABCDE");
        // Letters B and D, by the addresses.
        console_->state->table.ReplaceAt(2, "B", "1", "x", "", "", "g2");
        console_->state->table.ReplaceAt(4, "D", "1", "x", "", "", "g2");
        Child<QLineEdit>(console_->window.get(), "编辑框2")->setText(QStringLiteral("x"));
        Child<QPushButton>(console_->window.get(), "按钮5")->click();
        QCOMPARE(RowOrder(), QStringLiteral("BD"));
        Select({0});
        // Moving B down swaps it with D in the table while C stays between them, giving ADCBE, and
        // the item values stay 2 and 4.
        Child<QPushButton>(console_->window.get(), "按钮8")->click();
        QCOMPARE(RowOrder(), QStringLiteral("DB"));
        QCOMPARE(TableOrder(), QStringLiteral("ADCBE"));
        QCOMPARE(ItemValues(), (std::vector<int>{2, 4}));
        QCOMPARE(StoredOrder(), QStringLiteral("ADCBE"));
    }
};

QTEST_MAIN(ReorderingTest)
#include "ReorderingTest.moc"
