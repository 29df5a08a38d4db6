#include "SourceUpdates/PerformMiscXMLUpdates.h"

PerformMiscXMLUpdates::PerformMiscXMLUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                             const wxString& originalPath, const wxString& newFolder)
    : PerformXMLUpdates(text, updates, originalPath, newFolder, wxArrayString())
{
    AddAttributeName("textref");
}
