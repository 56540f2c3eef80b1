#include "GbkQt.h"

#include "platform/CodePage.h"

namespace vardex {
namespace {

// A byte of a stored text that is no character this system can read (Windows' private-use
// pairs on Linux, a stray 0xFF) is shown as one of these code points, which no keyboard types
// and no GBK text holds, and stored again as the same byte: an edit elsewhere in the text, or
// no edit at all, loses nothing.
// U+10FF00 + the byte, as UTF-16: one high surrogate for all, the byte in the low one.
constexpr char16_t kKeptByteHigh = 0xDBFF;
constexpr char16_t kKeptByteLowBase = 0xDF00;

bool IsLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool IsTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

void AppendUtf16(QString& out, std::u16string_view units) {
    out.append(QStringView(units.data(), static_cast<qsizetype>(units.size())));
}

void AppendKeptByte(QString& out, unsigned char b) {
    out.append(QChar(kKeptByteHigh));
    out.append(QChar(static_cast<char16_t>(kKeptByteLowBase + b)));
}

QString WithKeptBytes(std::string_view gbk) {
    QString out;
    size_t run = 0;  // start of the characters that read well since the last kept byte
    auto flushRun = [&](size_t end) {
        if (end > run) {
            AppendUtf16(out, GbkToUtf16Lossy(gbk.substr(run, end - run)));
        }
    };
    for (size_t pos = 0; pos < gbk.size();) {
        const auto b = static_cast<unsigned char>(gbk[pos]);
        if (b < 0x80) {
            ++pos;
            continue;
        }
        const bool pair = IsLeadByte(b) && pos + 1 < gbk.size() &&
                          IsTrailByte(static_cast<unsigned char>(gbk[pos + 1]));
        const size_t length = pair ? 2 : 1;
        if (GbkToUtf16(gbk.substr(pos, length))) {
            pos += length;
            continue;
        }
        flushRun(pos);
        for (size_t i = 0; i < length; ++i) {
            AppendKeptByte(out, static_cast<unsigned char>(gbk[pos + i]));
        }
        pos += length;
        run = pos;
    }
    flushRun(gbk.size());
    return out;
}

bool IsKeptByteAt(const char16_t* units, size_t size, size_t i) {
    return units[i] == kKeptByteHigh && i + 1 < size && units[i + 1] >= kKeptByteLowBase &&
           units[i + 1] <= kKeptByteLowBase + 0xFF;
}

}  // namespace

QString ToQString(std::string_view gbk) {
    bool ascii = true;
    for (char c : gbk) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        return QString::fromLatin1(gbk.data(), static_cast<qsizetype>(gbk.size()));
    }
    if (const std::optional<std::u16string> wide = GbkToUtf16(gbk)) {
        return QString(reinterpret_cast<const QChar*>(wide->data()),
                       static_cast<qsizetype>(wide->size()));
    }
    return WithKeptBytes(gbk);
}

std::optional<std::string> ToGbk(const QString& text) {
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const auto size = static_cast<size_t>(text.size());
    if (!text.contains(QChar(kKeptByteHigh))) {
        return Utf16ToGbk(std::u16string_view(units, size));
    }
    std::string out;
    size_t run = 0;
    for (size_t i = 0; i <= size; ++i) {
        const bool kept = i < size && IsKeptByteAt(units, size, i);
        if (!kept && i < size) {
            continue;
        }
        if (i > run) {
            const std::optional<std::string> piece =
                Utf16ToGbk(std::u16string_view(units + run, i - run));
            if (!piece) {
                return std::nullopt;
            }
            out += *piece;
        }
        if (kept) {
            out.push_back(static_cast<char>(units[i + 1] - kKeptByteLowBase));
            ++i;
            run = i + 1;
        }
    }
    return out;
}

QString FirstNonGbkCharacter(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        if (!ToGbk(character)) {
            return character;
        }
        i += length - 1;
    }
    return QString();
}

}  // namespace vardex
