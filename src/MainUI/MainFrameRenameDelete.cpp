// The main frame's renaming and deleting of book files from the "Book
// Browser": which names a file may take, what follows a new name (package
// document, references in chapters, style sheets and NCX files, open tabs),
// and what a deletion removes.

#include <algorithm>
#include <cstdint>
#include <exception>

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include "BookModel/FileKinds.h"
#include "BookModel/FolderKeeper.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/MainFrame.h"
#include "MainUI/NcxFileEdits.h"
#include "MainUI/TableOfContents.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/Resource.h"
#include "SourceUpdates/CssReferenceUpdater.h"
#include "SourceUpdates/ReferencePaths.h"
#include "SourceUpdates/ReferenceUpdates.h"
#include "SourceUpdates/ReferencedFiles.h"
#include "Tabs/ContentTab.h"
#include "Tabs/TabManager.h"
#include "Util/AppConstants.h"
#include "Util/TextFiles.h"
#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "Xml/XmlFailureText.h"


namespace {

const wxString LastChapterMessage = "EPUB file must be contain at least one HTML file !";

bool InList(const wxArrayString& list, const wxString& extension)
{
    return !extension.empty() && list.Index(extension) != wxNOT_FOUND;
}

bool IsImageName(const wxString& name) { return InList(ImageExtensionList, LowerCaseExtension(name)); }

bool IsTextName(const wxString& name)
{
    const wxString extension = LowerCaseExtension(name);
    return InList(TextExtensionList, extension) && !InList(ImageExtensionList, extension) &&
           !InList(SvgExtensionList, extension) && !InList(VideoExtensionList, extension) &&
           !InList(AudioExtensionList, extension);
}

bool IsMediaName(const wxString& name)
{
    const wxString extension = LowerCaseExtension(name);
    return InList(ImageExtensionList, extension) || InList(SvgExtensionList, extension) ||
           InList(VideoExtensionList, extension) || InList(AudioExtensionList, extension);
}

bool StyleSheetRefers(const wxString& css, const Resource& sheet, const wxString& bookPath)
{
    return ReferencedFiles::StyleSheetPaths(css, sheet.GetBookRelativePath().BeforeLast('/')).count(bookPath) != 0;
}

/// Whether a chapter, style sheet or SVG file may name the file, so that
/// deleting it could break them: any file of the book but the package
/// document and the NCX, a web font or script kept under Misc as much as an
/// image.
bool IsUsedByReference(const Resource& resource)
{
    return resource.Type() != Resource::OPFResourceType && resource.Type() != Resource::NCXResourceType;
}

// The chapter's text parsed; nothing when it is not well-formed.
DomDocumentPtr ParsedChapter(HTMLResource& chapter)
{
    try {
        return DomUtil::LoadTextIntoDocumentWithoutLocations(chapter.GetText());
    } catch (...) {
        return DomDocumentPtr();
    }
}

// The ids of the chapter's elements in document order, for placing its fragments.
wxArrayString ChapterIds(HTMLResource& chapter)
{
    const DomDocumentPtr document = ParsedChapter(chapter);
    return document && document->getDocumentElement() ? DomUtil::GetSubtreeIds(*document->getDocumentElement())
                                                       : wxArrayString();
}

// The text of the chapter's title element, blanks run together; else its file name.
wxString ChapterTitle(HTMLResource& chapter)
{
    wxString title;
    if (const DomDocumentPtr document = ParsedChapter(chapter)) {
        const std::vector<xercesc::DOMElement*> titles = DomUtil::GetElementsByLocalNameAnyNs(*document, "title");
        bool blank = false;
        for (wxUniChar c : titles.empty() ? wxString() : FromUtf16(titles.front()->getTextContent())) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                blank = true;
                continue;
            }
            if (blank && !title.empty()) {
                title += ' ';
            }
            blank = false;
            title += c;
        }
    }
    return title.empty() ? chapter.GetFilename() : title;
}

void ShowError(const wxString& message)
{
    wxMessageBox(message, PRODUCT_FULL_NAME, wxOK | wxICON_ERROR);
}

