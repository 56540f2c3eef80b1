// The system-independent half of the conversions: UTF-8 <-> UTF-16 and their GBK compositions.
#include "CodePage.h"

namespace vardex {

// Decodes one UTF-8 sequence at a time into a code point and writes it as one UTF-16 unit or a
// surrogate pair; the first malformed sequence fails the whole text.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // An upper bound: sequences of one, two or three bytes give one unit each, and four bytes give
    // two.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        size_t extra = 0;
        // The lead byte's high bits give the number of continuation bytes: 0xxxxxxx none, 110xxxxx
        // one, 1110xxxx two, 11110xxx three. A stray continuation byte 10xxxxxx, or 0xF8 to 0xFF,
        // fails.
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            extra = 1;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            extra = 2;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            extra = 3;
        } else {
            return std::nullopt;
        }
        // Example: lead 0xE2 at index size-2 needs two more bytes, so i+2 == size, and the text
        // fails here instead of being read past its end.
        if (i + extra >= utf8.size() && extra > 0) {
            return std::nullopt;
        }
        for (size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            // Each continuation byte must be 10xxxxxx and adds its low six bits.
            if ((b & 0xC0) != 0x80) {
                return std::nullopt;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // The smallest code point each length may carry. This rejects overlong forms (C0 80
        // decodes to 0, but a two-byte form needs at least 0x80), values above U+10FFFF, and
        // surrogate code points.
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return std::nullopt;
        }
        // Example: U+1F600 less 0x10000 is 0xF600, giving 0xD800+0x3D = D83D and 0xDC00+0x200 =
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    return out;
}

// Joins a high surrogate and the low one after it into one code point, rejects a lone surrogate,
// then writes one to four bytes by range. The reserve is only a lower bound.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return std::nullopt;
            }
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return std::nullopt;
        }
        // Example: U+4E2D is below 0x10000, so it takes three bytes: E4 B8 AD.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Both compositions pass through UTF-16, and a failure at either step gives nullopt.
std::optional<std::string> GbkToUtf8(std::string_view gbk) {
    auto wide = GbkToUtf16(gbk);
    if (!wide) {
        return std::nullopt;
    }
    return Utf16ToUtf8(*wide);
}

std::optional<std::string> Utf8ToGbk(std::string_view utf8) {
    auto wide = Utf8ToUtf16(utf8);
    if (!wide) {
        return std::nullopt;
    }
    return Utf16ToGbk(*wide);
}

