#pragma once

#include <vector>
#include <wx/string.h>

#include "Util/UriText.h"

#include "SourceUpdates/ReferenceUpdates.h"

/// Rewrites the references of style-sheet text (a sheet, a style element,
/// a style attribute) for the files' new places: every url(...), quoted or
/// not, and every quoted @import target, that names any file of the book.
/// Each is resolved against the folder the referring file had in the source
/// and written as seen from its new folder (ReferencePaths::UpdatedReference);
/// the rest of the text is kept as it is.
class CssReferenceUpdater
{
public:
    /// Keeps a copy of the text; the map must outlive the updater.
    /// `originalPath` is the referring file's old path; when it is empty
    /// nothing is rewritten. `newFolder` is the folder the referring file
    /// lies in now, relative to the book's top (ReferenceFolderOf).
    CssReferenceUpdater(const wxString& text, const ReferenceUpdateMap& updates, const wxString& originalPath,
                        const wxString& newFolder);

    /// The rewritten text; references that name no file of the map, and
    /// malformed url(...) forms, stay exactly as written.
    wxString Apply() const;

    /// Where the references of style-sheet text lie, read as Apply reads
    /// them: each url(...) target and quoted @import target, as written.
    static std::vector<TextSpan> ReferenceSpans(const wxString& text);

private:
    /// The reference between `start` and `end`, rewritten when the map knows its file.
    wxString UpdatedValue(size_t start, size_t end) const;

    wxString m_text;
    const ReferenceUpdateMap* m_updates;
    wxString m_originalFolder;
    wxString m_newFolder;
};
