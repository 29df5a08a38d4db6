#pragma once

#include "SourceUpdates/PerformXMLUpdates.h"

/// Rewrites the href of the package document's manifest items, guide
/// references and site elements through the XML map.
class PerformOPFUpdates : public PerformXMLUpdates
{
public:
    /// Parses the package text (no document when it is malformed); the map
    /// must outlive the updater. `originalPath` is the package document's old path.
    PerformOPFUpdates(const wxString& text, const ReferenceUpdateMap& xmlUpdates, const wxString& originalPath);
};
