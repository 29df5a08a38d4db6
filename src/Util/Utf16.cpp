/*
 * Converts between wxString's one-character-per-unit text and UTF-16 code units, and from UTF-16
 * straight to UTF-8 bytes. Whatever cannot be represented becomes U+FFFD: a value above U+10FFFF
 * or a surrogate going to UTF-16, and a lone surrogate coming back. The counted FromUtf16 reserves
 * room and hands its work to AppendUtf16.
 */
#include "Util/Utf16.h"

#include "Util/CharConversion.h"

namespace {
const char32_t ReplacementCharacter = 0xFFFD;
}

std::u16string ToUtf16(const wxString& text)
{
    std::u16string units;
    units.reserve(text.length());
    const wchar_t* const characters = text.wc_str();
    const std::size_t length = text.length();
    for (std::size_t at = 0; at < length; ++at) {
        char32_t c = static_cast<char32_t>(static_cast<wxUint32>(characters[at]));
        // A surrogate code point would be read back as half of a pair, so it becomes U+FFFD, as an
        // out-of-range value does.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = ReplacementCharacter;
        }
        // U+1F600 minus 0x10000 is 0xF600; the high unit is 0xD800 + 0x3D = 0xD83D and the low
        // unit is 0xDC00 + 0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

wxString FromUtf16(const char16_t* units, std::size_t length)
{
    wxString text;
    if (units == nullptr) {
        return text;
    }
    text.reserve(length);
    AppendUtf16(text, units, length);
    return text;
}

void AppendUtf16(wxString& text, const char16_t* units, std::size_t length)
{
    if (units == nullptr) {
        return;
    }
    // Gathered a piece at a time and appended: a serialised chapter is
    // large, and one character appended at a time cost more than the rest.
    const std::size_t PieceLength = 4096;
    wchar_t piece[PieceLength];
    std::size_t filled = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // The piece is flushed before a character is added, so the last, partly filled piece is
        // appended after the loop.
        if (filled == PieceLength) {
            text.append(piece, filled);
            filled = 0;
        }
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate counts only with a low one right after it; at the end of input it
            // becomes U+FFFD, and the unit after it is read afresh.
            if (i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else {
                c = ReplacementCharacter;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = ReplacementCharacter;
        }
        piece[filled++] = static_cast<wchar_t>(c);
    }
    text.append(piece, filled);
}

void AppendUtf16AsUtf8(std::string& bytes, const char16_t* units, std::size_t length)
{
    if (units == nullptr) {
        return;
    }
    // Measured first, so that the bytes are written into a string of their size.
    std::size_t size = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char16_t unit = units[i];
        if (unit < 0x80) {
            size += 1;
        } else if (unit < 0x800) {
            size += 2;
        } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
                   units[i + 1] <= 0xDFFF) {
            size += 4;
            ++i;
        } else {
            size += 3;
        }
    }
    // Both loops pair surrogates under the same test, so each unit is sized here as it is written
    // below; a lone surrogate is sized 3, the UTF-8 length of U+FFFD.
    const std::size_t at = bytes.size();
    bytes.resize(at + size);
    char* out = &bytes[at];
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = ReplacementCharacter;
        }
        out = WriteUtf8(c, out);
    }
}

wxString FromUtf16(const char16_t* units)
{
    if (units == nullptr) {
        return wxString();
    }
    return FromUtf16(units, std::char_traits<char16_t>::length(units));
}
