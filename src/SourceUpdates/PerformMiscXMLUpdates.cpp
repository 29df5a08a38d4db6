#include "SourceUpdates/PerformMiscXMLUpdates.h"

#include "SourceUpdates/ReferencePaths.h"

namespace {

const wxString PageRootName = "html";

} // namespace

PerformMiscXMLUpdates::PerformMiscXMLUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                             const wxString& originalPath, const wxString& newFolder)
    : PerformXMLUpdates(text, updates, originalPath, newFolder, wxArrayString())
{
    AddAttributeName("textref");
}

bool PerformMiscXMLUpdates::IsPage() const
{
    const DomDocumentPtr& document = Document();
    return document && document->getDocumentElement() != nullptr &&
           DomUtil::GetNodeName(*document->getDocumentElement()).IsSameAs(PageRootName, false);
}

DomDocumentPtr PerformMiscXMLUpdates::Execute()
{
    // A page kept here (one no manifest item lists, or one the manifest does
    // not call a chapter) names files as a chapter does, in its style texts
    // too; it is not cleaned, as nothing of Misc is.
    const bool page = IsPage();
    if (page) {
        for (const wxString& name : ReferencePaths::ChapterFileAttributeNames()) {
            AddAttributeName(name);
        }
    }
    UpdateTargetElements();
    if (page) {
        UpdateStyleTexts();
    }
    return Document();
}
