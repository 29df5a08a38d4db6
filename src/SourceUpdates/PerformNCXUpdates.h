#pragma once

#include "SourceUpdates/PerformXMLUpdates.h"

/// Rewrites the src of the NCX's content elements.
class PerformNCXUpdates : public PerformXMLUpdates
{
public:
    /// Parses the NCX text (no document when it is malformed); the map must
    /// outlive the updater. `originalPath` is the NCX's old path, `newFolder`
    /// the folder it lies in now (ReferenceFolderOf).
    PerformNCXUpdates(const wxString& text, const ReferenceUpdateMap& updates, const wxString& originalPath,
                      const wxString& newFolder);
};
