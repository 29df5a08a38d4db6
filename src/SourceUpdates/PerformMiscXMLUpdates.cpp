#include "SourceUpdates/PerformMiscXMLUpdates.h"

PerformMiscXMLUpdates::PerformMiscXMLUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                             const wxString& originalPath)
    : PerformXMLUpdates(text, updates, originalPath, wxArrayString())
{
    AddAttributeName("textref");
}
