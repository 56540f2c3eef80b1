#include "IniFile.h"

#include <vector>

#include "platform/CodePage.h"
#include "store/GbkText.h"

namespace vardex {
namespace {

constexpr size_t npos = std::string_view::npos;

// A group file is a line or two; a huge one is no group file, and is not read.
constexpr size_t kMaxIniFileBytes = size_t{16} << 20;

// The INI syntax is read on GBK bytes or on UTF-16 units. Its marks are all ASCII; a GBK lead
// byte takes the byte after it into its character, a UTF-16 unit stands on its own.
template <typename Char>
using Text = std::basic_string_view<Char>;

size_t NextChar(std::string_view text, size_t pos) {
    return NextCharStart(text, pos);
}
size_t NextChar(std::u16string_view, size_t pos) {
    return pos + 1;
}

bool EndsInsideChar(std::string_view text) {
    return EndsInsideCharacter(text);
}
bool EndsInsideChar(std::u16string_view text) {
    return !text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF;
}

// Where the ASCII mark first stands as a character of its own, at or after from.
template <typename Char>
size_t FindMark(Text<Char> text, char mark, size_t from = 0) {
    for (size_t pos = from; pos < text.size(); pos = NextChar(text, pos)) {
        if (text[pos] == static_cast<Char>(mark)) {
            return pos;
        }
    }
    return npos;
}

template <typename Char>
std::basic_string<Char> Ascii(std::string_view text) {
    return std::basic_string<Char>(text.begin(), text.end());
}

template <typename Char>
bool IsBlank(Char c) {
    return c == static_cast<Char>(' ') || c == static_cast<Char>('\t');
}

template <typename Char>
bool IsLineEnd(Char c) {
    return c == static_cast<Char>('\r') || c == static_cast<Char>('\n');
}

template <typename Char>
Text<Char> TrimBlanks(Text<Char> text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

template <typename Char>
Char AsciiLower(Char c) {
    return c >= static_cast<Char>('A') && c <= static_cast<Char>('Z')
               ? static_cast<Char>(c - static_cast<Char>('A') + static_cast<Char>('a'))
               : c;
}

// Case folds only single-byte characters: the trail byte of a two-byte character may look like
// an ASCII letter and must match exactly.
template <typename Char>
bool SameName(Text<Char> a, Text<Char> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t pos = 0; pos < a.size(); pos = NextChar(a, pos)) {
        if (NextChar(a, pos) - pos == 2) {
            if (a.compare(pos, 2, b.substr(pos, 2)) != 0) {
                return false;
            }
        } else if (AsciiLower(a[pos]) != AsciiLower(b[pos])) {
            return false;
        }
    }
    return true;
}

struct Line {
    size_t start = 0;
    size_t contentEnd = 0;  // before the line end
    size_t end = 0;         // after the line end; contentEnd at the end of a file without one
};

// Lines end in CR LF, LF or CR alone, as the profile functions read them.
template <typename Char>
std::vector<Line> SplitLines(Text<Char> text) {
    std::vector<Line> lines;
    for (size_t start = 0; start < text.size();) {
        Line line;
        line.start = start;
        size_t end = start;
        while (end < text.size() && !IsLineEnd(text[end])) {
            ++end;
        }
        line.contentEnd = end;
        if (end < text.size()) {
            const bool crLf = text[end] == static_cast<Char>('\r') && end + 1 < text.size() &&
                              text[end + 1] == static_cast<Char>('\n');
            end += crLf ? 2 : 1;
        }
        line.end = end;
        lines.push_back(line);
        start = end;
    }
    return lines;
}

template <typename Char>
Text<Char> Content(Text<Char> text, const Line& line) {
    return text.substr(line.start, line.contentEnd - line.start);
}

// The name of a section header line ("[name]", blanks allowed around); nullopt for other lines.
template <typename Char>
std::optional<Text<Char>> SectionName(Text<Char> content) {
    const Text<Char> trimmed = TrimBlanks(content);
    if (trimmed.empty() || trimmed.front() != static_cast<Char>('[')) {
        return std::nullopt;
    }
    const size_t close = FindMark(trimmed, ']', 1);
    if (close == npos) {
        return std::nullopt;
    }
    return TrimBlanks(trimmed.substr(1, close - 1));
}

// Where the lines of a section, and the key within it, were found.
struct Location {
    std::optional<size_t> header;  // line index of the section's header
    size_t lastFilled = 0;         // line index of the section's last non-blank line
    std::optional<size_t> keyLine;
};

template <typename Char>
Location Find(Text<Char> text, const std::vector<Line>& lines, Text<Char> section, Text<Char> key) {
    Location found;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Text<Char> content = Content(text, lines[i]);
        const auto name = SectionName(content);
        if (found.header) {
            if (name) {
                break;  // the next section begins
            }
            if (!TrimBlanks(content).empty()) {
                found.lastFilled = i;
            }
            const size_t equals = FindMark(content, '=');
            if (!found.keyLine && equals != npos &&
                SameName(TrimBlanks(content.substr(0, equals)), key)) {
                found.keyLine = i;
            }
        } else if (name && SameName(*name, section)) {
            found.header = i;
            found.lastFilled = i;
        }
    }
    return found;
}

template <typename Char>
bool IsQuote(Char c) {
    return c == static_cast<Char>('"') || c == static_cast<Char>('\'');
}

// A read drops a pair of quotes around a value; one that has a pair of its own keeps it inside a
// pair of the other kind.
template <typename Char>
std::basic_string<Char> Quoted(Text<Char> value) {
    if (value.size() < 2 || !IsQuote(value.front()) || value.back() != value.front()) {
        return std::basic_string<Char>(value);
    }
    const Char other = static_cast<Char>(value.front() == static_cast<Char>('"') ? '\'' : '"');
    std::basic_string<Char> quoted(1, other);
    quoted.append(value);
    quoted += other;
    return quoted;
}

// The whole value of key, before any cut to the read limit; nullopt when there is none.
template <typename Char>
std::optional<Text<Char>> WholeValue(Text<Char> text, Text<Char> section, Text<Char> key) {
    const std::vector<Line> lines = SplitLines(text);
    const Location found = Find(text, lines, section, key);
    if (!found.keyLine) {
        return std::nullopt;
    }
    const Text<Char> content = Content(text, lines[*found.keyLine]);
    Text<Char> value = TrimBlanks(content.substr(FindMark(content, '=') + 1));
    // The readers keep values as strings that end at a zero; quotes are looked for after that.
    value = value.substr(0, value.find(static_cast<Char>(0)));
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// What ends the last line of text as CR LF: a lone CR at the end already reads as a line end.
template <typename Char>
std::basic_string<Char> LineEndToAdd(Text<Char> text) {
    if (text.empty() || text.back() == static_cast<Char>('\n')) {
        return {};
    }
    return Ascii<Char>(text.back() == static_cast<Char>('\r') ? "\n" : "\r\n");
}

template <typename Char>
bool HasLineEnd(Text<Char> text) {
    for (const Char c : text) {
        if (IsLineEnd(c)) {
            return true;
        }
    }
    return false;
}

template <typename Char>
bool Writable(Text<Char> section, Text<Char> key, Text<Char> value) {
    if (HasLineEnd(section) || HasLineEnd(key) || HasLineEnd(value)) {
        return false;
    }
    // A read ends a name or a value at a zero.
    constexpr Char kZero = 0;
    if (section.find(kZero) != npos || key.find(kZero) != npos || value.find(kZero) != npos) {
        return false;
    }
    // Half a character at the end of a name would take the "]" or "=" after it.
    if (EndsInsideChar(section) || EndsInsideChar(key)) {
        return false;
    }
    if (TrimBlanks(section) != section || FindMark(section, ']') != npos) {
        return false;
    }
    return !key.empty() && TrimBlanks(key) == key && key.front() != static_cast<Char>('[') &&
           FindMark(key, '=') == npos;
}

template <typename Char>
std::optional<std::basic_string<Char>> WriteValue(Text<Char> fileText, Text<Char> section,
                                                  Text<Char> key, Text<Char> plainValue) {
    if (!Writable(section, key, plainValue)) {
        return std::nullopt;
    }
    const std::basic_string<Char> quotedValue = Quoted(plainValue);
    const Text<Char> value = quotedValue;
    const std::vector<Line> lines = SplitLines(fileText);
    const Location found = Find(fileText, lines, section, key);
    std::basic_string<Char> out(fileText);
    if (found.keyLine) {
        // Only the value's own bytes change; blanks around it stay, unless the new value
        // brings blanks of its own at that end, which would pile up on every write.
        const Line& line = lines[*found.keyLine];
        const Text<Char> content = Content(fileText, line);
        const size_t afterEquals = FindMark(content, '=') + 1;
        const Text<Char> old = content.substr(afterEquals);
        size_t leading = 0;
        while (leading < old.size() && IsBlank(old[leading])) {
            ++leading;
        }
        const size_t from = !value.empty() && IsBlank(value.front()) ? 0 : leading;
        const size_t to =
            !value.empty() && IsBlank(value.back()) ? old.size() : leading + TrimBlanks(old).size();
        out.replace(line.start + afterEquals + from, to - from, value);
        return out;
    }
    std::basic_string<Char> newLine(key);
    newLine += static_cast<Char>('=');
    newLine.append(value);
    newLine += Ascii<Char>("\r\n");
    if (found.header) {
        const Line& line = lines[found.lastFilled];
        newLine.insert(0, LineEndToAdd(fileText.substr(0, line.end)));
        out.insert(line.end, newLine);
        return out;
    }
    out += LineEndToAdd(Text<Char>(out));
    out += static_cast<Char>('[');
    out.append(section);
    out += Ascii<Char>("]\r\n");
    out += newLine;
    return out;
}

// The start of value that a read returns: kMaxIniValueBytes, never half a character.
std::string_view CutToReadLimit(std::string_view value) {
    size_t cut = 0;
    while (cut < value.size() && NextCharStart(value, cut) <= kMaxIniValueBytes) {
        cut = NextCharStart(value, cut);
    }
    return value.substr(0, cut);
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

TextEncoding EncodingOf(std::string_view bytes) {
    const auto startsWith = [bytes](std::string_view mark) {
        return bytes.substr(0, mark.size()) == mark;
    };
    return startsWith(kUtf8Mark)      ? TextEncoding::Utf8
           : startsWith(kUtf16LeMark) ? TextEncoding::Utf16Le
           : startsWith(kUtf16BeMark) ? TextEncoding::Utf16Be
                                      : TextEncoding::Gbk;
}

std::string_view MarkOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return kUtf8Mark;
        case TextEncoding::Utf16Le:
            return kUtf16LeMark;
        case TextEncoding::Utf16Be:
            return kUtf16BeMark;
        case TextEncoding::Gbk:
            break;
    }
    return {};
}

std::string_view NameOf(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf8:
            return "UTF-8";
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
            return "UTF-16";
        case TextEncoding::Gbk:
            break;
    }
    return "GBK";
}

