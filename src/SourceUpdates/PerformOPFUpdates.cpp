#include "SourceUpdates/PerformOPFUpdates.h"

#include <wx/tokenzr.h>

namespace {

const wxString OpfElementNames = "item:reference:site";

} // namespace

PerformOPFUpdates::PerformOPFUpdates(const wxString& text, const ReferenceUpdateMap& xmlUpdates,
                                     const wxString& originalPath)
    : PerformXMLUpdates(text, xmlUpdates, originalPath, wxSplit(OpfElementNames, ':', '\\'))
{
}
