// The four windows' client sizes, made from their outer sizes, hold every control they place;
// the main window can be made larger, the others have a fixed size.
#include <QDialog>
#include <QtTest/QtTest>
#include <functional>
#include <memory>

#include "WindowKit.h"
#include "qt/PasswordWindows.h"
#include "qt/ServerEditor.h"

using namespace vardex;

class WindowSizesTest : public QObject {
    Q_OBJECT

private slots:
    // All four windows are built over one console and one set of message boxes, and the main
    // window is opened first because the other three take it or its console.
    void everyWindowHoldsItsControls() {
        vardex::testing::WindowKit kit;
        MainWindow& main = kit.Open();
        // The editor is the one that adding a server opens.
        ServerEditor editor(*kit.console->AddServer().openEditor, *kit.console, main, kit.messages);
        AuthenticationWindow gate(*kit.console, kit.messages, [] {});
        StartupPasswordWindow setter(*kit.console, main, kit.messages);
        const struct {
            const char* name;
            QWidget* window;
            QSize client;
            bool resizable;  // only larger than its layout
        } windows[] = {
            {"main window", &main, {710, 553}, true},
            {"server editor", &editor, {256, 306}, false},
            {"authentication window", &gate, {244, 98}, false},
            {"set-password window", &setter, {284, 105}, false},
        };
        for (const auto& w : windows) {
            // Size and minimum size must both equal the client size. The != makes the maximum test
            // an exclusive or: a fixed window's maximum equals its client size, and a resizable
            // one's must not.
            QVERIFY2(w.window->size() == w.client && w.window->minimumSize() == w.client &&
                         (w.window->maximumSize() == w.client) != w.resizable,
                     qPrintable(QStringLiteral("%1 is %2x%3")
                                    .arg(QString::fromUtf8(w.name))
                                    .arg(w.window->width())
                                    .arg(w.window->height())));
            // findChildren searches recursively, so controls inside nested layouts are checked
            // too. Popups and dialogs are windows of their own, and hidden controls take no place,
            // so both are skipped.
            for (QWidget* control : w.window->findChildren<QWidget*>()) {
                if (control->isWindow() || control->isHidden()) {
                    continue;
                }
                // mapTo gives the control's top-left corner in the window's coordinates, whatever
                // its parent is.
                const QRect place(control->mapTo(w.window, QPoint(0, 0)), control->size());
                QVERIFY2(
                    w.window->rect().contains(place),
                    qPrintable(QStringLiteral("%1: %2 %3 at %4,%5 %6x%7")
                                   .arg(QString::fromUtf8(w.name),
                                        control->metaObject()->className(), control->objectName())
                                   .arg(place.x())
                                   .arg(place.y())
                                   .arg(place.width())
                                   .arg(place.height())));
            }
        }
    }
};

QTEST_MAIN(WindowSizesTest)
#include "WindowSizesTest.moc"
