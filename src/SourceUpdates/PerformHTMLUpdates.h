#pragma once

#include "SourceUpdates/PerformXMLUpdates.h"

/// Rewrites a chapter's references: every attribute of any of its elements
/// that names a file (ReferencePaths::ChapterFileAttributeNames, each URL of
/// a srcset list), then the url(...) and @import references of its style
/// elements and style attributes.
class PerformHTMLUpdates : public PerformXMLUpdates
{
public:
    /// Parses the chapter text (no document when it is malformed); the map
    /// must outlive the updater. `originalPath` is the chapter's old path,
    /// `newFolder` the folder it lies in now (ReferenceFolderOf).
    PerformHTMLUpdates(const wxString& text, const ReferenceUpdateMap& updates, const wxString& originalPath,
                       const wxString& newFolder);
    /// The same for a chapter parsed already (null when it was malformed).
    PerformHTMLUpdates(DomDocumentPtr document, const ReferenceUpdateMap& updates, const wxString& originalPath,
                       const wxString& newFolder);

    /// Rewrites the attributes, then the style texts; null when the text was malformed.
    DomDocumentPtr Execute() override;

private:
    void AddHtmlAttributeNames();
};
