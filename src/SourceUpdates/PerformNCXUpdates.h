#pragma once

#include "SourceUpdates/PerformXMLUpdates.h"

/// Rewrites every href and src of the NCX: its content elements, its head's
/// links, its labels' images and sounds.
class PerformNCXUpdates : public PerformXMLUpdates
{
public:
    /// Parses the NCX text (no document when it is malformed); the map must
    /// outlive the updater. `originalPath` is the NCX's old path, `newFolder`
    /// the folder it lies in now (ReferenceFolderOf).
    PerformNCXUpdates(const wxString& text, const ReferenceUpdateMap& updates, const wxString& originalPath,
                      const wxString& newFolder);
};
