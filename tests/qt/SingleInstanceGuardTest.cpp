// The instance name and the guard's decision.
#include <QtTest/QtTest>
#include <set>

#include "FakeMessageBoxes.h"
#include "console/GbkQt.h"
#include "platform/InstanceMarker.h"
#include "platform/Md5.h"
#include "startup/SingleInstanceGuard.h"

using namespace vardex;

namespace {

// Reports a name as running only while it is in held, and records every MarkRunning call in marked
// and always succeeds. A test copies marked into held to stand for a first copy that is still
// running.
class FakeMarker : public InstanceMarker {
public:
    bool IsRunning(std::string_view name) override { return held.count(std::string(name)) > 0; }
    bool MarkRunning(std::string_view name) override {
        marked.insert(std::string(name));
        return true;
    }
    std::set<std::string> held;
    std::set<std::string> marked;
};

// Takes the result of ToGbk without checking it, so every text used with this helper must convert
// to GBK.
QByteArray Gbk(const QString& text) {
    return QByteArray::fromStdString(ToGbk(text).value());
}

}  // namespace

class SingleInstanceGuardTest : public QObject {
    Q_OBJECT

private slots:
    // The name is the last folder with its characters reversed, so "RdpMan" gives "naMpdR". GBK
    // folders are reversed by character, not by byte: "工具" gives "具工". A bare drive or an empty
    // directory gives an empty name.
    void theNameIsTheLastFolderBackwards_data() {
        QTest::addColumn<QString>("runDirectory");
        QTest::addColumn<QString>("name");
        QTest::newRow("windows path") << "C:\\Tools\\RdpMan"
                                      << "naMpdR";
        QTest::newRow("gbk folder") << "D:\\软件\\工具"
                                    << "具工";
        QTest::newRow("drive root") << "C:"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void theNameIsTheLastFolderBackwards() {
        QFETCH(QString, runDirectory);
        QFETCH(QString, name);
        // The directory goes in as GBK bytes, as the program holds it, and the result is compared
        // byte for byte.
        QCOMPARE(QByteArray::fromStdString(InstanceEventName(Gbk(runDirectory).toStdString())),
                 Gbk(name));
    }

    void linuxPathsAreReadTheSameWay() {
        QCOMPARE(QByteArray::fromStdString(InstanceName(u8"/opt/软件/工具")), Gbk("具工"));
        QCOMPARE(InstanceName("/home/a/RdpMan"), std::string("naMpdR"));
        // Folder names that are no UTF-8 (GBK ones from Windows) still name the copy.
        QCOMPARE(QByteArray::fromStdString(InstanceName("/opt/" + Gbk("工具").toStdString())),
                 Gbk("具工"));
        // The root gives no folder name: the MD5 of the seed stands in.
        const std::string seedName = Md5Hex(kInstanceSeed);
        // An MD5 digest in hex is 32 characters long.
        QCOMPARE(seedName.size(), size_t(32));
        QCOMPARE(InstanceName(""), seedName);
        QCOMPARE(kInstanceSeed.size(), size_t(26));
    }

    // A second run from a different parent folder with the same last folder name is refused.
    void aSecondCopyIsToldAndRefused() {
        FakeMarker marker;
        vardex::testing::FakeMessageBoxes messages;
        QVERIFY(GuardSingleInstance("/x/RdpMan", marker, messages));
        QVERIFY(messages.shown.empty());
        QCOMPARE(marker.marked, std::set<std::string>{"naMpdR"});

        // The first copy's name now counts as held, and the marks are cleared so that a second
        // mark would show.
        marker.held = marker.marked;
        marker.marked.clear();
        QVERIFY(!GuardSingleInstance("/y/RdpMan", marker, messages));  // same last name
        QCOMPARE(messages.shown.size(), size_t(1));
        QCOMPARE(messages.shown[0].text, QStringLiteral("不要重复运行"));
        QCOMPARE(messages.shown[0].title, QStringLiteral("友情提醒:"));
        QVERIFY(messages.shown[0].buttons == MessageButtons::Ok);
        QVERIFY(messages.shown[0].icon == MessageIcon::None);
        // A refused copy marks nothing.
        QVERIFY(marker.marked.empty());
        // "Other" gives "rehtO", which is not held, so this copy may run.
        QVERIFY(GuardSingleInstance("/x/Other", marker, messages));
    }
};

QTEST_MAIN(SingleInstanceGuardTest)
#include "SingleInstanceGuardTest.moc"