// Names are told apart as the import tells them apart: a file system that
// ignores case or Unicode form would hold the two as one file, and the saved
// book would hold both. Only the file itself may take a variant of its own
// name. False, with the file that has the name told, when the name is taken.
bool RefuseTakenName(const FolderKeeper& keeper, const Resource& renamed, const wxString& newName)
{
    const wxString newKey = FolderKeeper::NameKey(newName);
    wxString holder;
    for (Resource* other : keeper.ListResources()) {
        if (other != &renamed && FolderKeeper::NameKey(other->GetFilename()) == newKey) {
            holder = other->GetFilename();
            break;
        }
    }
    // A file that no resource stands for is not written over either.
    if (holder.empty() && newKey != FolderKeeper::NameKey(renamed.GetFilename()) &&
        wxFileName::Exists(renamed.GetFolderPath() + "/" + newName)) {
        holder = newName;
    }
    if (holder.empty()) {
        return true;
    }
    ShowError(wxString::Format("The book already has a file named \"%s\", so \"%s\" keeps its name.", holder,
                               renamed.GetFilename()));
    return false;
}

} // namespace

wxString MainFrame::KeepExtensionOnRename(const wxString& newName, const wxString& oldName)
{
    if (newName.empty() || oldName.empty()) {
        return wxString();
    }
    const wxString oldExtension = LowerCaseExtension(oldName);
    if (oldExtension.empty()) {
        return wxString();
    }
    const wxString newExtension = LowerCaseExtension(newName);
    if (newExtension == oldExtension) {
        return newName;
    }
    if (newExtension.empty()) {
        return newName + "." + oldExtension;
    }
    return newName.BeforeLast('.') + "." + oldExtension;
}

wxString MainFrame::BuildDeleteWarning(const wxArrayString& users, const wxString& name)
{
    wxString warning = "\"" + name + "\" is used by the following files: \r\n";
    for (size_t i = 0; i < users.size(); ++i) {
        warning += "\"" + users[i] + "\"" + (i + 1 < users.size() ? ",\r\n" : "\r\n");
    }
    return warning + "\r\nDo you still want to delete it ? ";
}

bool MainFrame::ConfirmDelete(const wxString& name)
{
    return wxMessageBox(wxString::Format("Are you sure you want to delete \"%s\" ? ", name), "Comfirmation",
                        wxYES_NO | wxICON_QUESTION, nullptr) == wxYES;
}

std::vector<TextResource*> MainFrame::FilesThatRefer() const
{
    std::vector<TextResource*> referrers;
    for (int type : {Resource::HTMLResourceType, Resource::CSSResourceType, Resource::SVGResourceType}) {
        for (Resource* resource : m_bookBrowser->GetFolderResources(type)) {
            // The "Images" folder holds the SVG files among the images.
            auto* text = dynamic_cast<TextResource*>(resource);
            if (text && resource->Type() == type) {
                referrers.push_back(text);
            }
        }
    }
    return referrers;
}

wxArrayString MainFrame::FindFilesUsing(const wxString& name) const
{
    wxArrayString users;
    Resource* used = m_bookBrowser->FindResourceByFilename(name);
    if (used == nullptr) {
        return users;
    }
    // By what the references resolve to: "a.jpg" is not used by a chapter that shows "banana.jpg".
    const wxString bookPath = used->GetBookRelativePath();
    for (TextResource* referrer : FilesThatRefer()) {
        if (referrer != used && ReferencedFiles::BookPathsOf(*referrer).count(bookPath) != 0) {
            users.Add(referrer->GetFilename());
        }
    }
    return users;
}

bool MainFrame::StoreTabsBefore(const wxString& action)
{
    const std::vector<ContentTab*> unstored = m_tabManager->SaveAllTabs();
    if (unstored.empty()) {
        return true;
    }
    ShowError(wxString::Format("The page of \"%s\" could not be stored into its chapter, so %s.",
                               unstored.front()->GetFilename(), action));
    return false;
}

