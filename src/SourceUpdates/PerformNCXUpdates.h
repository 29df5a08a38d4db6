#pragma once

#include "SourceUpdates/PerformXMLUpdates.h"

/// Rewrites the src of the NCX's content elements through the XML map.
class PerformNCXUpdates : public PerformXMLUpdates
{
public:
    /// Parses the NCX text (no document when it is malformed); the map must
    /// outlive the updater. `originalPath` is the NCX's old path.
    PerformNCXUpdates(const wxString& text, const ReferenceUpdateMap& xmlUpdates, const wxString& originalPath);
};
