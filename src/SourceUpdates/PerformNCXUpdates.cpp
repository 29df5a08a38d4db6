#include "SourceUpdates/PerformNCXUpdates.h"

#include <wx/tokenzr.h>

namespace {

const wxString NcxElementNames = "content";

} // namespace

PerformNCXUpdates::PerformNCXUpdates(const wxString& text, const ReferenceUpdateMap& xmlUpdates,
                                     const wxString& originalPath)
    : PerformXMLUpdates(text, xmlUpdates, originalPath, wxSplit(NcxElementNames, ':', '\\'))
{
}
