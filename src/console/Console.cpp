/*
 * Keeps the console window's logic apart from the window: most methods change the state held here
 * and return an Effects value telling the window what to show, open, enable or start. The server
 * table, settings, group catalogue and list live on the window's thread, while probes, store and
 * group saves and client starts run elsewhere and come back as events on the shared
 * BackgroundEvents queue, which Drain turns into Effects. The constructor loads the store, SetUp
 * restores the groups and applies the store to the table and settings, WindowShown starts the
 * monitor, and Close stops it, submits the last saves, flushes the writer and drains. Effects from
 * several steps are combined with Merge.
 */
#include "Console.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "BackgroundEvents.h"
#include "SingleInstanceGuard.h"
#include "TextRules.h"
#include "groups/GroupCatalogue.h"
#include "launch/LaunchPlan.h"
#include "launch/LocalDevices.h"
#include "platform/CodePage.h"
#include "platform/FileIo.h"
#include "platform/InstanceMarker.h"
#include "platform/RunDirectory.h"
#include "store/StoreFormat.h"

namespace vardex {
namespace {

// An OK-only message with the stop icon; the refusals and failures below use it with their own
// titles.
Message Stop(std::string text, std::string title) {
    return Message{std::move(text), std::move(title), MessageButtons::Ok, MessageIcon::Stop};
}

// An OK-only message without an icon under a fixed title, for notices that are not errors.
Message Information(std::string text) {
    return Message{std::move(text), "信息：", MessageButtons::Ok, MessageIcon::None};
}

// Effects that carry one message and change nothing else.
Effects WithMessage(Message message) {
    Effects effects;
    effects.messages.push_back(std::move(message));
    return effects;
}

// A window's text for storing. The boxes refuse what GBK cannot hold as it is typed, so this
// only fails for a text that bypassed them; the message says which character.
std::optional<std::string> Stored(std::string_view shown, std::string& refusal) {
    std::optional<std::string> gbk = ShownToGbk(shown);
    // Only the first refusal is kept: TemporaryLogin passes one string for four fields, so its
    // message names the first that failed. The fallback covers a text whose failing character
    // NonGbkRefusal cannot name.
    if (!gbk && refusal.empty()) {
        refusal = NonGbkRefusal(shown);
        if (refusal.empty()) {
            refusal = "这段文字无法以 GBK 编码保存。";
        }
    }
    return gbk;
}

// A missing client gets a hint to install it; any other failure to start shows the starter's
// reason after the client's name.
std::string ClientMessage(const ClientStartResult& result) {
    if (result.problem == ClientStartProblem::ClientMissing) {
        return "找不到远程桌面客户端“" + result.clientName + "”，请先安装它。";
    }
    return "无法启动远程桌面客户端“" + result.clientName + "”：" + result.reason;
}

}  // namespace

// list_ is built on state_.table, and monitor_ and writer_ post into events_, so state_ and
// events_ must be constructed before them. The writer's failure callback holds its own share of
// the queue.
Console::Console(std::string programFolder, std::string dataFolder, ConsoleServices services)
    : programFolder_(std::move(programFolder)),
      dataFolder_(std::move(dataFolder)),
      services_(std::move(services)),
      state_(dataFolder_),
      list_(state_.table),
      groupFile_(GroupFilePath(dataFolder_)),
      catalogue_(InitialGroupCatalogue()),
      events_(std::make_shared<BackgroundEvents>(services_.wake)),
      monitor_(services_.prober, events_),
      writer_([events = events_](const SaveFailure& failure) { events->Post(failure); }) {
    // Services left empty get defaults: the usual connection folder, and a runner that starts each
    // job on its own detached thread.
    if (!services_.connectionFolder) {
        services_.connectionFolder = ConnectionFolder;
    }
    if (!services_.runInBackground) {
        services_.runInBackground = [](std::function<void()> job) {
            std::thread(std::move(job)).detach();
        };
    }
    if (services_.clientStarter) {
        // The client starter gets only a weak handle: a client event that arrives once the queue
        // is gone is dropped instead of posted.
        std::weak_ptr<BackgroundEvents> events = events_;
        services_.clientStarter->OnClientEvent([events](const ClientEvent& event) {
            if (const auto live = events.lock()) {
                live->Post(event);
            }
        });
    }
    // Only loaded here; SetUp applies the loaded bytes to the table and settings.
    state_.LoadStoreAtStart();
}

Console::~Console() {
    // Detach comes first, so probes, saves and clients still finishing on other threads no longer
    // wake the window while the monitor stops.
    events_->Detach();
    monitor_.Stop();
}

// --- start-up and closing

bool Console::PasswordRequired() const {
    // The startup password is asked for only when one is set.
    return !state_.startupPassword.empty();
}

Effects Console::CheckStartupPassword(std::string_view typed) {
    Effects effects;
    // The typed text is compared in GBK, as the password is kept; an empty or unconvertible entry
    // never matches. A wrong entry also asks the window to clear the box.
    const std::optional<std::string> input = ShownToGbk(typed);
    if (input && !input->empty() && *input == state_.startupPassword) {
        effects.passwordAccepted = true;
        return effects;
    }
    effects.messages.push_back(Stop("密码错误", "错误"));
    effects.clearPasswordInput = true;
    return effects;
}

Effects Console::SetUp() {
    Effects effects;
    // Without an instance marker the check is skipped; when another instance is running, the
    // program ends before the groups or the store are applied.
    if (services_.instanceMarker &&
        !GuardSingleInstance(programFolder_, *services_.instanceMarker)) {
        effects.messages.push_back(
            Message{"不要重复运行", "友情提醒:", MessageButtons::Ok, MessageIcon::None});
        effects.endProgram = true;
        return effects;
    }
    // The catalogue is restored before Refill reads the current group from it, and the store is
    // applied before TellWhatTheFilesLost reports on its loading.
    catalogue_ = groupFile_.RestoreGroupCatalogue();
    settings_.Apply(ApplyStore(state_.store.StoreBytes(), state_.table));
    TellWhatTheFilesLost(effects);
    effects.groupsChanged = true;
    effects.settings = Settings();
    // Connect and delete stay off until a row takes the focus.
    effects.connectEnabled = false;
    effects.deleteEnabled = false;
    Refill(effects);
    return effects;
}

void Console::TellWhatTheFilesLost(Effects& effects) {
    const LoadOutcome& store = state_.store.Loaded();
    // A damaged store loaded only its complete records; the message names the backup the first
    // save makes.
    if (store.problem == LoadOutcome::Problem::Damaged) {
        effects.messages.push_back(
            Stop("服务器列表“" + store.path + "”已损坏，没有完整读出：" + store.reason +
                     "。\n完整的服务器已经载入，不完整的没有载入。第一次保存前，原文件会备份为“" +
                     store.backupPath + "”。",
                 "服务器列表"));
    } else if (store.problem == LoadOutcome::Problem::Unreadable) {
        effects.messages.push_back(
            Stop("无法读取服务器列表“" + store.path + "”：" + store.reason +
                     "。\n列表暂时为空；为免丢失其中的服务器，本次运行不会覆盖这个文件。",
                 "服务器列表"));
        // Marking the plain store failure as reported keeps ReportSaveFailure silent for it, since
        // the insert there fails for a kind and flag already present.
        reportedSaveFailures_.insert({SaveKind::Store, false});  // every save says the same
    }
    // A group file read only in part also makes SaveGroups skip every save of this run.
    if (!groupFile_.Found().whole()) {
        effects.messages.push_back(Stop("分组文件“" + groupFile_.Path() + "”没有完整读出：" +
                                            groupFile_.Found().reason +
                                            "。\n为免丢失读不出的内容，本次运行不会改写它。",
                                        "分组"));
    }
}

Effects Console::WindowShown() {
    Effects effects;
    // Only the first call starts the monitor; later ones return empty Effects.
    if (shown_) {
        return effects;
    }
    shown_ = true;
    monitorPeriodMs_ = OnlineMonitor::kPeriodMs;
    effects.monitorPeriodMs = monitorPeriodMs_;
    monitor_.StartPass(state_.table, list_);
    return effects;
}

Effects Console::Close() {
    // The monitor stops before the last saves, and Drain runs after Flush so that save failures
    // posted by then are reported in the Effects returned.
    monitor_.Stop();
    Effects effects = SaveStore();
    effects.Merge(SaveGroups());
    writer_.Flush();
    effects.Merge(Drain());
    return effects;
}

std::string Console::ReadmePath() const {
    // The README beside the program is used when it exists or when the folder has no parent.
    // Otherwise the installed copy is tried: for a program folder /usr/bin, /usr joined with
    // share, doc, vardex and README.md. If neither exists, the path beside the program is returned
    // and OpenReadme reports it missing.
    const std::string beside = JoinPath(programFolder_, "README.md");
    const size_t parent = programFolder_.find_last_of("/\\");
    if (!IsMissingFile(beside) || parent == std::string::npos) {
        return beside;
    }
    const std::string installed = JoinPath(
        JoinPath(JoinPath(JoinPath(programFolder_.substr(0, parent), "share"), "doc"), "vardex"),
        "README.md");
    return IsMissingFile(installed) ? beside : installed;
}

// --- what other threads finished

Effects Console::Drain() {
    Effects effects;
    // Take hands over every queued event at once and lets the next Post wake the window again;
    // events are handled in the order they were posted.
    for (BackgroundEvent& event : events_->Take()) {
        if (const auto* probe = std::get_if<ProbeResult>(&event)) {
            effects.rowsChanged |= monitor_.Apply(*probe, state_.table);
        } else if (const auto* done = std::get_if<ProbesDone>(&event)) {
            monitor_.Finished(*done);
        } else if (const auto* failure = std::get_if<SaveFailure>(&event)) {
            effects.Merge(ReportSaveFailure(*failure));
        } else if (const auto* launch = std::get_if<LaunchDone>(&event)) {
            // The connect button comes back whether the client started or not; a client that never
            // started also drops its conversation.
            if (launch->fromConnect) {
                effects.connectEnabled = true;
            }
            if (!launch->result.started) {
                conversations_.erase(launch->tag);
                effects.messages.push_back(Stop(ClientMessage(launch->result), "连接失败"));
            }
        } else if (const auto* client = std::get_if<ClientEvent>(&event)) {
            effects.Merge(ClientDid(*client));
        }
    }
    return effects;
}

Effects Console::MonitorTick() {
    // Each timer tick starts another probe pass; the period itself travels in
    // Effects.monitorPeriodMs.
    monitor_.StartPass(state_.table, list_);
    return Effects();
}

// --- saving

Effects Console::SaveStore() {
    Effects effects;
    // storeSaved tells that a save was submitted; a failure comes later, as a SaveFailure through
    // Drain.
    effects.storeSaved = true;
    // The text is made here, from the table as it is now; the writer enciphers and writes it.
    std::string plaintext = BuildStorePlaintext(state_.table, settings_, state_.startupPassword);
    // The job runs on the writer and returns nothing on success; a failure becomes a SaveFailure,
    // marked backup when the problem was the backup, which the writer's callback posts to the
    // queue.
    writer_.Submit(
        SaveKind::Store, [this, plaintext = std::move(plaintext)]() -> std::optional<SaveFailure> {
            const SaveOutcome outcome = state_.store.Save(plaintext);
            if (outcome.ok()) {
                return std::nullopt;
            }
            return SaveFailure{SaveKind::Store, outcome.problem == SaveOutcome::Problem::Backup,
                               outcome.path, outcome.reason};
        });
    return effects;
}

Effects Console::SaveGroups() {
    Effects effects;
    if (!groupFile_.Found().whole()) {
        return effects;  // told at start: this run leaves the file as it found it
    }
    effects.groupsSaved = true;
    // The catalogue is copied into the job when it is submitted, so later edits do not change what
    // this save writes.
    writer_.Submit(
        SaveKind::Groups, [this, catalogue = catalogue_]() -> std::optional<SaveFailure> {
            const WriteResult result = groupFile_.SaveGroupCatalogue(catalogue);
            if (result.ok) {
                return std::nullopt;
            }
            return SaveFailure{SaveKind::Groups, false, groupFile_.Path(), result.reason};
        });
    return effects;
}

Effects Console::ReportSaveFailure(const SaveFailure& failure) {
    // Each kind and backup pair is reported once per run: a store failure, a store backup failure
    // and a groups failure give one message each, and repeats give none.
    if (!reportedSaveFailures_.insert({failure.kind, failure.backup}).second) {
        return Effects();  // told once; the next saves keep trying
    }
    // A backup failure gets its own text before the kind is looked at.
    const std::string what = failure.backup ? "无法备份服务器列表，原文件未被覆盖："
                             : failure.kind == SaveKind::Store ? "无法保存服务器列表："
                                                               : "无法保存分组：";
    return WithMessage(Stop(what + failure.path + "\n" + failure.reason, "保存失败"));
}

// --- the list

void Console::Refill(Effects& effects) {
    // Refilling shows the current group again, replacing any search or show-all fill.
    list_.FillGroup(CurrentGroupText(catalogue_));
    RowsReplaced(effects);
}

void Console::RowsReplaced(Effects& effects) {
    effects.rowsReset = true;
    if (!shown_) {
        return;  // the first pass comes once the window is on the screen
    }
    // A server that comes into view without an answer yet is probed now, not at the next pass.
    std::vector<int> shown(static_cast<size_t>(list_.Count()));
    // The record index of each row, in row order, is what the monitor probes.
    for (int row = 0; row < list_.Count(); ++row) {
        shown[static_cast<size_t>(row)] = list_.RecordIndexAt(row);
    }
    monitor_.ProbeRecords(state_.table, shown, true);
}

Effects Console::PickGroup(int item) {
    Effects effects;
    // An item outside the catalogue leaves everything unchanged.
    if (item < 0 || item >= static_cast<int>(catalogue_.items.size())) {
        return effects;
    }
    catalogue_.selection = item;
    catalogue_.text = CurrentGroupText(catalogue_);
    // The group name box is set only for a real group, not for the all-groups item.
    if (catalogue_.text != kAllGroups) {
        effects.groupName = GbkToShown(catalogue_.text);
    }
    Refill(effects);
    return effects;
}

Effects Console::Search(std::string_view text) {
    Effects effects;
    // Search text that cannot become GBK is searched as an empty string.
    list_.FillSearch(ShownToGbk(text).value_or(std::string()));
    RowsReplaced(effects);
    return effects;
}

Effects Console::ShowAll() {
    Effects effects;
    list_.FillAll();
    RowsReplaced(effects);
    return effects;
}

Effects Console::SelectionChanged(std::vector<int> rows) {
    // The list keeps the rows; CopyAddresses, Move and EditorClosed read them later.
    list_.Select(std::move(rows));
    return Effects();
}

Effects Console::FocusedRowChanged() {
    Effects effects;
    // Focusing a row enables connect and delete and copies the record's address and port into the
    // temporary login boxes.
    effects.deleteEnabled = true;
    effects.connectEnabled = true;
    state_.table.Visit(list_.SelectedRecordIndex(), [&effects](const ServerRecord& r) {
        effects.temporaryAddress = GbkToShown(r.address);
        effects.temporaryPort = GbkToShown(r.port);
    });
    return effects;
}

Effects Console::NoSelection() const {
    return WithMessage(Stop("请选择服务器列表！", "操作错误"));
}

// --- the servers

Effects Console::AddServer() {
    // Index 0 marks an add, since records are numbered from 1: ConfirmEditor appends, and
    // EditorClosed selects nothing.
    editIndex_ = 0;
    EditorForm form;
    form.title = "添加服务器列表";
    form.confirmCaption = "添 加 列 表(ADDLIST)";
    form.address = "127.0.0.1";
    form.port = "3389";
    form.account = "Administrator";
    form.groups = GroupNames();
    // No groups gives -1, no group picked.
    form.group = form.groups.empty() ? -1 : 0;
    Effects effects;
    effects.openEditor = std::move(form);
    return effects;
}

Effects Console::ModifyServer() {
    const int v = list_.SelectedRecordIndex();
    // At gives nothing for an index without a record, which is also how no selection shows.
    const std::optional<ServerRecord> record = state_.table.At(v);
    if (!record) {
        return NoSelection();
    }
    editIndex_ = v;
    EditorForm form;
    form.modify = true;
    form.title = "修改服务器列表";
    form.confirmCaption = "修 改 列 表(EDIT LIST)";
    form.address = GbkToShown(record->address);
    form.port = GbkToShown(record->port);
    form.account = GbkToShown(record->account);
    form.password = GbkToShown(record->password);
    form.remark = GbkToShown(record->remark);
    form.groups = GroupNames();
    form.group = form.groups.empty() ? -1 : 0;
    for (size_t j = 0; j < catalogue_.items.size(); ++j) {
        if (catalogue_.items[j].name == record->group) {
            form.group = static_cast<int>(j);  // the last equal item wins
        }
    }
    // Opening the editor to modify writes the store, as it always has.
    Effects effects = SaveStore();
    effects.openEditor = std::move(form);
    return effects;
}

Effects Console::ConfirmEditor(const EditorFields& fields) {
    struct Field {
        const char* label;
        std::string_view shown;
        std::string gbk;
    };
    // Each label names its field in the refusals; the order fixes the indexes used below, from the
    // address first to the group last.
    Field all[] = {{"IP/域名", fields.address, {}},  {"端口", fields.port, {}},
                   {"登陆账号", fields.account, {}}, {"登陆密码", fields.password, {}},
                   {"备注", fields.remark, {}},      {"分组", fields.group, {}}};
    for (Field& f : all) {
        std::string refusal;
        // Each field is converted and then checked for text the store cannot hold; the first field
        // that fails ends the confirm with its message, and nothing is changed.
        const std::optional<std::string> gbk = Stored(f.shown, refusal);
        if (gbk) {
            if (const std::string_view bad = UnstorableTextIn(*gbk); !bad.empty()) {
                refusal = UnstorableRefusal(f.label, bad) + "，服务器列表无法保存它。";
            }
        }
        // Stored always fills refusal when it returns nothing, so past this test gbk holds a
        // value.
        if (!refusal.empty()) {
            return WithMessage(Stop(refusal, "输入出错"));
        }
        f.gbk = *gbk;
    }
    if (const auto refusal = AddressOrPortRefusal(all[0].gbk, all[1].gbk)) {
        return WithMessage(Stop(*refusal, "输入出错"));
    }
    // An add does not update editIndex_, so EditorClosed afterwards selects nothing.
    int index = editIndex_;
    if (index <= 0) {
        ServerRecord record;
        record.address = all[0].gbk;
        record.port = all[1].gbk;
        record.account = all[2].gbk;
        record.password = all[3].gbk;
        record.remark = all[4].gbk;
        record.group = all[5].gbk;
        index = state_.table.Append(std::move(record));
    } else {
        state_.table.ReplaceAt(index, all[0].gbk, all[1].gbk, all[2].gbk, all[3].gbk, all[4].gbk,
                               all[5].gbk);
    }
    if (shown_) {
        // A new or changed server is probed at once, but only once the window is shown and the
        // monitor runs.
        monitor_.ProbeRecords(state_.table, {index}, false);
    }
    Effects effects;
    Refill(effects);
    effects.Merge(SaveStore());
    effects.closeEditor = true;
    return effects;
}

Effects Console::EditorClosed() {
    Effects effects;
    if (editIndex_ <= 0) {
        return effects;
    }
    // The row that shows the record, wherever the current fill put it.
    const int row = list_.RowOf(editIndex_);
    // A row of -1 means the current fill does not show the record, and then nothing is selected or
    // scrolled; otherwise the row joins the selection the list already has.
    if (row >= 0) {
        std::vector<int> selection = list_.Selection();
        selection.push_back(row);
        list_.Select(std::move(selection));
        effects.selection = list_.Selection();
        effects.scrollTo = row;
    }
    return effects;
}

Effects Console::DeleteServer() {
    // Only the question is asked here; Answer with OK runs DeleteSelectedServer.
    if (list_.SelectedRecordIndex() <= 0) {
        return NoSelection();
    }
    return WithMessage(Message{"确认删除该项？", "删除项目", MessageButtons::OkCancel,
                               MessageIcon::None, FollowUp::DeleteServer});
}

Effects Console::DeleteSelectedServer() {
    const int v = list_.SelectedRecordIndex();
    // The range is checked again because the answer comes after the question, and an index of 0
    // means nothing is selected.
    if (v >= 1 && v <= state_.table.Count()) {
        state_.table.RemoveAt(v);
    }
    Effects effects;
    Refill(effects);
    effects.Merge(SaveStore());
    // From the first delete on, the monitor probes every three seconds.
    monitorPeriodMs_ = OnlineMonitor::kPeriodAfterDeleteMs;
    effects.monitorPeriodMs = monitorPeriodMs_;
    return effects;
}

Effects Console::Answer(const Message& question, MessageAnswer answer) {
    // Certificate answers are handled before the OK/Yes test, since trusting and refusing are both
    // answers to pass on. An answer for a conversation that has already ended finds nothing and is
    // dropped.
    if (question.followUp == FollowUp::AnswerCertificate) {
        const auto conversation = conversations_.find(question.about);
        if (conversation != conversations_.end()) {
            const CertificateAnswer given =
                answer == MessageAnswer::TrustAlways ? CertificateAnswer::AcceptPermanently
                : answer == MessageAnswer::TrustOnce ? CertificateAnswer::AcceptOnce
                                                     : CertificateAnswer::Refuse;
            // A client that has gone meanwhile asks no more.
            services_.clientStarter->WriteToClient(question.about,
                                                   conversation->second.Answer(given));
        }
        return Effects();
    }
    // Every other question acts only on OK or Yes.
    const bool yes = answer == MessageAnswer::Ok || answer == MessageAnswer::Yes;
    if (!yes) {
        return Effects();
    }
    switch (question.followUp) {
        case FollowUp::DeleteServer:
            return DeleteSelectedServer();
        case FollowUp::ClearStartupPassword: {
            // Clearing the password is saved at once, like setting it.
            state_.startupPassword.clear();
            Effects effects = SaveStore();
            effects.closeStartupPasswordWindow = true;
            return effects;
        }
        case FollowUp::AnswerCertificate:
        case FollowUp::None:
            break;
    }
    return Effects();
}

Effects Console::ClientDid(const ClientEvent& event) {
    // Only FreeRDP launches get a conversation, so events from other clients, and from a client
    // whose conversation has ended, are ignored.
    const auto conversation = conversations_.find(event.tag);
    if (conversation == conversations_.end()) {
        return Effects();
    }
    Effects effects;
    if (event.kind == ClientEvent::Kind::Ended) {
        // An ended client gives its last message, if any, from its exit code, and its conversation
        // is dropped.
        const std::string told = conversation->second.EndMessage(event.exitCode, event.server);
        conversations_.erase(conversation);
        if (!told.empty()) {
            effects.messages.push_back(Stop(told, "连接失败"));
        }
        return effects;
    }
    // Any other event feeds the client's output to the conversation, which may give a reply, a
    // certificate question, or both.
    ClientConversation::Step step = conversation->second.Read(event.stream, event.bytes);
    if (!step.write.empty()) {
        services_.clientStarter->WriteToClient(event.tag, step.write);
        // The reply is zeroed once written, as it can carry the password the conversation keeps.
        std::fill(step.write.begin(), step.write.end(), '\0');
    }
    if (step.ask) {
        // The tag travels as the message's about, so Answer can find this conversation again.
        effects.messages.push_back(Message{CertificateQuestionText(*step.ask), "证书",
                                           MessageButtons::TrustCertificate, MessageIcon::Warning,
                                           FollowUp::AnswerCertificate, event.tag});
    }
    return effects;
}

Effects Console::MoveUp() {
    return Move(MoveDirection::Up);
}

Effects Console::MoveDown() {
    return Move(MoveDirection::Down);
}

Effects Console::Move(MoveDirection direction) {
    const ServerList::Moved moved = list_.Move(direction, state_.table);
    // At the top or bottom only a notice is shown and nothing is saved.
    if (moved.atTheEnd) {
        return WithMessage(Information("已经到头了"));
    }
    Effects effects = SaveStore();
    // Rows are changed, not reset: the moved selection and scroll position are sent back with
    // them.
    effects.rowsChanged = true;
    effects.selection = list_.Selection();
    if (moved.scrollTo >= 0) {
        effects.scrollTo = moved.scrollTo;
    }
    return effects;
}

// --- the groups

std::vector<std::string> Console::GroupNames() const {
    // The shown names keep the catalogue's order, so an index into them, as the editor's group
    // uses, is also an index into catalogue_.items.
    std::vector<std::string> names;
    names.reserve(catalogue_.items.size());
    for (const ComboItem& item : catalogue_.items) {
        names.push_back(GbkToShown(item.name));
    }
    return names;
}

Effects Console::RunGroupCommand(const GroupCommandResult& result) {
    // The three refusals become notices and change nothing; any other outcome updates the group
    // box, and refills and saves only as the command asks.
    switch (result.outcome) {
        case GroupOutcome::Duplicate:
            return WithMessage(Information(GbkToShown(kDuplicateGroupMessage)));
        case GroupOutcome::Unsavable:
            return WithMessage(
                Information(GbkToShown(UnsavableGroupNameMessage(result.unsavableText))));
        case GroupOutcome::TooManyGroups:
            return WithMessage(Information(GbkToShown(kTooManyGroupsMessage)));
        default:
            break;
    }
    Effects effects;
    effects.groupsChanged = true;
    if (result.refillServerList) {
        Refill(effects);
    }
    if (result.saveGroupFile) {
        effects.Merge(SaveGroups());
    }
    return effects;
}

Effects Console::AddGroup(std::string_view name) {
    std::string refusal;
    const std::optional<std::string> gbk = Stored(name, refusal);
    // A name that cannot become GBK is refused before the catalogue is touched.
    if (!gbk) {
        return WithMessage(Stop(refusal, "输入出错"));
    }
    return RunGroupCommand(vardex::AddGroup(catalogue_, *gbk));
}

Effects Console::RenameGroup(std::string_view name) {
    std::string refusal;
    const std::optional<std::string> gbk = Stored(name, refusal);
    if (!gbk) {
        return WithMessage(Stop(refusal, "输入出错"));
    }
    return RunGroupCommand(vardex::RenameGroup(catalogue_, *gbk, state_.table));
}

Effects Console::DeleteGroup() {
    return RunGroupCommand(vardex::DeleteGroup(catalogue_));
}

// --- the connection settings and the launches

SettingsView Console::Settings() const {
    SettingsView view;
    view.admin = settings_.admin;
    view.resolution = settings_.resolutionChoice;
    view.customWidth = GbkToShown(settings_.customWidth);
    view.customHeight = GbkToShown(settings_.customHeight);
    return view;
}

Effects Console::SetResolution(int choice) {
    // Choices 1 to 4 are 800x600, 1024x768, full screen and custom size, as Launch reads them;
    // anything else, such as 7 or -1, becomes 0, no size chosen.
    settings_.resolutionChoice = choice >= 0 && choice <= 4 ? choice : 0;
    return Effects();
}

Effects Console::SetAdmin(bool on) {
    settings_.admin = on;
    return Effects();
}

Effects Console::SetCustomWidth(std::string_view text) {
    // A refused text leaves the setting as it was and sends the current settings back, so the box
    // shows the old value again.
    if (auto refusal = RefuseTypedText(TypedTextRule::StoredSetting, text)) {
        Effects effects = WithMessage(std::move(*refusal));
        effects.settings = Settings();
        return effects;
    }
    settings_.customWidth = ShownToGbk(text).value_or(std::string());
    return Effects();
}

Effects Console::SetCustomHeight(std::string_view text) {
    if (auto refusal = RefuseTypedText(TypedTextRule::StoredSetting, text)) {
        Effects effects = WithMessage(std::move(*refusal));
        effects.settings = Settings();
        return effects;
    }
    settings_.customHeight = ShownToGbk(text).value_or(std::string());
    return Effects();
}

Effects Console::SetRedirectDisks(bool on) {
    // Kept on the Console and not in settings_, so store writes leave it out; each launch reads
    // it.
    redirectDisks_ = on;
    return Effects();
}

Effects Console::Connect() {
    const std::optional<ServerRecord> record = state_.table.At(list_.SelectedRecordIndex());
    if (!record) {
        return NoSelection();
    }
    // Connect passes true, so the button is off until its LaunchDone comes back.
    return Launch(FieldsForServer(*record, redirectDisks_), ConnectionFileName(*record), true);
}

Effects Console::TemporaryLogin(const TemporaryLoginFields& fields) {
    std::string refusal;
    ConnectionFields connection;
    // All four are converted before the refusal is looked at; since Stored keeps the first
    // refusal, the message names the first field that failed. With no refusal, each of them holds
    // a value.
    const auto address = Stored(fields.address, refusal);
    const auto port = Stored(fields.port, refusal);
    const auto account = Stored(fields.account, refusal);
    const auto password = Stored(fields.password, refusal);
    if (!refusal.empty()) {
        return WithMessage(Stop(refusal, "输入出错"));
    }
    if (const auto bad = AddressOrPortRefusal(*address, *port)) {
        return WithMessage(Stop(*bad, "操作错误"));
    }
    connection.address = *address;
    connection.port = *port;
    connection.account = *account;
    connection.password = *password;  // always present, also when empty
    connection.redirectDisks = redirectDisks_;
    return Launch(connection, ConnectionFileName(connection.address), false);
}

Effects Console::Launch(const ConnectionFields& fields, const std::optional<std::string>& name,
                        bool fromConnect) {
    // Without a starter, data protection or registry, a launch does nothing.
    if (!services_.clientStarter || !services_.protection || !services_.registry) {
        return Effects();
    }
    const auto refuse = [](std::string text) { return WithMessage(Stop(text, "连接失败")); };
    const std::optional<std::string> folder = services_.connectionFolder();
    if (!folder) {
        return refuse("没有可用的私有临时文件夹，无法写入连接文件。");
    }
    if (!name) {
        return refuse("服务器的备注和地址都不能用作连接文件名。");
    }
    const ConnectionText text = BuildConnectionText(fields, *services_.protection);
    if (!text.ok()) {
        // A line break would add lines of its own to the connection file.
        static const char* const kNames[] = {"地址", "端口", "账号", "密码"};
        // text.refused indexes kNames: address, port, account, password, in that order.
        return refuse(std::string(kNames[static_cast<int>(*text.refused)]) + "中不能包含换行符。");
    }
    const std::string path = ConnectionFilePath(*folder, *name);
    // A client started anyway would read a part of the file, or an older one of the same name.
    if (!WriteConnectionFile(path, text.text)) {
        return refuse("无法写入连接文件“" + GbkToShown(path) + "”。");
    }
    EnsureLocalDevicesValue(*services_.registry, fields.address);
    LaunchOptions options;
    // Choice 0 sets none of the four sizes; the custom width and height are passed whatever the
    // choice.
    options.size800x600 = settings_.resolutionChoice == 1;
    options.size1024x768 = settings_.resolutionChoice == 2;
    options.fullScreen = settings_.resolutionChoice == 3;
    options.customSize = settings_.resolutionChoice == 4;
    options.customWidth = settings_.customWidth;
    options.customHeight = settings_.customHeight;
    options.forcedLogin = settings_.admin;
    std::optional<ClientProgram> plan = PlanLaunch(services_.clientKind, path, fields, options);
    if (!plan) {
        return refuse("服务器的地址或端口无法使用：" + GbkToShown(fields.address) + ":" +
                      GbkToShown(fields.port));
    }
    // The client's password stays with its conversation, for when it asks.
    plan->tag = nextClientTag_++;
    if (services_.clientKind == ClientKind::FreeRdp) {
        // Only a FreeRDP client's conversation gets the password; for either kind the plan goes on
        // without it, into Effects and to the starter.
        conversations_.emplace(plan->tag, ClientConversation(std::exchange(plan->password, {})));
    }
    plan->password.reset();
    Effects effects;
    effects.launched = *plan;
    if (fromConnect) {
        effects.connectEnabled = false;  // until the client has started
    }
    // The start runs off the window's thread; its result comes back as LaunchDone, or is dropped
    // when the queue is gone.
    services_.runInBackground([starter = services_.clientStarter, plan = std::move(*plan),
                               events = std::weak_ptr<BackgroundEvents>(events_), fromConnect] {
        LaunchDone done{starter->Start(plan), plan.tag, fromConnect};
        if (const auto live = events.lock()) {
            live->Post(std::move(done));
        }
    });
    return effects;
}

// --- the context menu and the link

Effects Console::CopyAddresses() {
    std::string addresses;
    // The selected rows' addresses, one per line in selection order; with nothing selected the
    // text stays empty and the user is asked to select.
    for (const int row : list_.Selection()) {
        state_.table.Visit(list_.RecordIndexAt(row), [&addresses](const ServerRecord& r) {
            addresses += (addresses.empty() ? "" : "\n") + GbkToShown(r.address);
        });
    }
    if (addresses.empty()) {
        return NoSelection();
    }
    Effects effects;
    effects.clipboard = std::move(addresses);
    return effects;
}

Effects Console::OpenReadme() {
    // A README that does not exist is reported here; one that no program can open comes back
    // through DocumentNotOpened.
    const std::string path = ReadmePath();
    if (IsMissingFile(path)) {
        return WithMessage(Stop("找不到使用说明：" + path, "使用说明"));
    }
    Effects effects;
    effects.openDocument = path;
    return effects;
}

Effects Console::DocumentNotOpened(std::string_view path) {
    return WithMessage(
        Stop("无法打开使用说明：这台计算机上没有能打开它的程序。\n它在：" + std::string(path),
             "使用说明"));
}

// --- the startup password

Effects Console::OpenStartupPasswordWindow() {
    Effects effects;
    effects.openStartupPasswordWindow = true;
    return effects;
}

Effects Console::SetStartupPassword(std::string_view first, std::string_view second) {
    const std::optional<std::string> a = ShownToGbk(first);
    const std::optional<std::string> b = ShownToGbk(second);
    // Both entries must convert and match; an unconvertible one is refused the same way as a
    // mismatch.
    if (!a || !b || *a != *b) {
        return WithMessage(Stop("两次密码必须相同", "输入出错"));
    }
    // Two empty entries ask first; Answer with Yes clears the password and saves.
    if (a->empty()) {
        return WithMessage(Message{"您确定要清空密码吗？", "提示", MessageButtons::YesNo,
                                   MessageIcon::Information, FollowUp::ClearStartupPassword});
    }
    if (const std::string_view bad = UnstorablePasswordTextIn(*a); !bad.empty()) {
        // The store keeps the password between "<" and ">" and could not give this one back.
        return WithMessage(Stop(UnstorableRefusal("启动密码", bad) + "。", "输入出错"));
    }
    state_.startupPassword = *a;
    // Saved at once: a crash before the next save would lose it.
    Effects effects = SaveStore();
    effects.closeStartupPasswordWindow = true;
    return effects;
}

// --- effects

void Effects::Merge(Effects later) {
    // Messages are appended in order. Flags are or-ed, so a flag set on either side stays set; for
    // the other fields, a value the later Effects sets replaces this one, and one it leaves unset
    // keeps this one.
    for (Message& message : later.messages) {
        messages.push_back(std::move(message));
    }
    rowsReset |= later.rowsReset;
    rowsChanged |= later.rowsChanged;
    const auto take = [](auto& mine, auto& theirs) {
        if (theirs) {
            mine = std::move(theirs);
        }
    };
    take(selection, later.selection);
    take(scrollTo, later.scrollTo);
    take(connectEnabled, later.connectEnabled);
    take(deleteEnabled, later.deleteEnabled);
    take(temporaryAddress, later.temporaryAddress);
    take(temporaryPort, later.temporaryPort);
    groupsChanged |= later.groupsChanged;
    take(groupName, later.groupName);
    take(settings, later.settings);
    take(monitorPeriodMs, later.monitorPeriodMs);
    take(clipboard, later.clipboard);
    take(openDocument, later.openDocument);
    take(openEditor, later.openEditor);
    closeEditor |= later.closeEditor;
    openStartupPasswordWindow |= later.openStartupPasswordWindow;
    closeStartupPasswordWindow |= later.closeStartupPasswordWindow;
    clearPasswordInput |= later.clearPasswordInput;
    passwordAccepted |= later.passwordAccepted;
    endProgram |= later.endProgram;
    storeSaved |= later.storeSaved;
    groupsSaved |= later.groupsSaved;
    take(launched, later.launched);
}

}  // namespace vardex
