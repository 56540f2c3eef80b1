// The startup password: the window that asks for it and the one that sets it.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QtTest>

#include "FakeMessageBoxes.h"
#include "WindowTestKit.h"
#include "startup/PasswordWindows.h"

using namespace vardex;
using vardex::testing::Child;
using vardex::testing::FakeMessageBoxes;
using vardex::testing::TypeText;

class PasswordWindowsTest : public QObject {
    Q_OBJECT

    FakeMessageBoxes messages_;

private slots:
    void init() {
        messages_.shown.clear();
        messages_.answers.clear();
    }

    void theGateHasItsControls() {
        std::string password = "pw";
        AuthenticationWindow gate(password, messages_, [] {});
        QCOMPARE(gate.windowTitle(), QStringLiteral("身份验证 (Authentication)"));
        QCOMPARE(Child<QLabel>(&gate, "标签1")->text(),
                 QStringLiteral("请输入密码(Input Password):"));
        QVERIFY(!Child<QLabel>(&gate, "图片框1")->pixmap().isNull());
        QCOMPARE(Child<QLineEdit>(&gate, "编辑框1")->echoMode(), QLineEdit::Password);
        QCOMPARE(Child<QPushButton>(&gate, "按钮1")->text(), QStringLiteral("确定(OK)"));
        QCOMPARE(Child<QPushButton>(&gate, "按钮2")->text(), QStringLiteral("取消(NO)"));
    }

    // Each window holds exactly these named controls, of these kinds, at these places.
    void everyControlOfBothWindowsHasItsPlace() {
        std::string password = "pw";
        AuthenticationWindow gate(password, messages_, [] {});
        StartupPasswordWindow setter(password, messages_);
        const struct {
            QWidget* window;
            const char* name;
            const char* kind;
            QRect place;
        } controls[] = {
            {&gate, "图片框1", "QLabel", {12, 20, 38, 38}},
            {&gate, "标签1", "QLabel", {57, 7, 175, 16}},
            {&gate, "编辑框1", "QLineEdit", {64, 26, 152, 24}},
            {&gate, "按钮1", "QPushButton", {64, 59, 72, 24}},
            {&gate, "按钮2", "QPushButton", {144, 59, 72, 24}},
            {&setter, "图片框1", "QLabel", {16, 15, 40, 32}},
            {&setter, "标签1", "QLabel", {64, 9, 56, 16}},
            {&setter, "编辑框1", "QLineEdit", {120, 8, 152, 24}},
            {&setter, "标签2", "QLabel", {64, 36, 56, 16}},
            {&setter, "编辑框2", "QLineEdit", {120, 33, 152, 24}},
            {&setter, "按钮1", "QPushButton", {120, 65, 70, 26}},
            {&setter, "按钮2", "QPushButton", {205, 65, 70, 26}},
        };
        QMap<QWidget*, QStringList> listed;
        for (const auto& c : controls) {
            const QString where =
                c.window->objectName() + QStringLiteral(" ") + QString::fromUtf8(c.name);
            auto* control = Child<QWidget>(c.window, c.name);
            QVERIFY2(control->inherits(c.kind), qPrintable(where));
            QVERIFY2(control->parentWidget() == c.window, qPrintable(where));
            QVERIFY2(control->geometry() == c.place, qPrintable(where));
            listed[c.window] << QString::fromUtf8(c.name);
        }
        for (QWidget* window : {static_cast<QWidget*>(&gate), static_cast<QWidget*>(&setter)}) {
            QStringList named;
            for (QWidget* child : window->findChildren<QWidget*>()) {
                if (!child->objectName().isEmpty() &&
                    !child->objectName().startsWith(QStringLiteral("qt_"))) {
                    named << child->objectName();
                }
            }
            named.sort();
            listed[window].sort();
            QCOMPARE(named, listed[window]);
        }
    }