void MainFrame::OnRename(wxCommandEvent&)
{
    const wxString label = m_bookBrowser->GetSelectedItemText();
    if (!BookBrowser::IsFileItemName(label) || !(IsTextName(label) || IsImageName(label))) {
        return;
    }
    // From the context menu the command comes while the menu still holds
    // the keyboard: an edit box opened now loses its focus as the menu
    // closes, and the tree ends the edit at once. It opens once the menu
    // has gone, on the file the menu was for. The file is kept, not its
    // item: a chapter tab opening meanwhile selects its own chapter, and a
    // rebuild of the tree frees the items.
    Resource* resource = m_bookBrowser->ResourceForItem(m_bookBrowser->GetTree()->GetSelection());
    if (resource == nullptr) {
        return;
    }
    m_pendingRenameId = resource->GetIdentifier();
    Unbind(wxEVT_IDLE, &MainFrame::BeginPendingRename, this);
    Bind(wxEVT_IDLE, &MainFrame::BeginPendingRename, this);
    wxWakeUpIdle();
}

void MainFrame::BeginPendingRename(wxIdleEvent& event)
{
    event.Skip();
    // Opening a chapter waits on the HTML engine, and the window takes clicks
    // meanwhile, so the menu may have been used while the chapter just
    // double-clicked was still opening. The opening goes on once the wait is
    // over and gives the keyboard to the chapter's view, which would end an
    // edit begun now: the edit waits until the chapter is open. Asking for
    // more idle time here would spin for the whole wait; the opening wakes
    // the idle time up again when it is done.
    if (m_chaptersOpening > 0) {
        return;
    }
    Unbind(wxEVT_IDLE, &MainFrame::BeginPendingRename, this);
    const wxString identifier = m_pendingRenameId;
    m_pendingRenameId.clear();
    // A file deleted meanwhile leaves nothing to rename; a tree that refuses
    // the edit leaves nothing to tell.
    if (m_bookBrowser->SelectResourceItem(identifier)) {
        static_cast<void>(m_bookBrowser->BeginRenameSelected());
    }
}

void MainFrame::OnBeginLabelEdit(wxTreeEvent&)
{
    if (BookBrowser::IsFileItemName(m_bookBrowser->GetSelectedItemText())) {
        m_statusBar->SetStatusText("Starting to edit Tree Item...", 0);
    }
}

void MainFrame::OnEndLabelEdit(wxTreeEvent& event)
{
    // The tree also ends an edit with a cancelled event and an empty label
    // (Escape, an unchanged label, the focus leaving after a veto): nothing to do.
    if (event.IsEditCancelled() || event.GetLabel().empty()) {
        return;
    }
    // The tree would write the typed label after this handler; the label the
    // item ends with is set here instead.
    event.Veto();
    const wxTreeItemId item = event.GetItem();
    try {
        m_bookBrowser->CommitRename(item);
        const wxString typed = event.GetLabel();
        const wxString oldName = m_book ? m_book->GetPendingRenameName() : wxString();
        Resource* resource = m_bookBrowser->ResourceForItem(item);
        // Folders, the package document, the NCX and files of other kinds keep
        // their names; the vetoed edit leaves their labels as they were.
        if (!BookBrowser::IsFileItemName(oldName) || resource == nullptr || resource->GetFilename() != oldName ||
            typed == oldName || !(IsTextName(oldName) || IsImageName(oldName))) {
            return;
        }
        const wxString newName = KeepExtensionOnRename(typed, oldName);
        if (newName.empty() || newName == oldName || !(IsTextName(newName) || IsImageName(newName))) {
            return;
        }
        // Another file's name, in whatever spelling, is told as such first.
        if (!RefuseTakenName(m_book->GetFolderKeeper(), *resource, newName)) {
            return;
        }
        const wxString invalid = BookBrowser::FindInvalidNameCharacter(newName);
        if (!invalid.empty()) {
            BookBrowser::ShowInvalidNameMessage(newName, invalid);
            return;
        }
        // Only a rename that happened is told: a refused one has said why.
        if (RenameBookFile(resource, newName)) {
            m_statusBar->SetStatusText("The item is \"" + newName + "\" after changed", 0);
            if (item.IsOk()) {
                m_bookBrowser->GetTree()->SetItemText(item, newName);
                event.SetLabel(newName);
            }
        }
    } catch (...) {
        ShowError(wxString::Format("The file could not be renamed: %s", DescribeXmlFailure(std::current_exception())));
    }
}

