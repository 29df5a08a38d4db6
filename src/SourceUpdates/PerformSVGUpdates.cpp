/*
 * Rewrites every element's href and src, then its style texts, over the base updater.
 */
#include "SourceUpdates/PerformSVGUpdates.h"

PerformSVGUpdates::PerformSVGUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                     const wxString& originalPath, const wxString& newFolder)
    : PerformXMLUpdates(text, updates, originalPath, newFolder, wxArrayString())
{
}

DomDocumentPtr PerformSVGUpdates::Execute()
{
    UpdateTargetElements();
    // Does nothing when the text failed to parse or the map is empty.
    UpdateStyleTexts();
    return Document();
}
