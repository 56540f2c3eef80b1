// One value of an INI file, read and written as the Windows profile-string functions do but on
// the file's own bytes, so the file is replaced atomically and its encoding stays as it was.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileIo.h"

namespace vardex {

// The longest value a read returns (the readers' buffer holds 10240 bytes with the zero).
inline constexpr size_t kMaxIniValueBytes = 10239;

// How a text file's bytes hold its text. The profile functions tell the Unicode forms by the
// byte order mark at the start; a file without one is in the system's code page, GBK here.
enum class TextEncoding { Gbk, Utf8, Utf16Le, Utf16Be };

// The value of key in the first section named section; "" when either is missing. Section and
// key names match without regard to ASCII case. Lines end in CR LF, LF or CR alone. Blanks
// (space, tab) at both ends are dropped, then a pair of double or single quotes around the whole
// value, as Windows does; the value ends at a zero byte, and is then cut to kMaxIniValueBytes,
// never inside a two-byte character.
std::string ReadIniValue(std::string_view fileText, std::string_view section, std::string_view key);

// The file text with the value set: an existing key has its value replaced in place, a missing
// key gets a line after the last non-blank line of its section, a missing section is added at
// the end. Every other byte stays as it was, blanks around an old value too, except at an end
// where the new value brings blanks of its own. A value that starts and ends with the same kind
// of quote goes inside a pair of the other kind, which a read drops. New lines end in CR LF; a
// last line without a line end gets one first (a lone CR at its end becomes CR LF). nullopt when
// the names or the value cannot be written so that they read back: a line end or a zero in any
// of them, a name that ends in a lead byte without its second byte, a key that is empty, holds
// "=", starts with "[" or has blanks at either end, or a section that holds "]" or has blanks at
// either end.
std::optional<std::string> WriteIniValue(std::string_view fileText, std::string_view section,
                                         std::string_view key, std::string_view value);

// What a read of one value from a file found. Only a value read whole may be replaced: a save
// of what was read would lose the rest.
struct IniValueRead {
    enum class Problem {
        None,
        Unreadable,  // the file is there but cannot be read
        NotText,     // bytes that no text of the file's encoding holds: a zero byte without a
                     // byte order mark (UTF-16 without one, say), an odd UTF-16 length, malformed
                     // UTF-8; the file cannot be written back as it was
        TooLong,     // the value is longer than kMaxIniValueBytes: value holds its start
        NotGbk,      // the value holds characters that GBK has not: they are "?" in value
    };
    Problem problem = Problem::None;
    TextEncoding encoding = TextEncoding::Gbk;
    std::string value;   // GBK, as ReadIniValue gives it
    std::string reason;  // UTF-8, for the user, when problem is not None

    bool whole() const { return problem == Problem::None; }
};

// ReadIniValue on the bytes of a file, in the encoding their start shows; names are GBK.
IniValueRead ReadIniBytesValue(std::string_view fileBytes, std::string_view section,
                               std::string_view key);

// WriteIniValue on the bytes of a file, in the encoding they are in; nullopt also when they are
// no text of it, or the names or the value have no form in it.
std::optional<std::string> WriteIniBytesValue(std::string_view fileBytes, std::string_view section,
                                              std::string_view key, std::string_view value);

// ReadIniBytesValue on the file at path (UTF-8); a missing file reads as an empty one.
IniValueRead ReadIniFileValue(const std::string& path, std::string_view section,
                              std::string_view key);

// WriteIniBytesValue on the file at path, which is then replaced whole and atomically (readable
// by everyone). A missing file is created, in GBK. A file that cannot be read, that is no text
// of its encoding, or whose old value of key did not read whole is left alone rather than
// replaced by one that loses what could not be read.
WriteResult WriteIniFileValue(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view value);

}  // namespace vardex
