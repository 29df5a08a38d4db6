// The main frame's commands on the book as a whole and its handlers of the
// two side panes' tree events.

#include <exception>
#include <set>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

#include "BookModel/FileKinds.h"
#include "Controls/AboutDialog.h"
#include "Controls/ThemeBitmap.h"
#include "BookModel/FolderKeeper.h"
#include "Dialogs/DlgCheckEPUB.h"
#include "Dialogs/DlgContents.h"
#include "Dialogs/DlgShowImage.h"
#include "Dialogs/OwnedDialog.h"
#include "Dialogs/MetaEditor.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/MainFrame.h"
#include "MainUI/TableOfContents.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/Resource.h"
#include "ResourceObjects/TextResource.h"
#include "SourceUpdates/ReferencedFiles.h"
#include "Tabs/ContentTab.h"
#include "Tabs/TabManager.h"
#include "Util/AppConstants.h"
#include "Util/TextFiles.h"
#include "Xml/XmlFailureText.h"

namespace {

const wxSize AboutBoxSizeWithoutSkin(400, 300);

/// Counts one more for the life of the object.
class ScopedCount
{
public:
    explicit ScopedCount(int& count) : m_count(count) { ++m_count; }
    ~ScopedCount() { --m_count; }
    ScopedCount(const ScopedCount&) = delete;
    ScopedCount& operator=(const ScopedCount&) = delete;

private:
    int& m_count;
};

bool IsImageFileName(const wxString& name)
{
    const wxString extension = LowerCaseExtension(name);
    return !extension.empty() && ImageExtensionList.Index(extension) != wxNOT_FOUND;
}

} // namespace

void MainFrame::OnAddBlankHtml(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    // The blank page alone is no change worth a question on closing, but the
    // changes made before it still are.
    const bool wasModified = m_book->IsModified();
    m_book->Attach(this);
    m_book->AddNewBlankHtmlFile();
    ReloadBookBrowser(m_book);
    m_book->SetModified(wasModified);
    m_statusBar->SetStatusText("Add New Blank Html.", 0);
}

void MainFrame::OnAddExistingFiles(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    try {
        m_bookBrowser->AddFilesFromDisk(false);
    } catch (...) {
        ReportAddFailure(std::current_exception());
    }
}

void MainFrame::ReportAddFailure(std::exception_ptr failure)
{
    wxMessageBox(wxString::Format("The files could not all be added: %s", DescribeXmlFailure(failure)),
                 "Information", wxOK | wxICON_INFORMATION);
    // The files added before the failure are in the book; the tree shows
    // them when the package document still reads.
    try {
        m_bookBrowser->RebuildKeepingExpansion();
    } catch (...) {
    }
}

void MainFrame::OnMetadata(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    // The caption ends in a full-width colon (U+FF1A), written as UTF-8 so that it
    // shows the same under any locale.
    auto* editor = new MetaEditor(this, wxID_ANY, wxString::FromUTF8("Metadata Editor\xEF\xBC\x9A"),
                                  wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE);
    if (editor->AttachBook(m_book)) {
        editor->ShowModal();
    }
    editor->Destroy();
}

