#include "Util/UriText.h"

#include <string>

namespace {

bool IsAsciiLetter(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

// The blanks of HTML: a srcset's candidates and descriptors are parted by these.
bool IsHtmlBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}


// The quote, the apostrophe and the parentheses are escaped although a URI
// would allow some of them: the same value goes into unquoted CSS url(...).
bool StaysUnescaped(wxUniChar c)
{
    if (IsAsciiLetter(c) || IsAsciiDigit(c)) {
        return true;
    }
    static const wxString kept = "-._~/!$&*+,;=:@";
    return kept.find(c) != wxString::npos;
}

} // namespace

wxString PercentDecode(const wxString& text)
{
    if (!text.Contains("%")) {
        return text;
    }
    std::string bytes;
    for (size_t at = 0; at < text.length(); ++at) {
        const wxUniChar c = text[at];
        if (c != '%') {
            bytes += wxString(c).utf8_string();
            continue;
        }
        const int high = at + 1 < text.length() ? HexDigitValue(text[at + 1]) : -1;
        const int low = at + 2 < text.length() ? HexDigitValue(text[at + 2]) : -1;
        if (high < 0 || low < 0) {
            bytes += '%'; // a "%" that starts no escape is part of the name ("100%.png")
            continue;
        }
        bytes += static_cast<char>(high * 16 + low);
        at += 2;
    }
    const wxString decoded = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 gives an empty text for bytes that are not UTF-8.
    return decoded.empty() && !bytes.empty() ? text : decoded;
}

wxString PercentEncodePath(const wxString& path)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    wxString encoded;
    encoded.reserve(path.length());
    for (const wxUniChar c : path) {
        if (StaysUnescaped(c)) {
            encoded += c;
            continue;
        }
        for (const unsigned char byte : wxString(c).utf8_string()) {
            encoded += '%';
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

int HexDigitValue(wxUniChar c)
{
    if (IsAsciiDigit(c)) {
        return static_cast<int>(c.GetValue() - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c.GetValue() - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c.GetValue() - 'A' + 10);
    }
    return -1;
}

wxString UnescapeAttributeValue(wxString value)
{
    value.Replace("&quot;", "\"");
    value.Replace("&apos;", "'");
    value.Replace("&#39;", "'");
    value.Replace("&lt;", "<");
    value.Replace("&gt;", ">");
    // Last, so that "&amp;lt;" reads as the five characters "&lt;".
    value.Replace("&amp;", "&");
    return value;
}

std::vector<TextSpan> SourceSetUrls(const wxString& list)
{
    std::vector<TextSpan> urls;
    const size_t length = list.length();
    size_t at = 0;
    while (true) {
        while (at < length && (IsHtmlBlank(list[at]) || list[at] == ',')) {
            ++at;
        }
        if (at >= length) {
            return urls;
        }
        const size_t start = at;
        while (at < length && !IsHtmlBlank(list[at])) {
            ++at;
        }
        // A URL may hold commas ("a,b.png"); those at its end part it from the next candidate.
        size_t end = at;
        const bool endsCandidate = list[end - 1] == ',';
        while (end > start && list[end - 1] == ',') {
            --end;
        }
        if (end > start) {
            urls.push_back({start, end - start});
        }
        if (endsCandidate) {
            continue;
        }
        // The descriptors run to the next comma outside parentheses.
        bool inParentheses = false;
        for (; at < length; ++at) {
            const wxUniChar c = list[at];
            if (inParentheses) {
                inParentheses = c != ')';
            } else if (c == '(') {
                inParentheses = true;
            } else if (c == ',') {
                ++at;
                break;
            }
        }
    }
}