namespace {

// U+10FF00 + the byte, as UTF-16: one high surrogate for all, the byte in the low one.
constexpr char16_t kKeptByteHigh = 0xDBFF;
// Example: byte 0x80 is kept as DBFF DF80, and 0xFF as DBFF DFFF.
constexpr char16_t kKeptByteLowBase = 0xDF00;

// These ranges only decide whether one byte or two are tested together; the strict converter
// decides whether they are a character.
bool IsGbkLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}
bool IsGbkTrailByte(unsigned char b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Used once the whole text failed strict conversion. Each non-ASCII character is tested alone.
// Stretches that pass go to the lossy converter in one piece, and each byte of a character that
// fails becomes a kept-byte pair.
std::u16string WithKeptBytes(std::string_view gbk) {
    std::u16string out;
    size_t run = 0;  // start of the characters that read well since the last kept byte
    auto flushRun = [&](size_t end) {
        if (end > run) {
            out += GbkToUtf16Lossy(gbk.substr(run, end - run));
        }
    };
    for (size_t pos = 0; pos < gbk.size();) {
        const auto b = static_cast<unsigned char>(gbk[pos]);
        // ASCII bytes stay in the current run.
        if (b < 0x80) {
            ++pos;
            continue;
        }
        // Example: 0xFF is no lead byte, so it is tested alone, fails, and is written as DBFF
        // DFFF.
        const bool pair = IsGbkLeadByte(b) && pos + 1 < gbk.size() &&
                          IsGbkTrailByte(static_cast<unsigned char>(gbk[pos + 1]));
        const size_t length = pair ? 2 : 1;
        if (GbkToUtf16(gbk.substr(pos, length))) {
            pos += length;
            continue;
        }
        // Flushing first keeps the output in the order of the input.
        flushRun(pos);
        // When a two-byte candidate fails, both bytes are kept, each as its own pair of units.
        for (size_t i = 0; i < length; ++i) {
            out.push_back(kKeptByteHigh);
            out.push_back(
                static_cast<char16_t>(kKeptByteLowBase + static_cast<unsigned char>(gbk[pos + i])));
        }
        pos += length;
        run = pos;
    }
    flushRun(gbk.size());
    return out;
}

// The bound on i+1 is checked before that unit is read, so a DBFF at the very end counts as no
// kept byte.
bool IsKeptByteAt(std::u16string_view units, size_t i) {
    return units[i] == kKeptByteHigh && i + 1 < units.size() && units[i + 1] >= kKeptByteLowBase &&
           units[i + 1] <= kKeptByteLowBase + 0xFF;
}

// Splits the units at kept-byte pairs. Ordinary stretches go through the strict Utf16ToGbk and
// kept pairs become their byte again, so any character without a GBK form fails the whole text.
std::optional<std::string> Utf16WithKeptBytesToGbk(std::u16string_view units) {
    // Without DBFF there is no kept byte, and one call converts everything.
    if (units.find(kKeptByteHigh) == std::u16string_view::npos) {
        return Utf16ToGbk(units);
    }
    std::string out;
    size_t run = 0;
    // i reaches size so that the last stretch is converted. Example: A, DBFF DF80, B converts "A"
    // at i=1, pushes 0x80, sets run=3, and converts "B" at i=4.
    for (size_t i = 0; i <= units.size(); ++i) {
        const bool kept = i < units.size() && IsKeptByteAt(units, i);
        if (!kept && i < units.size()) {
            continue;
        }
        if (i > run) {
            const std::optional<std::string> piece = Utf16ToGbk(units.substr(run, i - run));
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

}  // namespace

// Pure ASCII is returned without any conversion. Otherwise strict conversion is used, with
// WithKeptBytes as the fallback for bytes that are not valid GBK. The result is empty if the UTF-8
// step fails.
std::string GbkToShown(std::string_view gbk) {
    bool ascii = true;
    for (const char c : gbk) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        return std::string(gbk);
    }
    const std::optional<std::u16string> wide = GbkToUtf16(gbk);
    return Utf16ToUtf8(wide ? *wide : WithKeptBytes(gbk)).value_or(std::string());
}

std::optional<std::string> ShownToGbk(std::string_view utf8) {
    const std::optional<std::u16string> units = Utf8ToUtf16(utf8);
    if (!units) {
        return std::nullopt;
    }
    return Utf16WithKeptBytesToGbk(*units);
}

// The length comes from the lead byte alone, and substr clamps it at the end. A stray continuation
// byte counts as a two-byte lead, fails ShownToGbk, and is returned.
std::string FirstNonGbkCharacter(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        const std::string_view character = utf8.substr(i, length);
        if (!ShownToGbk(character)) {
            return std::string(character);
        }
        i += length;
    }
    return std::string();
}

std::u16string ReverseCodeUnits(std::u16string_view text) {
    return std::u16string(text.rbegin(), text.rend());
}

// Both conversions are lossy, so this never fails, whatever reversed pairs or replacement
// characters the round trip meets.
std::string ReverseUtf16Text(std::string_view gbk) {
    std::string back = Utf16ToGbkLossy(ReverseCodeUnits(GbkToUtf16Lossy(gbk)));
    const size_t zero = back.find('\0');
    if (zero != std::string::npos) {
        back.resize(zero);
    }
    return back;
}

}  // namespace vardex