bool MainFrame::RenameBookFile(Resource* resource, const wxString& newName)
{
    const wxString oldName = resource->GetFilename();
    if (!RefuseTakenName(m_book->GetFolderKeeper(), *resource, newName)) {
        return false;
    }
    // The references are rewritten in the chapters' texts: every page goes into its chapter first.
    if (!StoreTabsBefore(wxString::Format("\"%s\" was not renamed", oldName))) {
        return false;
    }
    const wxString oldFullPath = resource->GetFullPath();
    const wxString oldBookPath = resource->GetBookRelativePath();
    if (!resource->Rename(newName)) {
        ShowError(wxString::Format("\"%s\" could not be renamed to \"%s\".", oldName, newName));
        return false;
    }
    try {
        m_book->ReplaceRenamedFileInOpf(newName, oldName);
    } catch (...) {
        // The package document still names the old file: so does the disk again.
        const wxString reason = DescribeXmlFailure(std::current_exception());
        if (resource->Rename(oldName)) {
            ShowError(wxString::Format("\"%s\" was not renamed: %s", oldName, reason));
        } else {
            ShowError(wxString::Format("The package document could not take the new name \"%s\" (%s), and the "
                                       "file could not get back its old name \"%s\".",
                                       newName, reason, oldName));
        }
        return false;
    }
    FollowRename(resource, oldFullPath, oldBookPath);
    m_book->SetModified(true);
    return true;
}

