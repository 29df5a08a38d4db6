#include "SourceUpdates/ReferencePaths.h"

#include <string>
#include <vector>
#include <wx/tokenzr.h>

namespace ReferencePaths {

const wxString CurrentFolderName = ".";
const wxString ParentFolderName = "..";

namespace {

bool IsAsciiLetter(wxUniChar c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

int HexValue(wxUniChar c)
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

// Kept as they are in a URI path. The quote, the apostrophe and the
// parentheses are escaped too, although a URI would allow some of them,
// because the same value goes into unquoted CSS url(...) forms.
bool StaysUnescaped(wxUniChar c)
{
    if (IsAsciiLetter(c) || IsAsciiDigit(c)) {
        return true;
    }
    static const wxString kept = "-._~/!$&*+,;=:@";
    return kept.find(c) != wxString::npos;
}

} // namespace

bool CarriesScheme(const wxString& value)
{
    if (value.empty() || !IsAsciiLetter(value[0])) {
        return false;
    }
    for (size_t at = 1; at < value.length(); ++at) {
        const wxUniChar c = value[at];
        if (c == ':') {
            return true;
        }
        if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '.' && c != '-') {
            return false;
        }
    }
    return false;
}

wxString NormalisePath(const wxString& path)
{
    const bool absolute = path.StartsWith("/");
    std::vector<wxString> kept;
    for (const wxString& segment : wxSplit(path, '/', '\0')) {
        if (segment.empty() || segment == CurrentFolderName) {
            continue;
        }
        if (segment == ParentFolderName) {
            if (!kept.empty() && kept.back() != ParentFolderName) {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(segment);
            }
            continue;
        }
        kept.push_back(segment);
    }
    wxString normalised = absolute ? "/" : "";
    for (size_t index = 0; index < kept.size(); ++index) {
        if (index > 0) {
            normalised += "/";
        }
        normalised += kept[index];
    }
    return normalised;
}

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
        const int high = at + 1 < text.length() ? HexValue(text[at + 1]) : -1;
        const int low = at + 2 < text.length() ? HexValue(text[at + 2]) : -1;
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

wxString FolderOf(const wxString& path)
{
    const size_t slash = path.rfind('/');
    return slash == wxString::npos ? wxString() : path.Left(slash);
}

wxString UpdatedReference(const wxString& value, const wxString& referrerFolder, const ReferenceUpdateMap& updates)
{
    if (referrerFolder.empty() || value.empty() || value.StartsWith("#") || value.StartsWith("/") ||
        CarriesScheme(value)) {
        return value;
    }
    const size_t hash = value.find('#');
    const wxString path = hash == wxString::npos ? value : value.Left(hash);
    const wxString fragment = hash == wxString::npos ? wxString() : value.Mid(hash);
    // A query means something to a server, not to a file in the book; what it
    // should become at the new place is not ours to guess.
    if (path.Contains("?")) {
        return value;
    }
    const auto found = updates.find(NormalisePath(referrerFolder + "/" + PercentDecode(path)));
    if (found == updates.end()) {
        return value;
    }
    return PercentEncodePath(found->second) + fragment;
}

} // namespace ReferencePaths
