// A startup password set from the main window reaches ms.ini with the next save: a move or the
// window's close.
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QtTest>

#include "ConsoleFixture.h"
#include "WindowTestKit.h"
#include "console/ServerListModel.h"
#include "startup/PasswordWindows.h"

using namespace vardex;
using vardex::testing::Child;

// init and cleanup give each test its own console fixture, so no store or window carries over from
// one test to the next.
class PasswordReachesStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<vardex::testing::ConsoleFixture> console_;

    // A store with two servers is written first, so the main window has a row to move. The
    // password button opens a modal window that edits the console's startup password.
    void StartWithThePasswordButton() {
        console_->WriteStore("127.0.0.1|1||||\r\n127.0.0.2|1||||\r\n");
        ConsoleServices services;
        services.openStartupPasswordWindow = [this] {
            StartupPasswordWindow window(console_->state->startupPassword, console_->messages);
            window.exec();
        };
        console_->Start(services);
    }
    void SetPasswordThroughTheWindow(const QString& password) {
        // The answer is queued before the click, because the click's exec() blocks until the
        // window closes. Both boxes get the same password, and 按钮1 confirms it.
        vardex::testing::OnNextModal([password](QWidget* window) {
            Child<QLineEdit>(window, "编辑框1")->setText(password);
            Child<QLineEdit>(window, "编辑框2")->setText(password);
            Child<QPushButton>(window, "按钮1")->click();
        });
        Child<QPushButton>(console_->window.get(), "按钮_启动密码")->click();
    }
    bool StoreHolds(const std::string& text) {
        // This is a plain substring search over the store's text.
        return console_->StoreText().find(text) != std::string::npos;
    }

private slots:
    void init() { console_ = std::make_unique<vardex::testing::ConsoleFixture>(); }
    void cleanup() { console_.reset(); }

    void aMoveUpWritesTheNewPassword() {
        StartWithThePasswordButton();
        SetPasswordThroughTheWindow(QStringLiteral("secret"));
        QCOMPARE(console_->state->startupPassword, std::string("secret"));
        // The store existed at start, so a backup would appear with the first save. Its absence
        // shows that setting the password has saved nothing yet.
        QVERIFY(!QFile::exists(QString::fromStdString(console_->dir.File("ms.ini.bak"))));
        auto& view = console_->window->ListView();
        view.selectionModel()->select(console_->window->ListModel().index(1, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The second row is selected, so 按钮7 has a row to move, and that move saves the store.
        Child<QPushButton>(console_->window.get(), "按钮7")->click();
        QVERIFY(StoreHolds("#LoadinPass:<secret>\r\n"));
    }

    void closingWritesItAndTheNextStartAsksForIt() {
        StartWithThePasswordButton();
        SetPasswordThroughTheWindow(QStringLiteral("secret"));
        QVERIFY(!StoreHolds("secret"));  // setting it saves nothing by itself
        // Stopping closes the window, and closing saves the store.
        console_->Stop();
        QVERIFY(StoreHolds("#LoadinPass:<secret>\r\n"));
        // A fresh state reading the same folder stands for the next start.
        ProgramState next(console_->dir.path());
        next.LoadStoreAtStart();
        QCOMPARE(next.startupPassword, std::string("secret"));
    }
};

QTEST_MAIN(PasswordReachesStoreTest)
#include "PasswordReachesStoreTest.moc"