void MainFrame::OnEditToc(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    wxArrayString names;
    for (Resource* chapter : m_bookBrowser->GetTextResources()) {
        names.Add(chapter->GetFilename());
    }
    OwnedDialog<DlgContents> dialog(new DlgContents(this, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                                    wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER));
    dialog->SetHtmlFiles(names);
    std::vector<TocEntry> entries;
    TableOfContents::ReadEntriesFromNcx(entries, TocSourceNcxPath());
    dialog->SetEntries(entries);
    // Rewriting an unchanged table would still renumber its points and drop
    // their other attributes: only an edit is written.
    if (dialog->ShowModal() != wxID_OK || !dialog->HasChanges()) {
        return;
    }
    std::vector<TocEntry> edited;
    dialog->GetEntries(edited);
    const NcxFileEdits::ReadingOrder order = NcxReadingOrder();
    // The save copies the source NCX into the book, so the edit is only kept
    // once that file took it; the panel's file follows only then.
    for (const wxString& path : {m_book->GetSourceNcxPath(), m_book->GetNcxPath()}) {
        // A book that was not imported has no source NCX: its own is the one.
        if (path.empty()) {
            continue;
        }
        bool noNavMap = false;
        if (!TableOfContents::WriteEntriesToNcx(edited, path, &noNavMap, order)) {
            const wxString message =
                noNavMap ? wxString::Format("The table of contents could not be written to \"%s\": the file has no "
                                            "navMap to hold the entries. The file was left as it was.",
                                            path)
                         : wxString::Format("The table of contents could not be written to \"%s\".", path);
            wxMessageBox(message, PRODUCT_FULL_NAME, wxOK | wxICON_ERROR);
            return;
        }
    }
    RefreshTableOfContents();
}

void MainFrame::OnValidate(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    // The search reads the chapters' texts, so every open page goes into its chapter first.
    const std::vector<ContentTab*> unstored = m_tabManager->SaveAllTabs();
    if (!unstored.empty()) {
        wxMessageBox(wxString::Format("The page of \"%s\" could not be stored into its chapter, so the book "
                                      "was not checked.",
                                      unstored.front()->GetFilename()),
                     PRODUCT_FULL_NAME, wxOK | wxICON_ERROR);
        return;
    }
    OwnedDialog<DlgCheckEPUB> dialog(new DlgCheckEPUB(this, wxID_ANY, "CheckEPUB", wxDefaultPosition,
                                                      wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER));
    wxArrayString results = m_book->GetOpfResource()->CheckStructure();
    for (const wxString& unused : FindUnusedImages()) {
        results.Add(unused);
    }
    dialog->AddResults(results);
    dialog->ShowModal();
}

wxArrayString MainFrame::FindUnusedImages() const
{
    std::set<wxString> used;
    for (TextResource* referrer : FilesThatRefer()) {
        const std::set<wxString> named = ReferencedFiles::BookPathsOf(*referrer);
        used.insert(named.begin(), named.end());
    }
    // The NCX the save writes is a file of its own, and an imported one may
    // still name its files as they lay in the source book: there an image
    // counts as used by its file name alone.
    std::set<wxString> namedByNcx;
    wxString ncxText;
    if (ReadWholeTextFile(TocSourceNcxPath(), ncxText)) {
        for (const wxString& path : ReferencedFiles::BookPaths(ncxText, wxString())) {
            namedByNcx.insert(path.AfterLast('/'));
        }
    }
    wxArrayString results;
    for (Resource* image : m_bookBrowser->GetImageResources()) {
        const wxString name = image->GetFilename();
        if (IsImageFileName(name) && used.count(image->GetBookRelativePath()) == 0 && namedByNcx.count(name) == 0) {
            results.Add("OEBPS/Images/" + name + "|" +
                        wxString::Format("This resource is present in the OPF <mainfest>,but it's not "
                                         "reachable(it's unused)."));
        }
    }
    return results;
}

void MainFrame::OnShowBookBrowser(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    ShowPane(BookBrowserPaneName);
}

void MainFrame::OnShowTableOfContents(wxCommandEvent&)
{
    if (m_tabManager->GetTabCount() == 0) {
        ShowNoBookMessage();
        return;
    }
    ShowPane(TableOfContentsPaneName);
}

void MainFrame::OnAbout(wxCommandEvent&)
{
    m_statusBar->SetStatusText(GetProductLink(), 0);
    wxBitmap skin;
    {
        // A damaged skin leaves the plain box, with no error window over it.
        wxLogNull quiet;
        skin = LoadThemeBitmap("image/base/background.png", wxBITMAP_TYPE_PNG);
    }
    // Without its skin the box still needs a size that holds its controls,
    // or it could not be seen, let alone closed.
    const wxSize size = skin.IsOk() ? skin.GetSize() : AboutBoxSizeWithoutSkin;
    AboutDialog about;
    about.SetProductLink(GetProductLink());
    if (about.CreateSkinned(skin.IsOk() ? &skin : nullptr, nullptr, wxID_ANY, _("About"), wxDefaultPosition, size,
                            wxBORDER_NONE | wxFRAME_SHAPED)) {
        about.ShowModal();
    }
}

