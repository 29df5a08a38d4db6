#include "SourceUpdates/PerformNCXUpdates.h"

#include <wx/tokenzr.h>

namespace {

const wxString NcxElementNames = "content";

} // namespace

PerformNCXUpdates::PerformNCXUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                     const wxString& originalPath, const wxString& newFolder)
    : PerformXMLUpdates(text, updates, originalPath, newFolder, wxSplit(NcxElementNames, ':', '\\'))
{
}
