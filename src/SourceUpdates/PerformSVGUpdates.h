#pragma once

#include "SourceUpdates/PerformXMLUpdates.h"

/// Rewrites the references of an SVG file: the href and xlink:href (and
/// src) of every element (an image, a use, a link), then the url(...) and
/// @import references of its style elements and style attributes.
class PerformSVGUpdates : public PerformXMLUpdates
{
public:
    /// Parses the SVG text (no document when it is malformed); the map must
    /// outlive the updater. `originalPath` is the file's old path, `newFolder`
    /// the folder it lies in now (ReferenceFolderOf).
    PerformSVGUpdates(const wxString& text, const ReferenceUpdateMap& updates, const wxString& originalPath,
                      const wxString& newFolder);

    /// Rewrites the attributes, then the style texts; null when the text was malformed.
    DomDocumentPtr Execute() override;
};
