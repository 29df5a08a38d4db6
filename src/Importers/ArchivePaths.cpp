/*
 * Lexical path handling for archive contents, with no file-system calls. NormaliseRelative cleans
 * entry-style paths and refuses escapes, and ResolveInside builds on it, while ResolveReference
 * clamps URL-style references at the root instead. RelativeTo and ReferenceBetween turn paths back
 * into relative ones. Segments drops empty pieces, so doubled or trailing slashes never matter.
 */
#include "Importers/ArchivePaths.h"

#include <string>
#include <vector>
#include <wx/tokenzr.h>

namespace ArchivePaths {

namespace {

std::vector<wxString> Segments(const wxString& path)
{
    std::vector<wxString> segments;
    wxStringTokenizer tokens(path, "/", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens()) {
        segments.push_back(tokens.GetNextToken());
    }
    return segments;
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
        // Empty tokens from "a//b" or a trailing "/" are skipped like "."; for example,
        // "a/./b/../c" ends as "a/c".
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            // A ".." with nothing left to pop, as in "a/../../b", would climb above the start.
            if (segments.empty()) {
                return false;
            }
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    // Paths such as "." or "a/.." name the start itself and are refused.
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
    // With root "/x", folder "OEBPS" and reference "../a.css", "OEBPS/../a.css" normalises to
    // "a.css", giving "/x/a.css"; "../../a.css" gives empty text.
    if (!NormaliseRelative(folder.empty() ? reference : folder + "/" + reference, &relative)) {
        return wxString();
    }
    return root + "/" + relative;
}

wxString RelativeTo(const wxString& root, const wxString& path)
{
    wxString rest;
    // The "/" after root keeps "/rootbook/a" out of "/root", and root itself gives empty text.
    if (!path.StartsWith(root + "/", &rest)) {
        return wxString();
    }
    return rest;
}

wxString ResolveReference(const wxString& root, const wxString& folder, const wxString& reference)
{
    if (reference.empty() || reference.Find(wxUniChar(0)) != wxNOT_FOUND) {
        return wxString();
    }
    const bool fromRoot = reference[0] == '/';
    // From folder "OEBPS", "../../img.png" pops to the root, stays there, and yields root +
    // "/img.png".
    std::vector<wxString> segments = fromRoot ? std::vector<wxString>() : Segments(folder);
    for (const wxString& segment : Segments(reference)) {
        if (segment == ".") {
            continue;
        }
        if (segment == "..") {
            // As in URL resolution, there is nothing above the root to climb to.
            if (!segments.empty()) {
                segments.pop_back();
            }
            continue;
        }
        segments.push_back(segment);
    }
    if (segments.empty()) {
        return wxString();
    }
    wxString path = root;
    for (const wxString& segment : segments) {
        path += "/" + segment;
    }
    return path;
}

wxString ReferenceBetween(const wxString& fromFolder, const wxString& path)
{
    const std::vector<wxString> from = Segments(fromFolder);
    const std::vector<wxString> to = Segments(path);
    size_t common = 0;
    // The last segment of path is the file name and is never matched. From "Text" to
    // "Text/b.xhtml", common is 1 and the result is "b.xhtml"; from "Text" to "Images/a.png", it
    // is "../Images/a.png".
    while (common < from.size() && common + 1 < to.size() && from[common] == to[common]) {
        ++common;
    }
    wxString reference;
    for (size_t step = common; step < from.size(); ++step) {
        reference += "../";
    }
    for (size_t at = common; at < to.size(); ++at) {
        reference += (at == common ? "" : "/") + to[at];
    }
    return reference;
}

} // namespace ArchivePaths
