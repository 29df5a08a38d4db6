#pragma once

#include "SourceUpdates/PerformXMLUpdates.h"

/// Rewrites every href of the package document that names a file of the
/// book, whatever element carries it: manifest items, guide references, an
/// EPUB 3 collection's links.
class PerformOPFUpdates : public PerformXMLUpdates
{
public:
    /// Parses the package text (no document when it is malformed); the map
    /// must outlive the updater. `originalPath` is the package document's old
    /// path, `newFolder` the folder it lies in now (ReferenceFolderOf).
    PerformOPFUpdates(const wxString& text, const ReferenceUpdateMap& updates, const wxString& originalPath,
                      const wxString& newFolder);
};