// The UTF-16 text of a Unicode file's bytes; nullopt when they are no text of its encoding.
std::optional<std::u16string> UnitsOf(std::string_view bytes, TextEncoding encoding) {
    bytes.remove_prefix(MarkOf(encoding).size());
    if (encoding == TextEncoding::Utf8) {
        return Utf8ToUtf16(bytes);
    }
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    const bool littleEndian = encoding == TextEncoding::Utf16Le;
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i + (littleEndian ? 0 : 1)]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + (littleEndian ? 1 : 0)]);
        units[i] = static_cast<char16_t>(low | high << 8);
    }
    return units;
}

// The bytes of a Unicode file of that text, its byte order mark first.
std::optional<std::string> BytesOf(std::u16string_view units, TextEncoding encoding) {
    std::string bytes(MarkOf(encoding));
    if (encoding == TextEncoding::Utf8) {
        const std::optional<std::string> utf8 = Utf16ToUtf8(units);
        if (!utf8) {
            return std::nullopt;
        }
        return bytes + *utf8;
    }
    const bool littleEndian = encoding == TextEncoding::Utf16Le;
    for (const char16_t unit : units) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// A GBK file holds no zero byte; one that does is most likely UTF-16 without its mark.
bool IsGbkText(std::string_view bytes) {
    return bytes.find('\0') == npos;
}

}  // namespace

