// The two password windows: built from their layouts, their boxes limited to 16 bytes, and their
// buttons reaching the console.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QtTest>

#include "WindowKit.h"
#include "WindowTestKit.h"
#include "console/WindowLayout.h"
#include "qt/PasswordWindows.h"

using namespace vardex;
using vardex::testing::Child;
using vardex::testing::Gbk;
using vardex::testing::TypeText;

// Each slot works on a fresh WindowKit: init builds one before the slot and cleanup destroys it
// after, so no store, console or recorded message carries over from one slot to the next.
class PasswordWindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<vardex::testing::WindowKit> kit_;

    // A console over a store with this startup password, before its window.
    Console& Gated(const std::string& password) {
        // The line is written before the Console exists, so the console made on the next line is
        // built over a store that already holds it; Gbk converts the whole line, so passwords such
        // as 密码12 reach the store as GBK bytes.
        kit_->WriteStore(Gbk("#LoadinPass:<" + password + ">\r\n"));
        kit_->console =
            std::make_unique<Console>(kit_->dir.path(), kit_->dir.path(), kit_->Services());
        return *kit_->console;
    }

private slots:
    void init() { kit_ = std::make_unique<vardex::testing::WindowKit>(); }
    void cleanup() { kit_.reset(); }

    // Both windows go through the same checks against their layout tables: the title, each named
    // control's geometry, password echo on each line edit, and a non-empty picture in 图片框1.
    void bothWindowsAreBuiltFromTheirLayouts() {
        AuthenticationWindow gate(Gated("pw"), kit_->messages, [] {});
        MainWindow& main = kit_->Open();
        StartupPasswordWindow setter(*kit_->console, main, kit_->messages);
        for (const auto& [window, layout] :
             {std::pair<QWidget*, const WindowLayout*>{&gate, &AuthenticationWindowLayout()},
              {&setter, &StartupPasswordWindowLayout()}}) {
            QCOMPARE(window->windowTitle(), QString::fromUtf8(layout->title));
            for (const ControlLayout& entry : layout->controls) {
                auto* control = Child<QWidget>(window, entry.name);
                QCOMPARE(control->geometry(), QRect(entry.x, entry.y, entry.width, entry.height));
                // qobject_cast yields null for controls that are not line edits, so only the edits
                // have their echo mode checked.
                if (auto* edit = qobject_cast<QLineEdit*>(control)) {
                    QCOMPARE(edit->echoMode(), QLineEdit::Password);  // no password in clear
                }
            }
            QVERIFY(!Child<QLabel>(window, "图片框1")->pixmap().isNull());
        }
    }

    // One failed try and one good try: 密码1 against the stored 密码12 gives exactly one message, an
    // emptied box and a still visible window, and 密码12 then ends the dialog as Accepted.
    void theGateTakesEnterAndEmptiesTheBoxAfterAWrongPassword() {
        // The end-of-program callback fails the slot if it is called, so a wrong password must not
        // end the program.
        AuthenticationWindow gate(Gated("密码12"), kit_->messages,
                                  [] { QFAIL("the program was ended"); });
        gate.show();
        auto* box = Child<QLineEdit>(&gate, "编辑框1");
        TypeText(box, QStringLiteral("密码1"));
        QTest::keyClick(box, Qt::Key_Return);  // Enter acts on OK
        QCOMPARE(kit_->messages.shown.size(), size_t(1));
        QCOMPARE(QString::fromStdString(kit_->messages.shown[0].text), QStringLiteral("密码错误"));
        QVERIFY(box->text().isEmpty());
        QVERIFY(gate.isVisible());  // try again, as often as needed
        TypeText(box, QStringLiteral("密码12"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(gate.result(), int(QDialog::Accepted));
    }

    // Counts the end-of-program calls: 按钮2 takes the count to 1 and Esc takes it to 2, while
    // close() leaves it at 2 and the dialog result is Rejected.
    void cancelAndEscEndTheProgramButTheCloseBoxDoesNot() {
        int ended = 0;
        AuthenticationWindow gate(Gated("pw"), kit_->messages, [&ended] { ++ended; });
        gate.show();
        Child<QPushButton>(&gate, "按钮2")->click();
        QCOMPARE(ended, 1);
        QTest::keyClick(&gate, Qt::Key_Escape);
        QCOMPARE(ended, 2);
        gate.close();
        QCOMPARE(ended, 2);
        QCOMPARE(gate.result(), int(QDialog::Rejected));
    }

    void everyPasswordBoxTakesSixteenGbkBytes() {
        AuthenticationWindow gate(Gated("pw"), kit_->messages, [] {});
        MainWindow& main = kit_->Open();
        StartupPasswordWindow setter(*kit_->console, main, kit_->messages);
        for (QLineEdit* box :
             {Child<QLineEdit>(&gate, "编辑框1"), Child<QLineEdit>(&setter, "编辑框1"),
              Child<QLineEdit>(&setter, "编辑框2")}) {
            // Seventeen ASCII digits are 17 bytes, so the last one is dropped and 16 remain.
            TypeText(box, QStringLiteral("12345678901234567"));
            QCOMPARE(box->text(), QStringLiteral("1234567890123456"));
            box->clear();
            TypeText(box, QStringLiteral("一二三四五六七八九"));  // two bytes each
            // Nine two-byte characters would be 18 bytes; eight of them fill the 16, so the ninth
            // is refused.
            QCOMPARE(box->text(), QStringLiteral("一二三四五六七八"));
            box->clear();
            TypeText(box, QStringLiteral("一二三四五六七a"));
            // Typed in two parts: seven characters plus a make 15 bytes, 八 would need two more and
            // is refused, but the one-byte b still fits and reaches 16.
            TypeText(box, QStringLiteral("八b"));
            QCOMPARE(box->text(), QStringLiteral("一二三四五六七ab"));
        }
    }

    // The boxes reach the console; its answers keep the window open or close it.
    void settingThroughTheWindow() {
        kit_->WriteStore("#LoadinPass:<old>\r\n");
        MainWindow& main = kit_->Open();
        // Registered before the 按钮_启动密码 click below, which opens the setter; the callback then
        // tries three submits in turn: different passwords, both boxes empty, and matching
        // passwords.
        vardex::testing::OnNextModal([this](QWidget* setter) {
            Child<QLineEdit>(setter, "编辑框1")->setText(QStringLiteral("new1"));
            Child<QLineEdit>(setter, "编辑框2")->setText(QStringLiteral("new2"));
            Child<QPushButton>(setter, "按钮1")->click();
            QVERIFY(setter->isVisible());
            Child<QLineEdit>(setter, "编辑框1")->clear();
            Child<QLineEdit>(setter, "编辑框2")->clear();
            // The empty submit asks a question, and the queued No keeps the setter open.
            kit_->messages.answers = {MessageAnswer::No};
            Child<QPushButton>(setter, "按钮1")->click();
            QVERIFY(setter->isVisible());
            Child<QLineEdit>(setter, "编辑框1")->setText(QStringLiteral("密码"));
            Child<QLineEdit>(setter, "编辑框2")->setText(QStringLiteral("密码"));
            // Enter in the second box submits the matching pair, which the store check below then
            // finds.
            QTest::keyClick(Child<QLineEdit>(setter, "编辑框2"), Qt::Key_Return);
        });
        Child<QPushButton>(&main, "按钮_启动密码")->click();
        // One message for each refused submit, in order: first from the mismatched pair, then from
        // the empty pair.
        QCOMPARE(kit_->messages.shown.size(), size_t(2));
        QCOMPARE(QString::fromStdString(kit_->messages.shown[0].text),
                 QStringLiteral("两次密码必须相同"));
        QCOMPARE(QString::fromStdString(kit_->messages.shown[1].text),
                 QStringLiteral("您确定要清空密码吗？"));
        QVERIFY(kit_->StoreText().find(Gbk("#LoadinPass:<密码>")) != std::string::npos);

        // Esc changes nothing.
        vardex::testing::OnNextModal([](QWidget* setter) {
            // The boxes match, but Esc leaves the window, so the store still holds 密码 from the
            // submit above.
            Child<QLineEdit>(setter, "编辑框1")->setText(QStringLiteral("x"));
            Child<QLineEdit>(setter, "编辑框2")->setText(QStringLiteral("x"));
            QTest::keyClick(setter, Qt::Key_Escape);
        });
        Child<QPushButton>(&main, "按钮_启动密码")->click();
        QVERIFY(kit_->StoreText().find(Gbk("#LoadinPass:<密码>")) != std::string::npos);
    }
};

QTEST_MAIN(PasswordWindowsTest)
#include "PasswordWindowsTest.moc"
