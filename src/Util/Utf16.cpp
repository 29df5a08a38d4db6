#include "Util/Utf16.h"

namespace {
const char32_t ReplacementCharacter = 0xFFFD;
}

std::u16string ToUtf16(const wxString& text)
{
    std::u16string units;
    units.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        char32_t c = static_cast<char32_t>((*it).GetValue());
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = ReplacementCharacter;
        }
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
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            } else {
                c = ReplacementCharacter;
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            c = ReplacementCharacter;
        }
        text += wxUniChar(static_cast<wxUint32>(c));
    }
    return text;
}

wxString FromUtf16(const char16_t* units)
{
    if (units == nullptr) {
        return wxString();
    }
    return FromUtf16(units, std::char_traits<char16_t>::length(units));
}