std::string ReadIniValue(std::string_view fileText, std::string_view section,
                         std::string_view key) {
    const auto value = WholeValue(fileText, section, key);
    return std::string(value ? CutToReadLimit(*value) : std::string_view());
}

std::optional<std::string> WriteIniValue(std::string_view fileText, std::string_view section,
                                         std::string_view key, std::string_view value) {
    return WriteValue(fileText, section, key, value);
}

IniValueRead ReadIniBytesValue(std::string_view fileBytes, std::string_view section,
                               std::string_view key) {
    using Problem = IniValueRead::Problem;
    IniValueRead read;
    read.encoding = EncodingOf(fileBytes);
    std::string whole;
    if (read.encoding == TextEncoding::Gbk) {
        if (!IsGbkText(fileBytes)) {
            read.problem = Problem::NotText;
        }
        whole = WholeValue(fileBytes, section, key).value_or(std::string_view());
    } else {
        const std::optional<std::u16string> units = UnitsOf(fileBytes, read.encoding);
        const auto wideSection = GbkToUtf16(section);
        const auto wideKey = GbkToUtf16(key);
        if (!units) {
            read.problem = Problem::NotText;
        } else if (wideSection && wideKey) {
            const auto value = WholeValue<char16_t>(*units, *wideSection, *wideKey);
            if (value) {
                const std::optional<std::string> gbk = Utf16ToGbk(*value);
                if (!gbk) {
                    read.problem = Problem::NotGbk;
                }
                whole = gbk ? *gbk : Utf16ToGbkLossy(*value);
            }
        }
    }
    read.value = CutToReadLimit(whole);
    if (read.value.size() < whole.size() && read.problem != Problem::NotText) {
        read.problem = Problem::TooLong;
    }
    switch (read.problem) {
        case Problem::NotText:
            read.reason = "文件不是完整的 " + std::string(NameOf(read.encoding)) + " 文本";
            break;
        case Problem::TooLong:
            read.reason = "值长于 " + std::to_string(kMaxIniValueBytes) + " 字节，只读到了开头";
            break;
        case Problem::NotGbk:
            read.reason = "值含有 GBK 无法表示的字符";
            break;
        case Problem::None:
        case Problem::Unreadable:
            break;
    }
    return read;
}

