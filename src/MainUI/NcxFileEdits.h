#pragma once

#include <wx/string.h>

// Edits of an NCX file on disk that follow a book file's new name or its
// removal. Links are read the way a reading system reads them: relative to
// the NCX's folder, percent-decoded, the fragment set aside. Each edit writes
// the file only when something changed, beside it first, so that a failed
// write leaves the old file whole.
namespace NcxFileEdits {

/// Points every navPoint whose content names `oldBookPath` ("Text/a.xhtml",
/// relative to the NCX's folder) at `newBookPath`, keeping its fragment.
/// False, and the file unchanged, when it cannot be read, parsed or written.
bool RetargetLinks(const wxString& ncxPath, const wxString& oldBookPath, const wxString& newBookPath);

/// Removes the navPoints whose content names `bookPath` (their own
/// navPoints that name other files move up into their place) and the page
/// and nav targets naming it; the play order of what stays is renumbered
/// 1, 2, 3 ... without gaps, shared values still shared. False, and the
/// file unchanged, when it cannot be read, parsed or written.
bool RemoveLinksTo(const wxString& ncxPath, const wxString& bookPath);

} // namespace NcxFileEdits
