#pragma once

#include "SourceUpdates/PerformXMLUpdates.h"

/// Rewrites the references of an XML file that is neither chapter, style
/// sheet, SVG file, NCX nor package document (a media overlay, a page map, a
/// page whose name has another ending): the href, src and textref
/// (epub:textref of a media overlay) of every element. A page (an XHTML
/// document, its root "html") has every attribute a chapter's references
/// are followed in (ReferencePaths::ChapterFileAttributeNames) and its style
/// texts rewritten as a chapter's, without being cleaned.
class PerformMiscXMLUpdates : public PerformXMLUpdates
{
public:
    /// Parses the text (no document when it is malformed); the map must
    /// outlive the updater. `originalPath` is the file's old path, `newFolder`
    /// the folder it lies in now (ReferenceFolderOf).
    PerformMiscXMLUpdates(const wxString& text, const ReferenceUpdateMap& updates, const wxString& originalPath,
                          const wxString& newFolder);

    /// Rewrites the document and hands it out; null when the text was malformed.
    DomDocumentPtr Execute() override;

private:
    /// True when the document is a page: its root element is "html".
    bool IsPage() const;
};