void MainFrame::FollowRename(Resource* renamed, const wxString& oldFullPath, const wxString& oldBookPath)
{
    const wxString newBookPath = renamed->GetBookRelativePath();
    ReferenceUpdateMap updates;
    updates[ReferencePaths::NormalisePath(oldFullPath)] = "../" + newBookPath;
    wxArrayString failures;

    std::vector<Resource*> changed;
    for (Resource* chapter : m_bookBrowser->GetTextResources()) {
        auto* html = dynamic_cast<HTMLResource*>(chapter);
        // The renamed chapter's links to itself resolve against its folder, which it keeps.
        const wxString referrerPath = chapter == renamed ? oldBookPath : chapter->GetBookRelativePath();
        if (!html || !ReferencedFiles::BookPaths(html->GetText(), referrerPath.BeforeLast('/')).count(oldBookPath)) {
            continue;
        }
        const std::uint64_t before = html->GetTextVersion();
        const wxString message =
            UpdateHtmlSourceReferences(html, updates, std::vector<HTMLResource*>(), html->GetFullPath());
        // A chapter kept as it came has its references rewritten in its text
        // as it stands, with the message that it is not well formed: it
        // failed only where a reference to the file is left.
        if (!message.empty() &&
            ReferencedFiles::BookPaths(html->GetText(), referrerPath.BeforeLast('/')).count(oldBookPath) != 0) {
            failures.Add(message);
        }
        if (!message.empty() && html->GetTextVersion() == before) {
            continue;
        }
        // What the chapter holds now is what its file and its tab must hold.
        if (!html->SaveToDisk(false)) {
            failures.Add(wxString::Format("%s could not be written.", html->GetFilename()));
        } else {
            changed.push_back(chapter);
        }
    }
    for (Resource* resource : m_bookBrowser->GetFolderResources(Resource::CSSResourceType)) {
        auto* sheet = dynamic_cast<TextResource*>(resource);
        if (!sheet) {
            continue;
        }
        const wxString text = sheet->IsTextSet() ? sheet->GetText() : ReadUtf8TextFile(sheet->GetFullPath());
        if (StyleSheetRefers(text, *sheet, oldBookPath)) {
            sheet->SetText(CssReferenceUpdater(text, updates, sheet->GetFullPath(), ReferenceFolderOf(*sheet)).Apply());
            if (!sheet->SaveToDisk(false)) {
                failures.Add(wxString::Format("%s could not be written.", sheet->GetFilename()));
            }
        }
    }
    // The save copies the imported book's NCX over the book's own: both follow.
    const wxString sourceNcx = m_book->GetSourceNcxPath();
    for (const wxString& path : {sourceNcx, m_book->GetNcxPath()}) {
        if (path.empty()) {
            continue;
        }
        bool written = NcxFileEdits::RetargetLinks(path, oldBookPath, newBookPath);
        if (written && path == sourceNcx) {
            // An imported NCX whose links name bare file names gets its folder only when it is copied.
            written = NcxFileEdits::RetargetLinks(path, oldBookPath.AfterLast('/'), newBookPath.AfterLast('/'));
        }
        if (!written) {
            failures.Add(wxString::Format("The table of contents \"%s\" could not be updated.", path));
        }
    }
    if (NCXResource* ncx = m_book->GetNcxResource()) {
        const wxString message = UpdateNcxReferences(ncx, updates, ncx->GetFullPath());
        if (!message.empty()) {
            failures.Add(message);
        }
    }
    RefreshTableOfContents();

    // Tabs show the stored texts again, the renamed file's tab with its new caption.
    ContentTab* current = m_tabManager->GetCurrentTab();
    Resource* currentResource = current ? current->GetResource() : nullptr;
    for (Resource* chapter : changed) {
        const int index = m_tabManager->FindTabForResource(chapter);
        if (index >= 0 && chapter != currentResource) {
            m_tabManager->RemoveTabAt(index);
            m_tabManager->OpenResource(chapter);
        }
    }
    if (currentResource && std::find(changed.begin(), changed.end(), currentResource) != changed.end()) {
        const int index = m_tabManager->FindTabForResource(currentResource);
        if (index >= 0) {
            m_tabManager->RemoveTabAt(index);
            m_tabManager->OpenResource(currentResource);
        }
    } else if (currentResource) {
        m_tabManager->OpenResource(currentResource);
    }
    const int renamedTab = m_tabManager->FindTabForResource(renamed);
    if (renamedTab >= 0) {
        m_tabManager->GetNotebook()->SetPageText(renamedTab, renamed->GetFilename());
    }
    if (!failures.empty()) {
        ShowError(wxString::Format("\"%s\" was renamed, but not every reference to it follows:\n%s",
                                   renamed->GetFilename(), wxJoin(failures, '\n')));
    }
}

void MainFrame::RefreshTableOfContents()
{
    // The NCX the editor reads and the save copies: an imported book's own
    // toc.ncx holds only the default table until the book is saved.
    m_tocMuted = true;
    m_tableOfContents->RefreshFromFile(TocSourceNcxPath());
    m_tocMuted = false;
}

NcxFileEdits::ReadingOrder MainFrame::NcxReadingOrder() const
{
    NcxFileEdits::ReadingOrder order;
    if (!m_book) {
        return order;
    }
    try {
        order.spine = m_book->GetOpfResource()->GetSpineOrderFilenames();
    } catch (...) {
        // A package document that cannot be read gives no order: the NCX keeps its own.
    }
    const BookPtr book = m_book;
    order.ids = [book](const wxString& fileName) {
        auto* chapter = dynamic_cast<HTMLResource*>(book->GetFolderKeeper().FindResourceByFilename(fileName));
        return chapter ? ChapterIds(*chapter) : wxArrayString();
    };
    return order;
}

