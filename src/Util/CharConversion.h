#pragma once

#include <cstddef>
#include <string>
#include <wx/string.h>

/// The UTF-8 bytes of `count` wide characters; empty when nothing converts.
std::string WideToUtf8String(const wchar_t* text, std::size_t count);
/// The UTF-8 bytes of a whole wide string.
std::string WideToUtf8(const std::wstring& text);
/// The UTF-8 bytes of the text, for reading only: each character UTF-8
/// cannot hold (a lone surrogate, a code past U+10FFFF) is written as U+FFFD,
/// so every other character keeps its place.
std::string Utf8ForReading(const wxString& text);

/// Writes the code point, at most U+10FFFF, as UTF-8 at `out`, which has
/// room for its bytes, and returns the place after them. A surrogate code
/// point takes three bytes, as the toolkit writes it.
inline char* WriteUtf8(char32_t code, char* out)
{
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

/// Appends the code point, at most U+10FFFF, to `out` as UTF-8.
inline void AppendUtf8(std::string& out, char32_t code)
{
    char bytes[4];
    out.append(bytes, WriteUtf8(code, bytes));
}
