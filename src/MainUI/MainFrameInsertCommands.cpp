// The main frame's commands that bring files into the book and into the
// current chapter: Add Image File, Insert Image, Hyperlink and Cover.

#include <algorithm>
#include <exception>

#include <wx/msgdlg.h>
#include <wx/statusbr.h>

#include "BookModel/FolderKeeper.h"
#include "Dialogs/DlgCoverPic.h"
#include "Dialogs/OwnedDialog.h"
#include "Dialogs/SelectFiles.h"
#include "Dialogs/SelectHyperlink.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/MainFrame.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/Resource.h"
#include "Tabs/FlowTab.h"
#include "Tabs/TabManager.h"
#include "Util/AppConstants.h"
#include "Util/UriText.h"
#include "Util/XmlEscape.h"
#include "Xml/XmlFailureText.h"

namespace {

const wxString NoFilePlaceMessage = "You cannot insert a file at this position.";
const wxString NoLinkPlaceMessage = "You cannot insert a link at this position.";

// The largest cover page image; each side is capped on its own.
const int CoverWidthCap = 263;
const int CoverHeightCap = 347;

// The cover page a book may already have: an imported book's, or the one
// this program makes.
const wxString ImportedCoverPageName = "cover.xhtml";

void ShowRefusal(const wxString& message)
{
    wxMessageBox(message, PRODUCT_FULL_NAME, wxOK | wxCENTRE);
}

/// The tag that shows the resource in a chapter one folder below the book's
/// root; empty for a file that no media tag shows. The reference is a URI
/// (blanks, "#" and "%" in names escaped), then escaped for the markup.
wxString MediaTag(const Resource& resource)
{
    const wxString src = EscapeXmlAttribute("../" + PercentEncodePath(resource.GetBookRelativePath()));
    const wxString name = resource.GetFilename();
    const wxString label = EscapeXmlAttribute(name.Contains(".") ? name.BeforeLast('.') : name);
    switch (resource.Type()) {
    case Resource::ImageResourceType:
    case Resource::SVGResourceType:
        return wxString::Format("<img alt=\"%s\" src=\"%s\"/>", label, src);
    case Resource::VideoResourceType:
        return wxString::Format("<video controls=\"controls\" src=\"%s\">%s</video>", src, label);
    case Resource::AudioResourceType:
        return wxString::Format("<audio controls=\"controls\" src=\"%s\">%s</audio>", src, label);
    default:
        return wxString();
    }
}

/// For each path, the name the book gave the file at the same place of `listed`;
/// a path that is not listed, or that the book did not take, gives nothing.
wxArrayString NamesOfPaths(const wxArrayString& paths, const wxArrayString& listed, const wxArrayString& names)
{
    wxArrayString result;
    for (const wxString& path : paths) {
        const int at = listed.Index(path, true);
        if (at != wxNOT_FOUND && static_cast<size_t>(at) < names.size() && !names[at].empty()) {
            result.Add(names[at]);
        }
    }
    return result;
}

} // namespace

void MainFrame::OnAddImageFiles(wxCommandEvent&)
{
    m_statusBar->SetStatusText("Loading ......", 0);
    try {
        m_bookBrowser->AddImagesFromDisk();
    } catch (...) {
        ReportAddFailure(std::current_exception());
    }
    m_statusBar->SetStatusText("Loading file finished.", 0);
    UpdateFileCounts();
}

void MainFrame::OnInsertImage(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    m_tabManager->SaveAllTabs();
    m_statusBar->SetStatusText(wxEmptyString, 0);
    ContentTab* tab = m_tabManager->GetCurrentTab();
    if (!tab || !tab->IsEditState()) {
        ShowRefusal(NoFilePlaceMessage);
        return;
    }
    const std::vector<Resource*> images = m_bookBrowser->GetImageResources();
    OwnedDialog<SelectFiles> picker(new SelectFiles(this, wxID_ANY, "Insert Image"));
    picker->SetFiles(images, m_lastInsertedFile);
    if (picker->ShowModal() != wxID_OK) {
        return;
    }
    const wxArrayString listed = picker->GetListedPaths();
    const wxArrayString selected = picker->GetSelectedPaths();
    picker.reset();
    try {
        // A file from disk may come in under another name than its own (the
        // book has one of that name): the rows are matched by their paths.
        const wxArrayString names = m_bookBrowser->AddFilesToBook(listed);
        // With no row selected there is nothing to insert, and nothing to refuse.
        if (!selected.empty()) {
            InsertMediaTags(NamesOfPaths(selected, listed, names));
        }
        if (listed.size() != images.size()) {
            m_bookBrowser->RebuildKeepingExpansion();
        }
    } catch (...) {
        ReportAddFailure(std::current_exception());
    }
    UpdateFileCounts();
}