void MainFrame::OnHelp(wxCommandEvent&)
{
    wxLaunchDefaultBrowser(GetHelpAddress());
    m_statusBar->SetStatusText(GetHelpAddress(), 0);
}

void MainFrame::OnBrowserItemActivated(wxTreeEvent& event)
{
    const wxString label = m_bookBrowser->GetSelectedItemText();
    if (label.empty()) {
        return;
    }
    if (IsImageFileName(label)) {
        OwnedDialog<DlgShowImage> viewer(new DlgShowImage(this, wxID_ANY, "Show Image", wxDefaultPosition,
                                                          wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER));
        const wxString path = FindImagePath(label);
        if (!path.empty()) {
            viewer->ShowImage(path);
            viewer->ShowModal();
        }
        return;
    }
    m_statusBar->SetStatusText(label, 0);
    Resource* resource = m_bookBrowser->ResourceForItem(event.GetItem());
    if (!resource) {
        event.Skip();
        return;
    }
    {
        const ScopedCount opening(m_chaptersOpening);
        m_tabManager->OpenResource(resource);
    }
    if (!m_pendingRenameId.empty()) {
        // A rename chosen while the chapter opened waited for it.
        wxWakeUpIdle();
    }
}

void MainFrame::OnBrowserSelChanged(wxTreeEvent&)
{
    m_statusBar->SetStatusText(EMPTY_TEXT + m_bookBrowser->GetSelectedItemText(), 0);
    UpdateFileCounts();
}

void MainFrame::UpdateFileCounts()
{
    const size_t texts = m_bookBrowser->GetTextResources().size();
    const size_t images = m_bookBrowser->GetImageResources().size();
    if (texts > 0) {
        m_statusBar->SetStatusText(wxString::Format("Text : %d files", static_cast<int>(texts)), 1);
    }
    if (images > 0) {
        m_statusBar->SetStatusText(
            m_statusBar->GetStatusText(1) + wxString::Format(" , Images : %d files.", static_cast<int>(images)), 1);
    }
    if (texts > 0 && images == 0) {
        m_statusBar->SetStatusText(m_statusBar->GetStatusText(1) + " .", 1);
    }
}

wxString MainFrame::FindImagePath(const wxString& name) const
{
    // By the exact file name: "a.png" must not open "banana.png".
    for (Resource* image : m_bookBrowser->GetImageResources()) {
        if (image->GetFilename() == name) {
            return image->GetFullPath();
        }
    }
    return wxString();
}

wxString MainFrame::TocSourceNcxPath() const
{
    return m_book->GetSourceNcxPath().empty() ? m_book->GetNcxPath() : m_book->GetSourceNcxPath();
}

void MainFrame::OnTocSelChanged(wxTreeEvent& event)
{
    if (m_tocMuted) {
        return;
    }
    // The entry's own link decides the chapter: titles need not be unique.
    const wxString link = m_tableOfContents->GetItemSrc(event.GetItem());
    if (link.empty()) {
        return;
    }
    const wxString fileName = TableOfContents::LinkFileName(link);
    Resource* resource = m_bookBrowser->FindResourceByFilename(fileName);
    if (!resource) {
        wxMessageBox(wxString::Format("The file \"%s\" does not exist.", fileName), "Information",
                     wxOK | wxICON_INFORMATION);
        return;
    }
    ContentTab* current = m_tabManager->GetCurrentTab();
    if (current && current->GetFilename() != fileName) {
        m_tabManager->OpenResource(resource);
    }
    if (ContentTab* shown = m_tabManager->GetCurrentTab()) {
        shown->SetFocus();
    }
}
