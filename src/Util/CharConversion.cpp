/*
 * Converts wide and toolkit strings to UTF-8 bytes; Utf8ForReading encodes each character itself
 * through WriteUtf8, replacing code points UTF-8 cannot hold.
 */
#include "Util/CharConversion.h"

#include <wx/string.h>

std::string WideToUtf8String(const wchar_t* text, std::size_t count)
{
    if (text == nullptr || count == 0) {
        return std::string();
    }
    return wxString(text, count).utf8_string();
}

std::string WideToUtf8(const std::wstring& text)
{
    return WideToUtf8String(text.data(), text.size());
}

std::string Utf8ForReading(const wxString& text)
{
    // WriteUtf8 writes at most four bytes per character, so "aé" gets 8 bytes here and is trimmed
    // to 3.
    std::string utf8(text.length() * 4, '\0');
    char* out = &utf8[0];
    for (const wxUniChar c : text) {
        char32_t code = static_cast<char32_t>(c.GetValue());
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            code = 0xFFFD;
        }
        out = WriteUtf8(code, out);
    }
    utf8.resize(static_cast<size_t>(out - utf8.data()));
    return utf8;
}
