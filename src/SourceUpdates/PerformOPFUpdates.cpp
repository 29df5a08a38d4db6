/*
 * Passes no element names to the base, so every element's href and src attributes are rewritten.
 */
#include "SourceUpdates/PerformOPFUpdates.h"

PerformOPFUpdates::PerformOPFUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                     const wxString& originalPath, const wxString& newFolder)
    : PerformXMLUpdates(text, updates, originalPath, newFolder, wxArrayString())
{
}