    void theGateAcceptsOnlyTheExactNonEmptyPassword_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "Secret"
                               << "Secret" << true;
        QTest::newRow("wrong") << "Secret"
                               << "secreT" << false;
        QTest::newRow("letter case") << "Secret"
                                     << "secret" << false;
        QTest::newRow("trailing blank") << "Secret"
                                        << "Secret " << false;
        QTest::newRow("empty") << "Secret"
                               << "" << false;
        QTest::newRow("gbk") << "密码12"
                             << "密码12" << true;
    }
    void theGateAcceptsOnlyTheExactNonEmptyPassword() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        std::string password = ToGbkForTest(stored);
        AuthenticationWindow gate(password, messages_, [] { QFAIL("the program was ended"); });
        gate.show();
        auto* box = Child<QLineEdit>(&gate, "编辑框1");
        TypeText(box, typed);
        QTest::keyClick(box, Qt::Key_Return);  // Enter acts on OK
        QCOMPARE(gate.result() == QDialog::Accepted, accepted);
        if (!accepted) {
            QCOMPARE(messages_.shown.size(), size_t(1));
            QCOMPARE(messages_.shown[0].text, QStringLiteral("密码错误"));
            QCOMPARE(messages_.shown[0].title, QStringLiteral("错误"));
            QVERIFY(messages_.shown[0].buttons == MessageButtons::Ok);
            QVERIFY(messages_.shown[0].icon == MessageIcon::Stop);
            QVERIFY(box->text().isEmpty());
            QVERIFY(gate.isVisible());  // try again, as often as needed
        }
    }

    void cancelAndEscEndTheProgramButTheCloseBoxDoesNot() {
        std::string password = "pw";
        int ended = 0;
        AuthenticationWindow gate(password, messages_, [&ended] { ++ended; });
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
        std::string password;
        AuthenticationWindow gate(password, messages_, [] {});
        StartupPasswordWindow setter(password, messages_);
        for (QLineEdit* box :
             {Child<QLineEdit>(&gate, "编辑框1"), Child<QLineEdit>(&setter, "编辑框1"),
              Child<QLineEdit>(&setter, "编辑框2")}) {
            TypeText(box, QStringLiteral("12345678901234567"));
            QCOMPARE(box->text(), QStringLiteral("1234567890123456"));
            box->clear();
            TypeText(box, QStringLiteral("一二三四五六七八九"));  // two bytes each
            QCOMPARE(box->text(), QStringLiteral("一二三四五六七八"));
            box->clear();
            TypeText(box, QStringLiteral("一二三四五六七a"));
            TypeText(box, QStringLiteral("八b"));
            QCOMPARE(box->text(), QStringLiteral("一二三四五六七ab"));
        }
    }

    void settingChecksTheRepetitionAndAsksBeforeClearing() {
        std::string password = "old";
        {
            StartupPasswordWindow setter(password, messages_);
            QCOMPARE(setter.windowTitle(), QStringLiteral("启动密码设置(Set LoginPass)"));
            QCOMPARE(Child<QLabel>(&setter, "标签1")->text(), QStringLiteral("新的密码:"));
            QCOMPARE(Child<QLabel>(&setter, "标签2")->text(), QStringLiteral("重复密码:"));
            QCOMPARE(Child<QLineEdit>(&setter, "编辑框1")->echoMode(), QLineEdit::Normal);
            setter.show();
            Child<QLineEdit>(&setter, "编辑框1")->setText(QStringLiteral("new1"));
            Child<QLineEdit>(&setter, "编辑框2")->setText(QStringLiteral("new2"));
            Child<QPushButton>(&setter, "按钮1")->click();
            QCOMPARE(messages_.shown.back().text, QStringLiteral("两次密码必须相同"));
            QCOMPARE(messages_.shown.back().title, QStringLiteral("输入出错"));
            QVERIFY(messages_.shown.back().icon == MessageIcon::Stop);
            QCOMPARE(password, std::string("old"));
            QCOMPARE(Child<QLineEdit>(&setter, "编辑框2")->text(), QStringLiteral("new2"));
            QVERIFY(setter.isVisible());

            Child<QLineEdit>(&setter, "编辑框1")->clear();
            Child<QLineEdit>(&setter, "编辑框2")->clear();
            messages_.answers = {MessageAnswer::No};
            Child<QPushButton>(&setter, "按钮1")->click();
            QCOMPARE(messages_.shown.back().text, QStringLiteral("您确定要清空密码吗？"));
            QCOMPARE(messages_.shown.back().title, QStringLiteral("提示"));
            QVERIFY(messages_.shown.back().buttons == MessageButtons::YesNo);
            QVERIFY(messages_.shown.back().icon == MessageIcon::Information);
            QCOMPARE(password, std::string("old"));
            QVERIFY(setter.isVisible());
            messages_.answers = {MessageAnswer::Yes};
            Child<QPushButton>(&setter, "按钮1")->click();
            QCOMPARE(password, std::string());
            QVERIFY(!setter.isVisible());
        }
        StartupPasswordWindow setter(password, messages_);
        setter.show();
        Child<QLineEdit>(&setter, "编辑框1")->setText(QStringLiteral("密码"));
        Child<QLineEdit>(&setter, "编辑框2")->setText(QStringLiteral("密码"));
        QTest::keyClick(Child<QLineEdit>(&setter, "编辑框2"), Qt::Key_Return);
        QCOMPARE(password, ToGbkForTest(QStringLiteral("密码")));
        // Cancel and Esc change nothing.
        StartupPasswordWindow again(password, messages_);
        again.show();
        Child<QLineEdit>(&again, "编辑框1")->setText(QStringLiteral("x"));
        Child<QLineEdit>(&again, "编辑框2")->setText(QStringLiteral("x"));
        QTest::keyClick(&again, Qt::Key_Escape);
        QCOMPARE(password, ToGbkForTest(QStringLiteral("密码")));
    }

    void aPasswordTheStoreCannotGiveBackIsRefused() {
        // A last euro sign (GBK 0x80) would take the closing ">" with it.
        for (const char* bad : {"a>b", "a|b", "#x:1", "pw€"}) {
            std::string password = "old";
            messages_.shown.clear();
            StartupPasswordWindow setter(password, messages_);
            setter.show();
            Child<QLineEdit>(&setter, "编辑框1")->setText(QString::fromUtf8(bad));
            Child<QLineEdit>(&setter, "编辑框2")->setText(QString::fromUtf8(bad));
            Child<QPushButton>(&setter, "按钮1")->click();
            QCOMPARE(messages_.shown.size(), size_t(1));
            QCOMPARE(messages_.shown[0].title, QStringLiteral("输入出错"));
            QCOMPARE(password, std::string("old"));
        }
        QCOMPARE(messages_.shown[0].text, QStringLiteral("启动密码不能以“€”结尾。"));
    }

private:
    static std::string ToGbkForTest(const QString& text);
};

#include "console/GbkQt.h"

std::string PasswordWindowsTest::ToGbkForTest(const QString& text) {
    return ToGbk(text).value();
}

QTEST_MAIN(PasswordWindowsTest)
#include "PasswordWindowsTest.moc"