void MainFrame::InsertMediaTags(const wxArrayString& names)
{
    auto* tab = dynamic_cast<FlowTab*>(m_tabManager->GetCurrentTab());
    if (names.empty() || !tab) {
        ShowRefusal(NoFilePlaceMessage);
        return;
    }
    if (tab->IsEditState()) {
        bool inserted = false;
        for (const wxString& name : names) {
            Resource* resource = m_book->GetFolderKeeper().FindResourceByFilename(name);
            if (!resource) {
                continue;
            }
            const wxString tag = MediaTag(*resource);
            if (!tag.empty() && tab->InsertHtml(tag)) {
                inserted = true;
            }
        }
        if (!inserted) {
            ShowRefusal(NoFilePlaceMessage);
        }
    }
    m_lastInsertedFile = names.Last();
}

void MainFrame::OnInsertHyperlink(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    m_tabManager->SaveAllTabs();
    m_statusBar->SetStatusText(wxEmptyString, 0);
    auto* tab = dynamic_cast<FlowTab*>(m_tabManager->GetCurrentTab());
    if (!tab || !tab->QueryWebViewFlag()) {
        ShowRefusal(NoLinkPlaceMessage);
        return;
    }
    OwnedDialog<SelectHyperlink> picker(new SelectHyperlink(this, wxID_ANY, "Insert Hyperlink Target",
                                                            wxDefaultPosition, wxDefaultSize,
                                                            wxDEFAULT_DIALOG_STYLE));
    picker->SetTargets(tab->GetDefaultLinkTarget(), tab->GetResource(), m_bookBrowser->GetTextResources(), m_book);
    if (picker->ShowModal() != wxID_OK) {
        return;
    }
    const wxString target = picker->TargetText();
    picker.reset();
    // A link to nowhere would only wrap the selection in an empty anchor.
    if (target.empty()) {
        return;
    }
    if (target.Contains("<") || target.Contains(">")) {
        ShowRefusal("Link is invalid - cannot contain '<' or '>'");
        return;
    }
    if (!tab->InsertHyperlink(target)) {
        ShowRefusal(NoLinkPlaceMessage);
    }
}

void MainFrame::OnAddCover(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    const std::vector<Resource*> images = m_bookBrowser->GetImageResources();
    if (images.empty()) {
        wxMessageBox("Please right-click Image item on Book Browser window, select \"Add Image File\" from the "
                     "context menu to add the image files before adding cover.",
                     wxEmptyString, wxOK | wxICON_INFORMATION, this);
        return;
    }
    OwnedDialog<DlgCoverPic> chooser(new DlgCoverPic(this, wxID_ANY, "Add Cover"));
    chooser->SetResources(images, m_lastInsertedFile);
    const std::vector<Resource*> chapters = m_bookBrowser->GetTextResources();
    // A second cover page would stand beside the first in the spine and the
    // guide: an imported book's cover page and this program's own both count.
    if (std::any_of(chapters.begin(), chapters.end(), [](Resource* chapter) {
            return chapter->GetFilename() == ImportedCoverPageName || chapter->GetFilename() == COVER_PAGE_NAME;
        })) {
        wxMessageBox("Please go to Text item and delete Cover.xhtml file on the Book Browser window first !",
                     wxEmptyString, wxOK | wxICON_INFORMATION, this);
        return;
    }
    if (chooser->ShowModal() != wxID_OK) {
        return;
    }
    int width = chooser->GetImageWidth();
    int height = chooser->GetImageHeight();
    const wxString name = chooser->GetSelectedName();
    chooser.reset();
    if (name.empty()) {
        return;
    }
    // An SVG or an image that does not decode has no size: it gets the largest.
    width = width <= 0 ? CoverWidthCap : std::min(width, CoverWidthCap);
    height = height <= 0 ? CoverHeightCap : std::min(height, CoverHeightCap);
    try {
        OPFResource* opf = m_book->GetOpfResource();
        const wxString imageId = opf->GetImageManifestID(name);
        if (!imageId.empty()) {
            opf->SetCoverMeta(imageId);
        }
        m_book->Attach(this);
        HTMLResource* page = m_book->AddImagePageFile("../Images/" + PercentEncodePath(name), width, height,
                                                      COVER_PAGE_NAME);
        // The guide and the spine name the page the book holds, under the
        // name the registry gave it.
        opf->AddGuideReference(page->GetFilename(), "Cover", "cover");
        opf->MoveSpineItemrefsToFront(opf->GetManifestIDForResource(*page, opf->ParseDocument().get()));
        // The new page is a change of the book: the modified flag it set stays,
        // so closing asks before the cover is lost.
        ReloadBookBrowser(m_book);
    } catch (...) {
        wxMessageBox(wxString::Format("The cover could not be added: %s", DescribeXmlFailure(std::current_exception())),
                     PRODUCT_FULL_NAME, wxOK | wxICON_ERROR);
    }
}
