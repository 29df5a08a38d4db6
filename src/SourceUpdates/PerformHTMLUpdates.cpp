#include "SourceUpdates/PerformHTMLUpdates.h"

#include <wx/tokenzr.h>

namespace {

const wxString HtmlElementNames = "audio:link:a:img:image:script:video:object";
// Beside href and src: an object's file and a video's poster image.
const char* const HtmlAttributeNames[] = {"data", "poster"};

} // namespace

PerformHTMLUpdates::PerformHTMLUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                       const wxString& originalPath, const wxString& newFolder)
    : PerformXMLUpdates(text, updates, originalPath, newFolder, wxSplit(HtmlElementNames, ':', '\\'))
{
    AddHtmlAttributeNames();
}

PerformHTMLUpdates::PerformHTMLUpdates(DomDocumentPtr document, const ReferenceUpdateMap& updates,
                                       const wxString& originalPath, const wxString& newFolder)
    : PerformXMLUpdates(std::move(document), updates, originalPath, newFolder, wxSplit(HtmlElementNames, ':', '\\'))
{
    AddHtmlAttributeNames();
}

void PerformHTMLUpdates::AddHtmlAttributeNames()
{
    for (const char* name : HtmlAttributeNames) {
        AddAttributeName(name);
    }
}

DomDocumentPtr PerformHTMLUpdates::Execute()
{
    UpdateTargetElements();
    UpdateStyleTexts();
    return Document();
}