void MainFrame::OnDelete(wxCommandEvent&)
{
    if (!m_book) {
        return;
    }
    try {
        size_t chapterNames = 0;
        size_t chapters = 0;
        for (Resource* chapter : m_bookBrowser->GetTextResources()) {
            chapterNames += IsTextName(chapter->GetFilename()) ? 1 : 0;
            chapters += chapter->Type() == Resource::HTMLResourceType ? 1 : 0;
        }
        const wxString name = m_bookBrowser->GetSelectedName();
        const wxTreeItemId item = m_bookBrowser->GetTree()->GetSelection();
        if (name.empty() || !BookBrowser::IsFileItemName(name) || !item.IsOk()) {
            return;
        }
        if ((IsImageName(name) || IsTextName(name)) && !ConfirmDelete(name)) {
            return;
        }
        Resource* resource = m_bookBrowser->ResourceForItem(item);
        const bool lastChapter = (IsTextName(name) && chapterNames <= 1) ||
                                 (resource && resource->Type() == Resource::HTMLResourceType && chapters <= 1);
        if (lastChapter || m_book->GetFolderKeeper().ListFilenames().size() <= 3) {
            wxMessageBox(LastChapterMessage, "Information", wxOK | wxCENTRE);
            return;
        }
        if (resource == nullptr || resource->GetFilename() != name) {
            return;
        }
        if (IsUsedByReference(*resource)) {
            // The warning reads the chapters' texts: every page goes into its chapter first.
            if (!StoreTabsBefore(wxString::Format("\"%s\" was not deleted", name))) {
                return;
            }
            const wxArrayString users = FindFilesUsing(name);
            if (!users.empty() && wxMessageBox(BuildDeleteWarning(users, name), "Question",
                                               wxYES_NO | wxICON_QUESTION, nullptr) != wxYES) {
                return;
            }
        }
        DeleteBookFile(item, resource);
    } catch (...) {
        ShowError(wxString::Format("The file could not be deleted: %s", DescribeXmlFailure(std::current_exception())));
    }
}

void MainFrame::DeleteBookFile(const wxTreeItemId& item, Resource* resource)
{
    const wxString name = resource->GetFilename();
    const wxString bookPath = resource->GetBookRelativePath();
    // The package document goes first: when it cannot be read, nothing is deleted.
    m_book->GetOpfResource()->RemoveFileEntries(bookPath);
    m_book->SetModified(true);

    wxArrayString failures;
    if (resource->Type() == Resource::HTMLResourceType) {
        const NcxFileEdits::ReadingOrder order = NcxReadingOrder();
        // An NCX whose only entries led into the chapter leads to the first one left instead.
        NcxFileEdits::StandIn standIn;
        for (const wxString& fileName : order.spine) {
            auto* chapter = dynamic_cast<HTMLResource*>(m_book->GetFolderKeeper().FindResourceByFilename(fileName));
            if (chapter != nullptr && chapter != resource) {
                standIn = {ChapterTitle(*chapter), fileName};
                break;
            }
        }
        for (const wxString& path : {m_book->GetSourceNcxPath(), m_book->GetNcxPath()}) {
            if (!path.empty() && !NcxFileEdits::RemoveLinksTo(path, bookPath, order, standIn)) {
                failures.Add(path);
            }
        }
        RefreshTableOfContents();
    }
    if (!IsMediaName(name)) {
        // The tab goes without storing its page: the chapter is gone. The
        // notebook keeps a page, so another chapter opens first.
        const int index = m_tabManager->FindTabForResource(resource);
        if (index >= 0 && m_tabManager->GetTabCount() == 1) {
            for (Resource* chapter : m_bookBrowser->GetTextResources()) {
                if (chapter != resource && chapter->Type() == Resource::HTMLResourceType) {
                    m_tabManager->OpenResource(chapter);
                    break;
                }
            }
        }
        const int shown = m_tabManager->FindTabForResource(resource);
        if (shown >= 0) {
            m_tabManager->RemoveTabAt(shown);
        }
    }
    // Opening a tab may have moved the browser's selection.
    m_bookBrowser->GetTree()->SelectItem(item);
    m_bookBrowser->DeleteSelectedFile();
    UpdateFileCounts();
    if (!failures.empty()) {
        ShowError(wxString::Format("\"%s\" was deleted, but the table of contents \"%s\" still names it.", name,
                                   failures.front()));
    }
}
