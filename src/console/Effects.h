// What a console command asks of the window it came from, as values: the window turns them into
// controls and message boxes, a test reads them as data. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ClientStarter.h"

namespace vardex {

enum class MessageButtons {
    Ok,
    OkCancel,
    YesNo,
    TrustCertificate,  // "永久信任", "仅此一次", "拒绝": a server certificate to trust
};
enum class MessageIcon { None, Stop, Information, Warning };
enum class MessageAnswer { Ok, Cancel, Yes, No, TrustAlways, TrustOnce, Refuse };

// The command that the answer to a question goes to (Console::Answer).
enum class FollowUp { None, DeleteServer, ClearStartupPassword, AnswerCertificate };

// A message box: task-modal, with no owner window.
struct Message {
    std::string text;
    std::string title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    FollowUp followUp = FollowUp::None;
    uint64_t about = 0;  // what the follow-up acts on: the client asking, for a certificate
};

// The server editor as it opens.
struct EditorForm {
    bool modify = false;
    std::string title;           // the window's caption
    std::string confirmCaption;  // the confirm button's
    std::string address;
    std::string port;
    std::string account;
    std::string password;
    std::string remark;
    std::vector<std::string> groups;  // the group box's items, in order
    int group = -1;                   // the current item; -1 for none
};

// What the editor holds when it is confirmed.
struct EditorFields {
    std::string address;
    std::string port;
    std::string account;
    std::string password;
    std::string remark;
    std::string group;  // the group box's current text
};

// The connection settings as the window's controls show them.
struct SettingsView {
    bool admin = false;
    int resolution = 2;  // 1 800*600, 2 1024*768, 3 full screen, 4 custom, 0 none
    std::string customWidth;
    std::string customHeight;
};

struct Effects {
    // Shown in order after everything else below has reached the window.
    std::vector<Message> messages;

    bool rowsReset = false;                     // the rows were replaced: their number and contents
    bool rowsChanged = false;                   // rows show other texts or pictures: draw them anew
    std::optional<std::vector<int>> selection;  // select exactly these rows
    std::optional<int> scrollTo;                // bring this row into view
    std::optional<bool> connectEnabled;
    std::optional<bool> deleteEnabled;
    std::optional<std::string> temporaryAddress;
    std::optional<std::string> temporaryPort;
    bool groupsChanged = false;            // the group box shows the catalogue anew
    std::optional<std::string> groupName;  // the text of the group name box
    std::optional<SettingsView> settings;  // put into the controls
    std::optional<int> monitorPeriodMs;    // the monitor's timer; 0 stops it
    std::optional<std::string> clipboard;  // put this text on the clipboard
    // Open this file with the system's viewer; when that fails, tell Console::DocumentNotOpened.
    std::optional<std::string> openDocument;

    std::optional<EditorForm> openEditor;  // modal; its close is told by EditorClosed
    bool closeEditor = false;
    bool openStartupPasswordWindow = false;  // modal
    bool closeStartupPasswordWindow = false;
    bool clearPasswordInput = false;  // the authentication window's box
    bool passwordAccepted = false;    // the authentication window closes: go on
    bool endProgram = false;          // end at once, saving nothing more

    // What the command set going, for tests and logs: the saves handed to the writer and the
    // client started.
    bool storeSaved = false;
    bool groupsSaved = false;
    std::optional<ClientProgram> launched;

    // Adds what later asks for, so that one command can run another.
    void Merge(Effects later);
};

}  // namespace vardex
