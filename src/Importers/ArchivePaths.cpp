#include "Importers/ArchivePaths.h"

#include <string>
#include <vector>
#include <wx/tokenzr.h>

namespace ArchivePaths {

namespace {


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

} // namespace ArchivePaths
