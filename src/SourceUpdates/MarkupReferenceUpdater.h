#pragma once

#include <string>
#include <string_view>
#include <wx/string.h>

#include "SourceUpdates/ReferenceUpdates.h"

/// Rewrites the references of a chapter that does not parse, in its text,
/// for the files' new places: the attributes of every tag that name files
/// (ReferencePaths::ChapterFileAttributeNames, each URL of a srcset list),
/// and the url(...) and @import references of its style elements and style
/// attributes, by the same rule as PerformHTMLUpdates. Every other
/// character of the text stays as it was, so a chapter kept as it came still
/// finds its style sheets and images. A rule over MarkupReader's tokens: a
/// value's character references (named or numeric) are read for the look-up.
/// Made on the stack for one chapter.
class MarkupReferenceUpdater
{
public:
    /// Keeps a copy of the text; the map must outlive the updater.
    /// `originalPath` is the chapter's old path; when it is empty nothing is
    /// rewritten. `newFolder` is the folder it lies in now (ReferenceFolderOf).
    MarkupReferenceUpdater(const wxString& text, const ReferenceUpdateMap& updates, const wxString& originalPath,
                           const wxString& newFolder);

    /// The rewritten text; a tag cut off by the end of the text, or an
    /// attribute whose quote never closes, is left as written.
    wxString Apply() const;

private:
    /// The attribute's value, as written between its quotes (or unquoted,
    /// `quote` 0), rewritten; the value unchanged when it names no file of
    /// the map. UTF-8 in and out.
    std::string UpdatedAttribute(const wxString& name, std::string_view written, char quote) const;

    wxString m_text;
    const ReferenceUpdateMap* m_updates;
    wxString m_originalPath;
    wxString m_originalFolder;
    wxString m_newFolder;
};
