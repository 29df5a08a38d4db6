#include "SourceUpdates/PerformHTMLUpdates.h"

#include "SourceUpdates/ReferencePaths.h"

// Every element is looked at: a file is named not only by links, images and
// scripts but by a picture's or a video's sources, a track, an embed, an
// image button, an iframe, an image map's areas, a quotation's cite and a
// formula's stand-in image.

PerformHTMLUpdates::PerformHTMLUpdates(const wxString& text, const ReferenceUpdateMap& updates,
                                       const wxString& originalPath, const wxString& newFolder)
    : PerformXMLUpdates(text, updates, originalPath, newFolder, wxArrayString())
{
    AddHtmlAttributeNames();
}

PerformHTMLUpdates::PerformHTMLUpdates(DomDocumentPtr document, const ReferenceUpdateMap& updates,
                                       const wxString& originalPath, const wxString& newFolder)
    : PerformXMLUpdates(std::move(document), updates, originalPath, newFolder, wxArrayString())
{
    AddHtmlAttributeNames();
}

void PerformHTMLUpdates::AddHtmlAttributeNames()
{
    for (const wxString& name : ReferencePaths::ChapterFileAttributeNames()) {
        AddAttributeName(name);
    }
}

DomDocumentPtr PerformHTMLUpdates::Execute()
{
    UpdateTargetElements();
    UpdateStyleTexts();
    return Document();
}
