// Connect and temporary login through the real window, the real connection file and the real
// client start, with a recording stand-in for FreeRDP on PATH.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest/QtTest>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "ConsoleFixture.h"
#include "FakeClientStarter.h"
#include "WindowTestKit.h"
#include "console/MainWindow.h"
#include "console/ServerListModel.h"
#include "platform/ClientStarter.h"
#include "platform/KeyFileProtection.h"
#include "platform/Registry.h"

using namespace vardex;
using vardex::testing::Child;
using vardex::testing::ReadFileBytes;

namespace {

// The record files separate their entries with zero bytes; empty pieces are dropped, so "a\0b\0"
// gives just a and b.
QStringList Split(const std::string& zeroSeparated) {
    QStringList out;
    for (const QByteArray& piece : QByteArray::fromStdString(zeroSeparated).split('\0')) {
        if (!piece.isEmpty()) {
            out << QString::fromUtf8(piece);
        }
    }
    return out;
}

}  // namespace

// Runs with the real protection, registry and client starter, and with PATH narrowed to a bin
// folder whose xfreerdp is a symlink to FAKE_RDP_CLIENT_PATH.
class SessionLauncherTest : public QObject {
    Q_OBJECT

    std::unique_ptr<KeyFileProtection> protection_;
    std::unique_ptr<Registry> registry_;
    std::unique_ptr<ClientStarter> starter_;
    std::unique_ptr<vardex::testing::ConsoleFixture> console_;
    QByteArray savedPath_;

    // Reads a file from the record folder, which VARDEX_FAKE_CLIENT_RECORD names to the client.
    std::string Record(const char* name) {
        return ReadFileBytes(console_->dir.File("record/") + name);
    }
    // The done file is what the tests poll with QTRY, since the client finishes after the click
    // returns.
    bool ClientRan() { return std::filesystem::exists(console_->dir.File("record/done")); }
    void Click(const char* name) { Child<QPushButton>(console_->window.get(), name)->click(); }
    QPushButton* ConnectButton() {
        return Child<QPushButton>(console_->window.get(), "按钮_连接服务器");
    }
    void SelectRow(int row) { vardex::testing::PickRows(console_->window->ListView(), {row}); }

private slots:
    void init() {
        console_ = std::make_unique<vardex::testing::ConsoleFixture>();
        // Made fresh in each slot's own folder, and readable only by the owner.
        for (const char* folder : {"bin", "record", "run"}) {
            ::mkdir(console_->dir.File(folder).c_str(), 0700);
        }
        // The symlink must succeed, or no xfreerdp would be found on the narrowed PATH.
        QVERIFY(::symlink(FAKE_RDP_CLIENT_PATH, console_->dir.File("bin/xfreerdp").c_str()) == 0);
        savedPath_ = qgetenv("PATH");
        // PATH holds only bin, so the one xfreerdp that can be found is the symlink.
        qputenv("PATH", QByteArray::fromStdString(console_->dir.File("bin")));
        // Connection files then land in run/vardex, where the checks below read them.
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(console_->dir.File("run")));
        qputenv("VARDEX_FAKE_CLIENT_RECORD",
                QByteArray::fromStdString(console_->dir.File("record")));

