/*
 * Reads the theme manifest into a list of entries. Load walks the file line by line, skips blank
 * and "#" lines, and passes each remaining line to ParseLine, which splits it into fields and
 * fills one ThemeEntry. ParseLine uses ParseSize for the WIDTHxHEIGHT field of render lines.
 * Loading stops at the first bad line or repeated archive path, and the message names the file and
 * line.
 */
#include "ThemeManifest.h"

#include <set>
#include <wx/textfile.h>
#include <wx/tokenzr.h>

bool ThemeManifest::Load(const wxString& path, std::vector<ThemeEntry>& entries, wxString& error)
{
    wxTextFile file;
    if (!wxFileExists(path) || !file.Open(path)) {
        error = "cannot read the theme manifest " + path;
        return false;
    }
    // Archive paths already read, so that a second line with the same path fails instead of adding
    // a duplicate image.
    std::set<wxString> seen;
    for (size_t i = 0; i < file.GetLineCount(); ++i) {
        wxString text = file.GetLine(i).Strip(wxString::both);
        if (text.empty() || text.StartsWith("#")) {
            continue;
        }
        ThemeEntry entry;
        // The number is one-based and counts skipped blank and comment lines, so it matches the
        // line number in an editor.
        entry.line = static_cast<int>(i + 1);
        wxString problem;
        if (!ParseLine(text, entry, problem)) {
            error = wxString::Format("%s:%d: %s", path, entry.line, problem);
            return false;
        }
        if (!seen.insert(entry.archivePath).second) {
            error = wxString::Format("%s:%d: %s is listed twice", path, entry.line, entry.archivePath);
            return false;
        }
        entries.push_back(entry);
    }
    return true;
}

bool ThemeManifest::ParseLine(const wxString& text, ThemeEntry& entry, wxString& error)
{
    // wxTOKEN_STRTOK merges runs of spaces and tabs and drops empty tokens, so the columns can be
    // lined up freely.
    wxArrayString fields = wxStringTokenize(text, " \t", wxTOKEN_STRTOK);
    if (fields.size() < 4) {
        error = "expected: PATH tango SIZE ICON, or PATH render WIDTHxHEIGHT RECIPE [ARGUMENTS]";
        return false;
    }
    entry.archivePath = fields[0];
    // The generator joins this path to the staging folder, so absolute paths and any ".." are
    // refused; a name like "a..b.png" is refused too.
    if (!entry.archivePath.EndsWith(".png") || entry.archivePath.StartsWith("/") || entry.archivePath.Contains("..")) {
        error = "the archive path " + entry.archivePath + " must be a relative path ending in .png";
        return false;
    }
    if (fields[1] == "tango") {
        long size = 0;
        // A tango line must have exactly four fields, so extra arguments after the icon name are
        // an error.
        if (fields.size() != 4 || !fields[2].ToLong(&size) || size < 1 || size > 256) {
            error = "a tango line needs a size from 1 to 256 and one icon name";
            return false;
        }
        entry.source = ThemeEntry::Source::IconTheme;
        entry.width = entry.height = static_cast<int>(size);
        entry.name = fields[3];
        return true;
    }
    if (fields[1] == "render") {
        if (!ParseSize(fields[2], entry.width, entry.height)) {
            error = "the size " + fields[2] + " is not WIDTHxHEIGHT (1 to 2048 each)";
            return false;
        }
        entry.source = ThemeEntry::Source::Drawn;
        entry.name = fields[3];
        for (size_t i = 4; i < fields.size(); ++i) {
            entry.arguments.Add(fields[i]);
        }
        return true;
    }
    error = "unknown source \"" + fields[1] + "\" (tango or render)";
    return false;
}

bool ThemeManifest::ParseSize(const wxString& text, int& width, int& height)
{
    long w = 0;
    long h = 0;
    // For example, "48x32" gives 48 and 32. A size without 'x' leaves AfterFirst empty, and
    // "48x32x2" leaves "32x2"; ToLong fails in both cases.
    if (!text.BeforeFirst('x').ToLong(&w) || !text.AfterFirst('x').ToLong(&h)) {
        return false;
    }
    if (w < 1 || h < 1 || w > 2048 || h > 2048) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
