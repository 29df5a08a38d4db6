#include "SourceUpdates/PerformNCXUpdates.h"

// Every element: beside the content elements' src, the head may link a
// style sheet and a label may show an image or play a sound.
PerformNCXUpdates::PerformNCXUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                     const wxString& originalPath, const wxString& newFolder)
    : PerformXMLUpdates(text, updates, originalPath, newFolder, wxArrayString())
{
}
