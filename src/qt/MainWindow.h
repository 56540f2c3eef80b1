// The server console's window on Linux: the controls of the main window's layout, each turned
// into a console command, and the console's effects turned into controls and message boxes.
#pragma once

#include <QWidget>
#include <functional>

#include "console/Console.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;

namespace vardex {

class MessageBoxes;
class ServerEditor;
class ServerListModel;
class StartupPasswordWindow;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(Console& console, MessageBoxes& messages, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shows what a command gave: messages first (answering a question runs its follow-up), then
    // the rest; an editor or window it opens runs modally.
    void Apply(Effects effects);

    // The console's set-up; false when this copy must end at once.
    bool SetUp();

    ServerListModel& ListModel() const { return *model_; }
    QTableView& ListView() const { return *serverList_; }
    Console& Commands() const { return console_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ConnectHandlers();
    void ShowSettings(const SettingsView& settings);
    void ShowGroups();
    void ShowSelection(const std::vector<int>& rows);
    void ReportSelection();
    void OpenEditor(const EditorForm& form);
    void OpenStartupPasswordWindow();
    void AddShortcuts();
    void ShowListMenu(const QPoint& where);
    void Press(const char* button);

    Console& console_;
    MessageBoxes& messages_;
    bool shown_ = false;
    bool closed_ = false;
    bool showingSelection_ = false;
    ServerEditor* editor_ = nullptr;
    StartupPasswordWindow* passwordWindow_ = nullptr;

    ServerListModel* model_ = nullptr;
    QTableView* serverList_ = nullptr;
    QTimer* monitorTimer_ = nullptr;
    QButtonGroup* resolutionGroup_ = nullptr;
    QRadioButton* resolution_[4] = {};
    QComboBox* groups_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
};

// Brings what other threads have finished to the window's thread. It outlives the console whose
// wake it is, while the window it serves comes and goes.
class DrainRelay : public QObject {
public:
    // For ConsoleServices::wake: callable from any thread.
    std::function<void()> WakeFunction();
    // The window's thread; nullptr when the window is gone.
    void Serve(MainWindow* window) { window_ = window; }

private:
    MainWindow* window_ = nullptr;
};

}  // namespace vardex
