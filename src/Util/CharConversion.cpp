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
