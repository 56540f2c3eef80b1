// Stored texts through a widget and back: every byte comes back, whatever this system can read.
#include <QtTest/QtTest>
#include <random>
#include <string>

#include "console/GbkQt.h"

using namespace vardex;

class GbkQtTest : public QObject {
    Q_OBJECT

private slots:
    void storedBytesComeBackUnchanged() {
        const std::string cases[] = {
            "plain",
            "\xBB\xFA\xB7\xBF",          // 机房
            "\xAA\xA1\xF8\xA1\xA1\x40",  // Windows' private-use pairs
            "\xBB\xFA\xFF\xB7\xBF",      // a stray 0xFF between two characters
            "ab\xB0",                    // a lead byte at the end
            "\x81 x",                    // a lead byte before a byte that is no trail
            "\x80",                      // the euro sign
            std::string("a\0b", 3),
        };
        for (const std::string& stored : cases) {
            const QString shown = ToQString(stored);
            QCOMPARE(QByteArray::fromStdString(ToGbk(shown).value_or("<refused>")),
                     QByteArray::fromStdString(stored));
            QVERIFY(FirstNonGbkCharacter(shown).isEmpty());
        }
        // What reads well shows as its characters, with the unreadable byte apart.
        const QString mixed = ToQString("\xBB\xFA\xFF\xB7\xBF");
        QVERIFY(mixed.startsWith(QStringLiteral("机")));
        QVERIFY(mixed.endsWith(QStringLiteral("房")));
        QVERIFY(!mixed.contains(QChar(0xFFFD)));
    }

    void anyBytesComeBackUnchanged() {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> byte(0, 255);
        for (int round = 0; round < 3000; ++round) {
            std::string stored(static_cast<size_t>(round % 12), '\0');
            for (char& c : stored) {
                c = static_cast<char>(byte(random));
            }
            QCOMPARE(QByteArray::fromStdString(ToGbk(ToQString(stored)).value_or("<refused>")),
                     QByteArray::fromStdString(stored));
        }
    }

    void typedTextWithoutAGbkFormIsStillRefused() {
        const QString emoji = QString::fromUtf8("a\xF0\x9F\x98\x80");
        QVERIFY(!ToGbk(emoji));
        QCOMPARE(FirstNonGbkCharacter(emoji), QString::fromUtf8("\xF0\x9F\x98\x80"));
        QVERIFY(!ToGbk(QStringLiteral("ab") + QChar(0xDBFF)));  // half of a kept byte
    }
};

QTEST_MAIN(GbkQtTest)
#include "GbkQtTest.moc"
