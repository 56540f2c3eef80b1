// A console over a store of the test's own in a fresh folder, with fakes for everything outside:
// probes the test answers, a client starter that starts nothing, a registry in memory. Jobs the
// console runs off its thread run at once, and what they post is there for the next Drain.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FakeClientStarter.h"
#include "FakeProber.h"
#include "FakeProtection.h"
#include "FakeRegistry.h"
#include "TempDir.h"
#include "console/Console.h"
#include "platform/CodePage.h"
#include "platform/InstanceMarker.h"
#include "platform/RunDirectory.h"
#include "store/Rc4Crypt.h"
#include "store/StoreFormat.h"

namespace vardex::testing {

// GBK bytes of a UTF-8 literal.
inline std::string Gbk(const std::string& utf8) {
    return Utf8ToGbk(utf8).value();
}

class FakeInstanceMarker : public InstanceMarker {
public:
    bool IsRunning(std::string_view name) override { return running.count(std::string(name)); }
    bool MarkRunning(std::string_view name) override {
        running.insert(std::string(name));
        return true;
    }
    std::set<std::string> running;
};

class ConsoleKit {
public:
    ConsoleKit() { std::filesystem::create_directory(SystemPath(dir.File("conn"))); }

    // ms.ini enciphered from a GBK plaintext; the records of servers, "address|port|..." each.
    void WriteStore(const std::string& plaintext) {
        WriteFileBytes(dir.File("ms.ini"), Rc4Crypt(plaintext, kStoreKey));
    }
    void WriteServers(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
        }
        WriteStore(text + "#Start:2\r\n#x:\r\n#y:\r\n#LoadinPass:<>\r\n");
    }
    // The store as written, once every save handed over is on the disk.
    std::string StoreText() {
        if (console) {
            console->FlushSaves();
        }
        return Rc4Crypt(ReadFileBytes(dir.File("ms.ini")), kStoreKey);
    }
    std::string GroupFileText() {
        if (console) {
            console->FlushSaves();
        }
        return ReadFileBytes(dir.File("fz.ini"));
    }

    ConsoleServices Services() {
        ConsoleServices services;
        services.prober = &prober;
        services.clientStarter = &starter;
        services.protection = &protection;
        services.registry = &registry;
        services.instanceMarker = &marker;
        services.clientKind = ClientKind::FreeRdp;
        services.connectionFolder = [this] {
            return std::optional<std::string>(JoinPath(dir.File("conn"), ""));
        };
        services.runInBackground = [](std::function<void()> job) { job(); };
        services.wake = [this] { ++wakes; };
        return services;
    }

    // Reads the store as at start and runs the window's set-up; the effects of the set-up.
    Effects Start() {
        console = std::make_unique<Console>(programFolder, dir.path(), Services());
        return console->SetUp();
    }
    // Started and shown: the monitor's first pass is out.
    Effects Show() {
        Start();
        return console->WindowShown();
    }

    std::vector<std::string> Column(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < console->RowCount(); ++row) {
            const RowView view = console->Row(row);
            const std::string* columns[] = {&view.address, &view.port, &view.account, &view.status,
                                            &view.remark};
            texts.push_back(*columns[column]);
        }
        return texts;
    }
    std::vector<std::string> Addresses() const { return Column(0); }
    std::vector<int> ItemValues() const {
        std::vector<int> values;
        for (int row = 0; row < console->RowCount(); ++row) {
            values.push_back(console->RecordIndexAt(row));
        }
        return values;
    }
    // The addresses of the table, in order.
    std::vector<std::string> TableAddresses() const {
        std::vector<std::string> addresses;
        console->Table().ForEach(
            [&](int, const ServerRecord& r) { addresses.push_back(GbkToShown(r.address)); });
        return addresses;
    }
    // Picks rows as a click would: selects them, then the first becomes the focused row.
    Effects Pick(std::vector<int> rows) {
        console->SelectionChanged(rows);
        return console->FocusedRowChanged();
    }
    // Picks the group item named so (UTF-8).
    Effects PickGroup(const std::string& name) {
        const std::vector<std::string> names = console->GroupNames();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return console->PickGroup(static_cast<int>(i));
            }
        }
        ADD_FAILURE() << "no group named " << name;
        return Effects();
    }

    TempDir dir;
    FakeProber prober;
    FakeClientStarter starter;
    FakeProtection protection;
    FakeRegistry registry;
    FakeInstanceMarker marker;
    std::string programFolder = dir.path();
    std::atomic<int> wakes{0};
    std::unique_ptr<Console> console;
};

// A question the console asked, for its answer.
inline Message Question(FollowUp followUp, uint64_t about = 0) {
    Message question;
    question.followUp = followUp;
    question.about = about;
    return question;
}

// The texts of the messages, in order.
inline std::vector<std::string> Texts(const Effects& effects) {
    std::vector<std::string> texts;
    for (const Message& message : effects.messages) {
        texts.push_back(message.text);
    }
    return texts;
}

}  // namespace vardex::testing
