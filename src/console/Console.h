// The server console: the state of a running console and every command of its windows. A window
// reads its controls, hands the console a command, and shows the effects that come back; the
// console decides everything else. All commands run on the window's thread; what happens on
// other threads (probes, saves, clients) comes back through Drain. Texts are UTF-8.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Effects.h"
#include "OnlineMonitor.h"
#include "SaveWriter.h"
#include "ServerList.h"
#include "groups/ComboValue.h"
#include "groups/GroupFile.h"
#include "launch/ClientConversation.h"
#include "launch/ConnectionFile.h"
#include "store/ProgramState.h"

namespace vardex {

class BackgroundEvents;
class DataProtection;
class InstanceMarker;
class Registry;

struct ConsoleServices {
    // The monitor's probes; without one no server is probed.
    Prober* prober = nullptr;
    // What a launch needs; without all three, connect and temporary login start nothing.
    ClientStarter* clientStarter = nullptr;
    DataProtection* protection = nullptr;
    Registry* registry = nullptr;
    ClientKind clientKind = SystemClientKind();
    // The private folder for connection files, ending in its separator; nullopt when none.
    std::function<std::optional<std::string>()> connectionFolder;
    // Without one no copy is kept from running twice.
    InstanceMarker* instanceMarker = nullptr;
    // Runs a job off the window's thread (a client's start waits up to a second).
    std::function<void(std::function<void()>)> runInBackground;
    // Any thread: asks the window's thread to call Drain soon.
    std::function<void()> wake;
};

// The temporary login's four boxes.
struct TemporaryLoginFields {
    std::string address;
    std::string port;
    std::string account;
    std::string password;
};

class Console {
public:
    // programFolder names the copy (one copy runs per folder name); dataFolder holds its files.
    // Reads the store at once.
    Console(std::string programFolder, std::string dataFolder, ConsoleServices services);
    // Ends the probes, waits for the last save.
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Start-up: the password gate, then the main window's set-up and its first showing.
    bool PasswordRequired() const;
    Effects CheckStartupPassword(std::string_view typed);
    Effects SetUp();
    Effects WindowShown();
    // Saves both files and waits until they are written; the window closes whatever they say.
    Effects Close();

    // What other threads have finished since the last call.
    Effects Drain();
    Effects MonitorTick();

    // The list.
    Effects PickGroup(int item);
    Effects Search(std::string_view text);
    Effects ShowAll();
    Effects SelectionChanged(std::vector<int> rows);
    Effects FocusedRowChanged();

    // The servers.
    Effects AddServer();
    Effects ModifyServer();
    Effects ConfirmEditor(const EditorFields& fields);
    Effects EditorClosed();
    Effects DeleteServer();
    Effects MoveUp();
    Effects MoveDown();
    // The answer to a question the console asked (a message with a follow-up).
    Effects Answer(const Message& question, MessageAnswer answer);

    // The groups; name is the group name box's text.
    Effects AddGroup(std::string_view name);
    Effects RenameGroup(std::string_view name);
    Effects DeleteGroup();

    // The connection settings and the two launches.
    Effects SetResolution(int choice);
    Effects SetAdmin(bool on);
    Effects SetCustomWidth(std::string_view text);
    Effects SetCustomHeight(std::string_view text);
    Effects SetRedirectDisks(bool on);
    Effects Connect();
    Effects TemporaryLogin(const TemporaryLoginFields& fields);

    // The list's context menu and the window's link.
    Effects CopyAddresses();
    Effects OpenReadme();
    Effects DocumentNotOpened(std::string_view path);

    // The startup password window.
    Effects OpenStartupPasswordWindow();
    Effects SetStartupPassword(std::string_view first, std::string_view second);

    // What the windows show.
    int RowCount() const { return list_.Count(); }
    RowView Row(int row) const { return list_.Row(row); }
    int RecordIndexAt(int row) const { return list_.RecordIndexAt(row); }
    const std::vector<int>& Selection() const { return list_.Selection(); }
    std::vector<std::string> GroupNames() const;
    int CurrentGroup() const { return catalogue_.selection; }
    SettingsView Settings() const;
    bool RedirectDisks() const { return redirectDisks_; }
    const std::string& DataFolder() const { return dataFolder_; }
    // The README the window's link opens: beside the program, as the build and the Windows
    // packages put it, or where an installation keeps its documents (share/doc/vardex).
    std::string ReadmePath() const;
    const ServerTable& Table() const { return state_.table; }
    bool PassRunning() const { return monitor_.PassRunning(); }

    // Returns when every save handed to the writer so far is on the disk.
    void FlushSaves() { writer_.Flush(); }

private:
    Effects SaveStore();
    Effects SaveGroups();
    void Refill(Effects& effects);
    void RowsReplaced(Effects& effects);
    Effects NoSelection() const;
    Effects ReportSaveFailure(const SaveFailure& failure);
    Effects RunGroupCommand(const struct GroupCommandResult& result);
    // name: the connection file's, made from a remark or an address; nullopt when neither gives
    // one.
    Effects Launch(const ConnectionFields& fields, const std::optional<std::string>& name,
                   bool fromConnect);
    void ProbeNew(const std::vector<int>& recordIndices);
    Effects Move(MoveDirection direction);
    Effects DeleteSelectedServer();
    Effects ClientDid(const ClientEvent& event);
    // What the files read at start could not give back, told at the set-up.
    void TellWhatTheFilesLost(Effects& effects);

    std::string programFolder_;
    std::string dataFolder_;
    ConsoleServices services_;
    ProgramState state_;
    ServerList list_;
    GroupFile groupFile_;
    ComboState catalogue_;
    WindowSettings settings_;
    bool redirectDisks_ = false;
    int editIndex_ = 0;
    int monitorPeriodMs_ = 0;
    bool shown_ = false;
    std::set<std::pair<SaveKind, bool>> reportedSaveFailures_;
    std::map<uint64_t, ClientConversation> conversations_;  // the FreeRDP clients running, by tag
    uint64_t nextClientTag_ = 1;
    std::shared_ptr<BackgroundEvents> events_;
    OnlineMonitor monitor_;
    SaveWriter writer_;  // last: it ends first, and its jobs use what stands above
};

}  // namespace vardex
