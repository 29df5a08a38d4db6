#include "Importers/ArchivePaths.h"

#include <string>
#include <vector>
#include <wx/tokenzr.h>

namespace ArchivePaths {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool NormaliseRelative(const wxString& path, wxString* normalised)
{
    if (path.empty() || path[0] == '/' || path.Find(wxUniChar(0)) != wxNOT_FOUND) {
        return false;
    }
    std::vector<wxString> segments;
    wxStringTokenizer tokens(path, "/", wxTOKEN_RET_EMPTY_ALL);
    while (tokens.HasMoreTokens()) {
        wxString segment = tokens.GetNextToken();
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            if (segments.empty()) {
                return false;
            }
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    if (segments.empty()) {
        return false;
    }
    wxString joined;
    for (const wxString& segment : segments) {
        if (!joined.empty()) {
            joined += "/";
        }
        joined += segment;
    }
    *normalised = joined;
    return true;
}

wxString ResolveInside(const wxString& root, const wxString& folder, const wxString& reference)
{
    // A reference that starts with "/" would leave the folder it is relative to.
    if (reference.empty() || reference[0] == '/') {
        return wxString();
    }
    wxString relative;
    if (!NormaliseRelative(folder.empty() ? reference : folder + "/" + reference, &relative)) {
        return wxString();
    }
    return root + "/" + relative;
}

wxString RelativeTo(const wxString& root, const wxString& path)
{
    wxString rest;
    if (!path.StartsWith(root + "/", &rest)) {
        return wxString();
    }
    return rest;
}

wxString PercentDecode(const wxString& text)
{
    if (!text.Contains("%")) {
        return text;
    }
    std::string bytes = text.utf8_string();
    std::string decoded;
    decoded.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '%' && i + 2 < bytes.size() && HexValue(bytes[i + 1]) >= 0 && HexValue(bytes[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(bytes[i + 1]) * 16 + HexValue(bytes[i + 2]));
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    wxString result = wxString::FromUTF8(decoded.data(), decoded.size());
    if (result.empty() && !decoded.empty()) {
        return text;
    }
    return result;
}

} // namespace ArchivePaths