std::optional<std::string> WriteIniBytesValue(std::string_view fileBytes, std::string_view section,
                                              std::string_view key, std::string_view value) {
    const TextEncoding encoding = EncodingOf(fileBytes);
    if (encoding == TextEncoding::Gbk) {
        if (!IsGbkText(fileBytes)) {
            return std::nullopt;
        }
        return WriteValue(fileBytes, section, key, value);
    }
    const std::optional<std::u16string> units = UnitsOf(fileBytes, encoding);
    const auto wideSection = GbkToUtf16(section);
    const auto wideKey = GbkToUtf16(key);
    const auto wideValue = GbkToUtf16(value);
    if (!units || !wideSection || !wideKey || !wideValue) {
        return std::nullopt;
    }
    const auto written = WriteValue<char16_t>(*units, *wideSection, *wideKey, *wideValue);
    if (!written) {
        return std::nullopt;
    }
    return BytesOf(*written, encoding);
}

IniValueRead ReadIniFileValue(const std::string& path, std::string_view section,
                              std::string_view key) {
    const ReadResult file = ReadWholeFileAtMost(path, kMaxIniFileBytes);
    if (!file.ok() && file.kind != ReadResult::Kind::Missing) {
        IniValueRead read;
        read.problem = IniValueRead::Problem::Unreadable;
        read.reason = file.reason;
        return read;
    }
    return ReadIniBytesValue(file.bytes, section, key);
}

WriteResult WriteIniFileValue(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view value) {
    const ReadResult file = ReadWholeFileAtMost(path, kMaxIniFileBytes);
    if (!file.ok() && file.kind != ReadResult::Kind::Missing) {
        return {false, "文件存在，但无法读取：" + file.reason};
    }
    const IniValueRead old = ReadIniBytesValue(file.bytes, section, key);
    if (!old.whole()) {
        return {false, old.reason + "，为免丢失读不到的部分，不覆盖这个文件"};
    }
    const std::optional<std::string> updated = WriteIniBytesValue(file.bytes, section, key, value);
    if (!updated) {
        return {false, "名称或值含有这个文件无法保存的内容"};
    }
    return WriteWholeFileAtomic(path, *updated, FileAccess::Everyone);
}

}  // namespace vardex
