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