        // Row 0 has a password with a space and the remark "my server"; row 1 has neither, so its
        // file is named by its address.
        console_->WriteStore(
            "127.0.0.1|3390|admin|p@ss word|my server|\r\n127.0.0.2|3389|root|||\r\n");
        protection_ = std::make_unique<KeyFileProtection>(console_->dir.File("key/protect.key"));
        registry_ = MakeSystemRegistry();
        starter_ = MakeSystemClientStarter(*protection_);
        ConsoleServices services;
        services.protection = protection_.get();
        services.registry = registry_.get();
        services.clientStarter = starter_.get();
        console_->Start(services);
    }
    void cleanup() {
        console_.reset();
        // The client exit code is unset so that a code set in one slot does not reach the next.
        qputenv("PATH", savedPath_);
        qunsetenv("VARDEX_FAKE_CLIENT_EXIT");
    }

    void connectHandsTheStoredServerToTheClient() {
        SelectRow(0);
        // With 单选框_分辨1, the args carry /w:800 and /h:600; the two check boxes add /admin and
        // /drives.
        Child<QRadioButton>(console_->window.get(), "单选框_分辨1")->click();
        Child<QCheckBox>(console_->window.get(), "选择框_admin")->click();
        Child<QCheckBox>(console_->window.get(), "磁盘")->click();
        Click("按钮_连接服务器");
        QVERIFY(console_->messages.shown.empty());
        QTRY_VERIFY_WITH_TIMEOUT(ClientRan(), 10000);
        const QStringList args = Split(Record("args"));
        for (const char* expected : {"/v:127.0.0.1:3390", "/u:admin", "/w:800", "/h:600", "/admin",
                                     "/drives", "/cert:tofu", "/from-stdin:force"}) {
            QVERIFY2(args.contains(QString::fromUtf8(expected)), expected);
        }
        QVERIFY(!args.contains("/f"));
        // The password reaches the client only on standard input, followed by a newline, and
        // appears in neither its command line nor its environment.
        QCOMPARE(Record("stdin"), std::string("p@ss word\n"));
        QVERIFY(Record("cmdline").find("p@ss") == std::string::npos);
        QVERIFY(Record("environ").find("p@ss") == std::string::npos);
        QVERIFY(Child<QPushButton>(console_->window.get(), "按钮_连接服务器")->isEnabled());

        // The file is named after the remark, space and all, and only its owner may read it.
        struct stat info {};
        QCOMPARE(::stat(console_->dir.File("run/vardex/my server").c_str(), &info), 0);
        // Only the owner's read and write bits may be set.
        QCOMPARE(info.st_mode & 0777, 0600u);
        const std::string file = ReadFileBytes(console_->dir.File("run/vardex/my server"));
        QVERIFY(file.find("full address:s:127.0.0.1:3390\r\n") != std::string::npos);
        // The password field is present in the file while the plain text of the password is not.
        QVERIFY(file.find("password 51:b:") != std::string::npos);
        QVERIFY(file.find("p@ss") == std::string::npos);
    }

    void aDoubleClickWithoutASelectionOnlySaysSo() {
        // The point lies below the two rows, so the double-click hits no server.
        QTest::mouseDClick(console_->window->ListView().viewport(), Qt::LeftButton, {},
                           QPoint(300, 300));
        QCOMPARE(console_->messages.shown.size(), size_t(1));
        QCOMPARE(console_->messages.shown[0].text, QStringLiteral("请选择服务器列表！"));
        QCOMPARE(console_->messages.shown[0].title, QStringLiteral("操作错误"));
        // Waits so that a client started by mistake would have time to leave its done file.
        QTest::qWait(200);
        QVERIFY(!ClientRan());
        QVERIFY(!std::filesystem::exists(console_->dir.File("run/vardex")));
    }

    // Neither a disabled nor an enabled connect button changes when nothing is selected.
    void withoutASelectionTheConnectButtonStaysAsItWas() {
        QVERIFY(!ConnectButton()->isEnabled());
        QTest::mouseDClick(console_->window->ListView().viewport(), Qt::LeftButton, {},
                           QPoint(300, 300));
        QCOMPARE(console_->messages.shown.size(), size_t(1));
        QVERIFY(!ConnectButton()->isEnabled());

        // Selecting a row turns the button on, and clearing the selection afterwards does not turn
        // it off again.
        SelectRow(0);
        console_->window->ListView().selectionModel()->clearSelection();
        QVERIFY(ConnectButton()->isEnabled());
        Click("按钮_连接服务器");
        QCOMPARE(console_->messages.shown.size(), size_t(2));
        QCOMPARE(console_->messages.shown[1].text, QStringLiteral("请选择服务器列表！"));
        QVERIFY(ConnectButton()->isEnabled());
        QTest::qWait(200);
        QVERIFY(!ClientRan());
    }

    void theConnectButtonIsOffWhileTheClientStarts() {
        vardex::testing::FakeClientStarter starter;
        std::vector<bool> enabledDuringStart;
        // The hook runs inside the start, so it records the button state at that moment; exactly
        // one false is expected.
        starter.duringStart = [this, &enabledDuringStart] {
            enabledDuringStart.push_back(ConnectButton()->isEnabled());
        };
        ConsoleServices services;
        services.protection = protection_.get();
        services.registry = registry_.get();
        services.clientStarter = &starter;
        console_->Start(services);
        SelectRow(1);
        QVERIFY(ConnectButton()->isEnabled());
        Click("按钮_连接服务器");
        QCOMPARE(enabledDuringStart, std::vector<bool>{false});
        QVERIFY(ConnectButton()->isEnabled());
        // starter is a local destroyed when this slot returns, while console_ lives until cleanup,
        // so the window that holds a pointer to it must go first.
        console_->window.reset();  // before the starter it holds
    }

    void aDoubleClickConnectsTheSelectedServer() {
        SelectRow(1);
        const QRect row =
            console_->window->ListView().visualRect(console_->window->ListModel().index(1, 0));
        QTest::mouseDClick(console_->window->ListView().viewport(), Qt::LeftButton, {},
                           row.center());
        QTRY_VERIFY_WITH_TIMEOUT(ClientRan(), 10000);
        const QStringList args = Split(Record("args"));
        QVERIFY(args.contains("/v:127.0.0.2:3389"));
        // With no resolution picked, the args carry /w:1024.
        QVERIFY(args.contains("/w:1024"));
        // A stored server without a password: nothing on standard input.
        QCOMPARE(Record("stdin"), std::string());
    }

    // Only address and password are typed: the port falls back to 3389 and the account to
    // administrator, and 单选框_分辨3 gives /f.
    void aTemporaryLoginUsesTheFourBoxes() {
        Child<QLineEdit>(console_->window.get(), "临时IP")->setText(QStringLiteral("127.0.0.3"));
        Child<QLineEdit>(console_->window.get(), "临时密码")->setText(QStringLiteral("tmp"));
        Child<QRadioButton>(console_->window.get(), "单选框_分辨3")->click();
        Click("临时登陆");
        QTRY_VERIFY_WITH_TIMEOUT(ClientRan(), 10000);
        const QStringList args = Split(Record("args"));
        QVERIFY(args.contains("/v:127.0.0.3:3389"));
        QVERIFY(args.contains("/u:administrator"));
        QVERIFY(args.contains("/f"));
        QCOMPARE(Record("stdin"), std::string("tmp\n"));
        QVERIFY(std::filesystem::exists(console_->dir.File("run/vardex/127.0.0.3")));
        // The table still holds only the two rows from init.
        QCOMPARE(console_->state->table.Count(), 2);  // nothing of it is stored
    }

    void aTemporaryLoginTakesTheAdminModeAndTheTypedPortAndAccount() {
        Child<QLineEdit>(console_->window.get(), "临时IP")->setText(QStringLiteral("127.0.0.3"));
        Child<QLineEdit>(console_->window.get(), "临时端口")->setText(QStringLiteral("4489"));
        Child<QLineEdit>(console_->window.get(), "临时账号")->setText(QStringLiteral("ops"));
        Child<QCheckBox>(console_->window.get(), "选择框_admin")->click();
        Click("临时登陆");
        QTRY_VERIFY_WITH_TIMEOUT(ClientRan(), 10000);
        const QStringList args = Split(Record("args"));
        for (const char* expected : {"/v:127.0.0.3:4489", "/u:ops", "/admin", "/w:1024"}) {
            QVERIFY2(args.contains(QString::fromUtf8(expected)), expected);
        }
        QVERIFY(!args.contains("/u:administrator"));
    }

    // FreeRDP has no window of its own to say that it could not connect: its exit code is told.
    // The ends of a session (below 128) are not.
    void aClientThatFailsToConnectIsTold() {
        qputenv("VARDEX_FAKE_CLIENT_EXIT", "1");
        SelectRow(1);
        Click("按钮_连接服务器");
        QTRY_VERIFY_WITH_TIMEOUT(ClientRan(), 10000);
        // Removing done makes the next QTRY wait for the second run instead of the first.
        std::filesystem::remove(console_->dir.File("record/done"));
        qputenv("VARDEX_FAKE_CLIENT_EXIT", "147");
        SelectRow(0);
        Click("按钮_连接服务器");
        QTRY_COMPARE_WITH_TIMEOUT(console_->messages.shown.size(), size_t(1), 10000);
        QCOMPARE(console_->messages.shown[0].title, QStringLiteral("连接失败"));
        QCOMPARE(console_->messages.shown[0].icon, MessageIcon::Stop);
        QVERIFY(console_->messages.shown[0].text.contains(QStringLiteral("“127.0.0.1:3390”")));
        QVERIFY(console_->messages.shown[0].text.contains(QStringLiteral("147")));
        // Waits so that a late message from the run that exited with 1 would still be counted.
        QTest::qWait(200);
        QCOMPARE(console_->messages.shown.size(), size_t(1));  // the end with 1 stays untold
    }

    void whatStopsALaunchIsTold() {
        Click("临时登陆");  // no address
        QCOMPARE(console_->messages.shown.size(), size_t(1));
        QCOMPARE(console_->messages.shown[0].text, QStringLiteral("请输入要登陆的服务器地址。"));

        Child<QLineEdit>(console_->window.get(), "临时IP")->setText(QStringLiteral("127.0.0.3"));
        // An account with a newline is refused before any file is written.
        Child<QLineEdit>(console_->window.get(), "临时账号")->setText(QStringLiteral("a\nb"));
        Click("临时登陆");
        QCOMPARE(console_->messages.shown.size(), size_t(2));
        QVERIFY(console_->messages.shown[1].text.contains(QStringLiteral("换行符")));

        // A connection file that cannot be written (here a folder stands in its place) starts
        // no client.
        std::filesystem::create_directory(console_->dir.File("run/vardex/127.0.0.2"));
        SelectRow(1);
        Click("按钮_连接服务器");
        QCOMPARE(console_->messages.shown.size(), size_t(3));
        QVERIFY(console_->messages.shown[2].text.contains(QStringLiteral("连接文件")));
        QTest::qWait(200);
        QVERIFY(!ClientRan());

        // With the symlink gone, no xfreerdp is left on PATH; the message names it, and the
        // connect button is enabled again.
        std::filesystem::remove(console_->dir.File("bin/xfreerdp"));
        SelectRow(0);
        Click("按钮_连接服务器");
        QCOMPARE(console_->messages.shown.size(), size_t(4));
        QVERIFY(console_->messages.shown[3].text.contains(QStringLiteral("xfreerdp")));
        QCOMPARE(console_->messages.shown[3].title, QStringLiteral("连接失败"));
        QVERIFY(Child<QPushButton>(console_->window.get(), "按钮_连接服务器")->isEnabled());
        QTest::qWait(200);
        QVERIFY(!ClientRan());
    }
};

// QTEST_MAIN supplies main, which makes the application object and runs each private slot with
// init and cleanup around it.
QTEST_MAIN(SessionLauncherTest)
#include "SessionLauncherTest_posix.moc"
