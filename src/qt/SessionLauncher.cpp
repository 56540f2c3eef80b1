/*
 * Launch runs its steps in a fixed order: the private folder, the file name, the connection text,
 * the file write, the device value in the registry, the command line and the client start. The
 * first step that fails shows its reason in a stop box with an Ok button and returns false, and no
 * later step runs. ClientFailureRelay carries failures reported on other threads to the receiver's
 * thread through a queued call.
 */
#include "SessionLauncher.h"

#include <utility>

#include "GbkQt.h"
#include "MessageBoxes.h"
#include "launch/LocalDevices.h"
#include "platform/ClientStarter.h"

namespace vardex {
namespace {

QString FieldName(ConnectionField field) {
    switch (field) {
        case ConnectionField::Address:
            return QStringLiteral("地址");
        case ConnectionField::Port:
            return QStringLiteral("端口");
        case ConnectionField::Account:
            return QStringLiteral("账号");
        case ConnectionField::Password:
            break;
    }
    // Password, and any value outside the four cases, reaches this return.
    return QStringLiteral("密码");
}

}  // namespace

SessionLauncher::SessionLauncher(DataProtection& protection, Registry& registry,
                                 ClientStarter& starter, MessageBoxes& messages)
    : protection_(protection), registry_(registry), starter_(starter), messages_(messages) {}

void SessionLauncher::Refuse(const QString& text) {
    messages_.Show(text, QStringLiteral("连接失败"), MessageButtons::Ok, MessageIcon::Stop);
}

bool SessionLauncher::Launch(const LaunchRequest& request) {
    const auto folder = ConnectionFolder();
    if (!folder) {
        Refuse(QStringLiteral("没有可用的私有临时文件夹，无法写入连接文件。"));
        return false;
    }
    const auto name = ConnectionFileName(request.fileName);
    if (!name) {
        Refuse(QStringLiteral("服务器的备注和地址都不能用作连接文件名。"));
        return false;
    }
    const ConnectionText text = BuildConnectionText(request.fields, protection_);
    if (!text.ok()) {
        // A line break would add lines of its own to the connection file.
        Refuse(QStringLiteral("%1中不能包含换行符。").arg(FieldName(*text.refused)));
        return false;
    }
    const std::string path = ConnectionFilePath(*folder, *name);
    // A client started anyway would read a part of the file, or an older one of the same name.
    if (!WriteConnectionFile(path, text.text)) {
        Refuse(QStringLiteral("无法写入连接文件“%1”。").arg(ToQString(path)));
        return false;
    }
    // The registry is touched only once the file is written, so a refused launch leaves it
    // unchanged.
    EnsureLocalDevicesValue(registry_, request.fields.address);
    const std::string commandLine =
        BuildClientCommandLine(path, BuildClientOptions(request.options));
    const ClientStartResult started = starter_.Start(commandLine);
    if (!started.started) {
        const QString client = QString::fromStdString(started.clientName);
        // A missing client gets its own text; any other problem shows the starter's reason.
        Refuse(started.problem == ClientStartProblem::ClientMissing
                   ? QStringLiteral("找不到远程桌面客户端“%1”，请先安装它。").arg(client)
                   : QStringLiteral("无法启动远程桌面客户端“%1”：%2")
                         .arg(client, QString::fromStdString(started.reason)));
        return false;
    }
    return true;
}

ClientFailureRelay::ClientFailureRelay(QObject& receiver,
                                       std::function<void(const ClientFailure&)> show)
    : receiver_(&receiver), show_(std::move(show)) {}

void ClientFailureRelay::Post(const ClientFailure& failure) {
    // Holding the lock across the check and the queued call keeps Detach from clearing receiver_
    // between them. The lambda holds its own copies of show_ and failure, so it never refers back
    // to the relay when it runs.
    std::lock_guard<std::mutex> lock(mutex_);
    if (receiver_) {
        // Queued on receiver: Qt drops the call if receiver is deleted before it runs.
        QMetaObject::invokeMethod(
            receiver_, [show = show_, failure] { show(failure); }, Qt::QueuedConnection);
    }
}

void ClientFailureRelay::Detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Calls queued before Detach still run while receiver lives; only later Posts are dropped.
    receiver_ = nullptr;
}

}  // namespace vardex
