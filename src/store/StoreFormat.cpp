/*
 * Reads, checks and writes the store's plaintext. StoreText cuts the deciphered bytes at the first
 * zero. FindStoreFlaw walks the CR LF lines strictly with KindOfStoreLine, which is built on
 * FieldsOfRecord, while ApplyStore reads every ended line leniently into the table and the
 * settings. BuildStorePlaintext writes lines in the order FindStoreFlaw accepts, with the password
 * line last, and UnstorableTextIn lets callers refuse field text that would not read back as the
 * same fields.
 */
#include "StoreFormat.h"

#include <algorithm>
#include <array>

#include "GbkText.h"
#include "TextMarkers.h"

namespace vardex {

void WindowSettings::Apply(const StoreSettings& stored) {
    // The store can only turn admin on, since a stored admin is only ever true; the other settings
    // replace the window's value whenever the store names them.
    if (stored.admin.value_or(false)) {
        admin = true;
    }
    if (stored.resolutionChoice) {
        resolutionChoice = *stored.resolutionChoice;
    }
    if (stored.customWidth) {
        customWidth = *stored.customWidth;
    }
    if (stored.customHeight) {
        customHeight = *stored.customHeight;
    }
}

std::string_view StoreText(std::string_view storeBytes) {
    std::string_view text = storeBytes.substr(0, storeBytes.find('\0'));
    // Half a character, cut off by the zero or the end of a damaged file, is no text; kept, it
    // would take the "|" or line end written after it on the next save.
    if (EndsInsideCharacter(text)) {
        text.remove_suffix(1);
    }
    return text;
}

std::string StartupPasswordIn(std::string_view storeBytes) {
    return ExtractBetween(StoreText(storeBytes), kPasswordOpen, kPasswordClose);
}

namespace {

constexpr size_t kRecordFields = 6;
using RecordFields = std::array<std::string_view, kRecordFields>;

// A CR or LF byte on its own, not the second byte of a character, that ends no line.
bool HasStrayLineEnd(std::string_view line) {
    return !FirstOfTexts(line, {"\r", "\n"}).empty();
}

// The six fields of a record line; nullopt for a line with any other number of fields, or with
// a stray CR or LF.
std::optional<RecordFields> FieldsOfRecord(std::string_view line) {
    if (HasStrayLineEnd(line)) {
        return std::nullopt;
    }
    RecordFields fields;
    size_t start = 0;
    // This takes five passes, each keeping the text before the next "|": "a|1|u|p|r|g" gives a, 1,
    // u, p, r and g.
    for (size_t i = 0; i + 1 < kRecordFields; ++i) {
        const size_t bar = FindText(line, "|", start);
        if (bar == std::string_view::npos) {
            return std::nullopt;
        }
        fields[i] = line.substr(start, bar - start);
        start = bar + 1;
    }
    fields[kRecordFields - 1] = line.substr(start);
    // The sixth field may hold no "|", so a seventh field makes the whole line no record instead
    // of being folded into the group.
    if (ContainsText(fields[kRecordFields - 1], "|")) {
        return std::nullopt;
    }
    return fields;
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

}  // namespace

StoreLine KindOfStoreLine(std::string_view line) {
    // Tried first: any line with exactly five "|" is a record, whatever its fields hold. After
    // that, any "|" or stray CR or LF makes the line Broken.
    if (FieldsOfRecord(line)) {
        return StoreLine::Record;
    }
    if (ContainsText(line, "|") || HasStrayLineEnd(line)) {
        return StoreLine::Broken;
    }
    if (line == "#admin:1" || StartsWith(line, kWidthMarker) || StartsWith(line, kHeightMarker)) {
        return StoreLine::Setting;
    }
    // Exactly one digit must follow the marker: "#Start:3" is a setting, while "#Start:5" and
    // "#Start:33" are Broken.
    if (StartsWith(line, kStartMarker) && line.size() == kStartMarker.size() + 1 &&
        line.back() >= '1' && line.back() <= '4') {
        return StoreLine::Setting;
    }
    // The first ">" after the marker must be the last byte: "#LoadinPass:<ab>" passes, but
    // "#LoadinPass:<a>b>" and a line with no ">" do not.
    if (StartsWith(line, kPasswordOpen) &&
        FindText(line, kPasswordClose, kPasswordOpen.size()) == line.size() - 1) {
        return StoreLine::Password;
    }
    return StoreLine::Broken;
}

StoreFlaw FindStoreFlaw(std::string_view storeBytes) {
    using Kind = StoreFlaw::Kind;
    const size_t zero = storeBytes.find('\0');
    size_t start = 0;
    size_t line = 1;
    for (; start < storeBytes.size(); ++line) {
        const size_t end = FindText(storeBytes, "\r\n", start);
        // A zero inside this line or before its CR LF is reported as foreign bytes rather than as
        // a cut. So is a zero anywhere after start when no CR LF follows.
        if (zero < end) {
            return {Kind::ForeignBytes, line};
        }
        if (end == std::string_view::npos) {
            return {Kind::Unfinished, line};
        }
        const StoreLine kind = KindOfStoreLine(storeBytes.substr(start, end - start));
        if (kind == StoreLine::Broken) {
            const bool foreign = HasStrayLineEnd(storeBytes.substr(start, end - start));
            return {foreign ? Kind::ForeignBytes : Kind::BrokenLine, line};
        }
        start = end + 2;
        // The password line must be the last one; any byte after its CR LF is a broken next line.
        if (kind == StoreLine::Password) {
            return start == storeBytes.size() ? StoreFlaw{} : StoreFlaw{Kind::BrokenLine, line + 1};
        }
    }
    return start == 0 ? StoreFlaw{} : StoreFlaw{Kind::Unfinished, line};
}

std::string StoreFlawText(const StoreFlaw& flaw) {
    const std::string line = "第 " + std::to_string(flaw.line) + " 行";
    switch (flaw.kind) {
        case StoreFlaw::Kind::ForeignBytes:
            return line + "含有服务器列表不会写入的字节";
        case StoreFlaw::Kind::BrokenLine:
            return line + "不是完整的服务器记录或设置";
        case StoreFlaw::Kind::Unfinished:
            return "文件在第 " + std::to_string(flaw.line) + " 行中断，缺少结尾的启动密码行";
        case StoreFlaw::Kind::Whole:
            break;
    }
    return std::string();
}

StoreSettings ApplyStore(std::string_view storeBytes, ServerTable& table) {
    StoreSettings settings;
    const std::string_view text = StoreText(storeBytes);
    // No more records than line feeds; each record holds five "|", so a damaged text of line
    // feeds alone asks for no memory.
    const auto lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    const auto bars = static_cast<size_t>(std::count(text.begin(), text.end(), '|'));
    // Ten records give 10 line feeds and 50 bars, so 10 are reserved; a thousand bare line feeds
    // give no bars and reserve nothing.
    table.Reserve(std::min(lines, bars / (kRecordFields - 1)));
    // A last line that its CR LF never ended was cut off: its last field, or its setting, may
    // be only the start of what was written.
    for (size_t start = 0, end; (end = FindText(text, "\r\n", start)) != std::string_view::npos;
         start = end + 2) {
        const std::string_view line = text.substr(start, end - start);
        if (const std::optional<RecordFields> fields = FieldsOfRecord(line)) {
            ServerRecord record;
            std::string* targets[] = {&record.address,  &record.port,   &record.account,
                                      &record.password, &record.remark, &record.group};
            for (size_t i = 0; i < kRecordFields; ++i) {
                targets[i]->assign((*fields)[i]);
            }
            table.Append(std::move(record));
        }
        if (line.find('#') == std::string_view::npos) {
            continue;  // every marker starts with "#"
        }
        // The line holds "#" here, so back() always has a byte to read.
        const char last = line.back();
        // Markers are looked for anywhere in the line, and their value is the line's last byte:
        // "#Start:3" gives 3 and "#Start:x" gives 0. A later line overrides an earlier one.
        if (ContainsText(line, kAdminMarker)) {
            if (last == '1') {
                settings.admin = true;
            }
        } else if (ContainsText(line, kStartMarker)) {
            settings.resolutionChoice = (last >= '1' && last <= '4') ? last - '0' : 0;
        }
        // These tests are not chained to the ones above, so any line holding the width or height
        // marker sets that value.
        if (ContainsText(line, kWidthMarker)) {
            settings.customWidth = TextAfterMarker(line, kWidthMarker);
        }
        if (ContainsText(line, kHeightMarker)) {
            settings.customHeight = TextAfterMarker(line, kHeightMarker);
        }
    }
    return settings;
}

std::string BuildStorePlaintext(const ServerTable& table, const WindowSettings& settings,
                                std::string_view startupPassword) {
    std::string text;
    text.reserve(static_cast<size_t>(table.Count()) * 64 + 64);
    table.ForEach([&text](int, const ServerRecord& r) {
        for (const std::string* field : {&r.address, &r.port, &r.account, &r.password, &r.remark}) {
            text += *field;
            text += '|';
        }
        text += r.group;
        text += "\r\n";
    });
    if (settings.admin) {
        text += "#admin:1\r\n";
    }
    // At most one Start line is written, and none for 0 or any value outside 1..4.
    for (int choice = 1; choice <= 4; ++choice) {
        if (settings.resolutionChoice == choice) {
            text += kStartMarker;
            text += static_cast<char>('0' + choice);
            text += "\r\n";
        }
    }
    // The width, height and password lines are always written, even when empty. An empty password
    // gives "#LoadinPass:<>", which reads back as no password, and its line stays last as
    // FindStoreFlaw requires.
    text.append(kWidthMarker).append(settings.customWidth).append("\r\n");
    text.append(kHeightMarker).append(settings.customHeight).append("\r\n");
    text.append(kPasswordOpen).append(startupPassword).append(kPasswordClose).append("\r\n");
    return text;
}

std::string_view UnstorableTextIn(std::string_view field) {
    // A zero byte ends the store's text wherever it stands, a second byte included.
    static constexpr std::string_view kZeroByte("\0", 1);
    const size_t zero = field.find('\0');
    // Only the text before a zero is searched, so a "|" or marker ahead of the zero is reported
    // before the zero itself.
    const std::string_view found = FirstOfTexts(
        field.substr(0, zero),
        {"|", "\r", "\n", kAdminMarker, kStartMarker, kWidthMarker, kHeightMarker, kPasswordOpen});
    if (!found.empty()) {
        return found;
    }
    if (zero != std::string_view::npos) {
        return kZeroByte;
    }
    if (EndsInsideCharacter(field)) {
        return field.substr(field.size() - 1);  // it would take the following "|" with it
    }
    return found;
}

std::string_view UnstorablePasswordTextIn(std::string_view password) {
    // The text before the first ">" is checked as a field. When that text is clean and a ">"
    // exists, the ">" is what is reported: "ab>c" gives ">", while "a|b>c" gives "|".
    const size_t close = FindText(password, kPasswordClose);
    const std::string_view before = UnstorableTextIn(password.substr(0, close));
    return before.empty() && close != std::string_view::npos ? kPasswordClose : before;
}

}  // namespace vardex
