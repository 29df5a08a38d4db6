/*
 * Builds and edits the book's file tree. Each fill drops pending events, recreates the hidden root
 * and seven folders, and adds one item per resource. Each item carries a sort key, the resource
 * identifier and an insertion number. Items map back to resources through that identifier, looked
 * up in the book's FolderKeeper, so an item whose resource is gone yields null. Renames and
 * replacements work on the selected item, and while the label editor is open, changes to the
 * edited item are deferred with CallAfter.
 */
#include "MainUI/BookBrowser.h"

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wupdlock.h>

#include "BookModel/FolderKeeper.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/Resource.h"
#include "Util/AppConstants.h"

// Carries a copy of the right-click event, queued so the menu opens after the click.
wxDEFINE_EVENT(wxEVT_TREE_CONTEXT_MENU, wxTreeEvent);

wxIMPLEMENT_CLASS(BookBrowser, wxPanel);

wxBEGIN_EVENT_TABLE(BookBrowser, wxPanel)
    EVT_TREE_ITEM_MENU(wxID_ANY, BookBrowser::OnItemMenu)
    wx__DECLARE_EVT1(wxEVT_TREE_CONTEXT_MENU, wxID_ANY, wxTreeEventHandler(BookBrowser::OnContextMenu))
wxEND_EVENT_TABLE()

namespace {

// In the order of the Folder enumeration, which is the order on screen.
const char* const FolderLabels[] = {"Text", "Styles", "Images", "Fonts", "Misc", "Audio", "Video"};

// Refused by IsFileItemName, like the folder labels.
const char* const PackageFileNames[] = {"content.opf", "toc.ncx"};

// The root is hidden, so the folders and package files show as top-level items.
const long TreeStyle =
    wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_LINES_AT_ROOT | wxTR_TWIST_BUTTONS | wxTR_EDIT_LABELS | wxTR_HIDE_ROOT;

/// The wait cursor for the life of the object.
class WaitCursor
{
public:
    // The destructor restores the default cursor with wxNullCursor.
    WaitCursor() { wxSetCursor(wxCursor(wxCURSOR_WAIT)); }
    ~WaitCursor() { wxSetCursor(wxNullCursor); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

bool IsAllowedNameCharacter(const wxString& character)
{
    // A file name must survive the locale's narrow encoding unchanged and in
    // plain ASCII; a character the locale cannot encode is refused as well.
    const wxCharBuffer narrow = character.mb_str(wxConvLibc);
    // A character the locale cannot convert gives an empty buffer and is refused.
    if (narrow.length() == 0) {
        return false;
    }
    // Every byte must be ASCII; "é" under a Latin-1 locale becomes one byte above 0x7F.
    for (size_t i = 0; i < narrow.length(); ++i) {
        if (static_cast<unsigned char>(narrow[i]) >= 0x80) {
            return false;
        }
    }
    // IsWord accepts letters; digits reach IsNumber below.
    if (character.IsWord() || character == "." || character == "-" || character == "_") {
        return true;
    }
    // IsNumber takes a lone sign for a number.
    if (character == "+") {
        return false;
    }
    // A single digit passes; a space or slash is refused.
    return character.IsNumber();
}

} // namespace

BookBrowser::BookBrowser(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    // 200 by 400 is only the starting size; the sizer stretches the tree over the panel.
    m_tree = new CustomSortTreeCtrl(this, GetId(), wxDefaultPosition, wxSize(200, 400), TreeStyle);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tree, 1, wxEXPAND);
    SetSizer(sizer);
}

BookBrowser::~BookBrowser() = default;

void BookBrowser::SetContextMenu(wxMenu* menu)
{
    m_contextMenu = menu;
}

void BookBrowser::AttachBookAndOpenFirst(const BookPtr& book)
{
    AttachBookAndOpen(book, false);
}

void BookBrowser::AttachBookAndOpenLast(const BookPtr& book)
{
    AttachBookAndOpen(book, true);
}

void BookBrowser::AttachBookAndOpen(const BookPtr& book, bool openLast)
{
    m_book = book;
    {
        // Drawing is frozen only while filling and sorting; the lock ends before the chapter is
        // opened.
        wxWindowUpdateLocker frozen(m_tree);
        FillTree();
        // Every folder is sorted here, while Rebuild sorts only Text and Images.
        for (Folder folder : {StylesFolder, ImagesFolder, FontsFolder, MiscFolder, AudioFolder, VideoFolder,
                              TextFolder}) {
            SortFolder(folder);
        }
    }
    OpenTextChild(openLast);
}

void BookBrowser::OpenTextChild(bool last)
{
    // Invalid before the first fill.
    const wxTreeItemId text = m_folders[TextFolder];
    if (!text.IsOk()) {
        return;
    }
    m_tree->Expand(text);
    wxTreeItemIdValue cookie;
    // The cookie is needed only for GetFirstChild.
    const wxTreeItemId chapter = last ? m_tree->GetLastChild(text) : m_tree->GetFirstChild(text, cookie);
    if (!chapter.IsOk()) {
        return;
    }
    m_tree->SelectItem(chapter);
    // Handled from the event loop, after the caller has finished setting the
    // book up; the event finds no handler here and travels up to the frame.
    GetEventHandler()->QueueEvent(new wxTreeEvent(wxEVT_TREE_ITEM_ACTIVATED, m_tree, chapter));
}

void BookBrowser::RebuildKeepingExpansion()
{
    const wxTreeItemId& text = m_folders[TextFolder];
    const wxTreeItemId& images = m_folders[ImagesFolder];
    // Read before Rebuild deletes the folder items; the new items in m_folders are expanded
    // afterwards.
    const bool textExpanded = text.IsOk() && m_tree->IsExpanded(text);
    const bool imagesExpanded = images.IsOk() && m_tree->IsExpanded(images);
    WaitCursor wait;
    Rebuild();
    if (textExpanded) {
        m_tree->Expand(m_folders[TextFolder]);
    }
    if (imagesExpanded) {
        m_tree->Expand(m_folders[ImagesFolder]);
    }
}

void BookBrowser::Rebuild()
{
    // Other folders keep the order the FolderKeeper listed them in.
    FillTree();
    SortFolder(TextFolder);
    SortFolder(ImagesFolder);
}

void BookBrowser::FillTree()
{
    CreateFolderNodes();
    // Without a book, only the empty folders remain.
    if (!m_book) {
        return;
    }
    const OPFResource* opf = m_book->GetOpfResource();
    const std::vector<Resource*> resources = m_book->GetFolderKeeper().ListResources();
    // The spine is read once for the whole tree: once per chapter, the
    // package document was parsed as many times as the book has chapters.
    std::vector<const Resource*> chapters;
    // Collected in the same order as the loop below meets them, so the nth spine index belongs to
    // the nth HTML resource.
    for (const Resource* resource : resources) {
        if (resource->Type() == Resource::HTMLResourceType) {
            chapters.push_back(resource);
        }
    }
    // Without a package document or chapters the vector stays empty, and the loop then never
    // indexes it.
    const std::vector<int> spineIndexes =
        opf != nullptr && !chapters.empty() ? opf->GetSpineIndexes(chapters) : std::vector<int>();
    size_t chapter = 0;
    for (Resource* resource : resources) {
        // Non-chapters, and chapters when there is no package document, all get key 1.
        int sortKey = 1;
        if (resource->Type() == Resource::HTMLResourceType && opf != nullptr) {
            sortKey = spineIndexes[chapter++];
        }
        // The tree owns the item data; its identifier is what ResourceForItem looks up.
        m_tree->AppendItem(ParentForType(resource->Type()), resource->GetFilename(), -1, -1,
                           NewItemData(sortKey, resource->GetIdentifier()));
    }
}

void BookBrowser::CreateFolderNodes()
{
    // A queued activation, a posted menu or a deferred label repair still
    // names items of the old tree; none of them may outlive it.
    DeletePendingEvents();
    // Every stored item id goes stale here; the root and folders are made anew below.
    m_tree->DeleteAllItems();
    // Insertion numbers restart at 0 with each fill.
    m_addedItems = 0;
    m_root = m_tree->AddRoot("Book Browser");
    for (int folder = 0; folder < FolderCount; ++folder) {
        // Appended in enumeration order, so Text is the root's first child, as SelectTextItem
        // assumes.
        m_folders[folder] = m_tree->AppendItem(m_root, FolderLabels[folder]);
    }
}

void BookBrowser::SortFolder(Folder folder)
{
    if (m_folders[folder].IsOk()) {
        m_tree->SortChildren(m_folders[folder]);
    }
}

wxTreeItemId BookBrowser::ParentForType(int type) const
{
    // The package document and NCX sit under the hidden root, beside the folders.
    if (type == Resource::OPFResourceType || type == Resource::NCXResourceType) {
        return m_root;
    }
    const wxTreeItemId folder = FolderForType(type);
    // A type without a folder lands in Misc.
    return folder.IsOk() ? folder : m_folders[MiscFolder];
}

wxTreeItemId BookBrowser::FolderForType(int type) const
{
    switch (type) {
    case Resource::HTMLResourceType:
        return m_folders[TextFolder];
    case Resource::CSSResourceType:
        return m_folders[StylesFolder];
    case Resource::ImageResourceType:
    case Resource::SVGResourceType:
        return m_folders[ImagesFolder];
    case Resource::FontResourceType:
        return m_folders[FontsFolder];
    case Resource::MiscTextResourceType:
        return m_folders[MiscFolder];
    case Resource::AudioResourceType:
        return m_folders[AudioFolder];
    case Resource::VideoResourceType:
        return m_folders[VideoFolder];
    default:
        // An invalid id: ParentForType then picks Misc, and GetFolderResources returns nothing.
        return wxTreeItemId();
    }
}

int BookBrowser::FolderIndex(const wxTreeItemId& item) const
{
    for (int folder = 0; folder < FolderCount; ++folder) {
        // Before the first fill the ids are default and invalid, so nothing matches.
        if (m_folders[folder].IsOk() && m_folders[folder] == item) {
            return folder;
        }
    }
    return -1;
}

CustomSortTreeCtrl::ItemData* BookBrowser::NewItemData(int sortKey, const wxString& identifier)
{
    // Post-increment: the first item of a fill gets 0, the next 1.
    return new CustomSortTreeCtrl::ItemData(sortKey, identifier, m_addedItems++);
}

std::vector<Resource*> BookBrowser::GetFolderResources(int type) const
{
    std::vector<Resource*> resources;
    const wxTreeItemId folder = FolderForType(type);
    if (!folder.IsOk()) {
        return resources;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_tree->GetFirstChild(folder, cookie); item.IsOk();
         item = m_tree->GetNextChild(folder, cookie)) {
        // An item under the wrong folder never passes for a file of this one.
        Resource* resource = ResourceForItem(item);
        if (resource && FolderForType(resource->Type()) == folder) {
            resources.push_back(resource);
        }
    }
    return resources;
}

std::vector<Resource*> BookBrowser::GetTextResources() const
{
    return GetFolderResources(Resource::HTMLResourceType);
}

std::vector<Resource*> BookBrowser::GetImageResources() const
{
    return GetFolderResources(Resource::ImageResourceType);
}

wxString BookBrowser::GetSelectedItemText()
{
    // A hidden pane or disabled tree reports nothing even when an item is selected.
    if (!m_tree->IsShownOnScreen() || !m_tree->CanAcceptFocus()) {
        return wxString();
    }
    return GetSelectedName();
}

wxString BookBrowser::GetSelectedName()
{
    const wxTreeItemId item = m_tree->GetSelection();
    if (!item.IsOk()) {
        return wxString();
    }
    m_tree->SelectItem(item);
    return m_tree->GetItemText(item);
}

Resource* BookBrowser::ResourceForItem(const wxTreeItemId& item) const
{
    // Folder items are refused by id before their data is read.
    if (!m_book || !item.IsOk() || FolderIndex(item) >= 0) {
        return nullptr;
    }
    const CustomSortTreeCtrl::ItemData* data = GetItemData(item);
    // An empty identifier marks a replacement item that stands for no resource.
    if (data == nullptr || data->identifier.empty()) {
        return nullptr;
    }
    return m_book->GetFolderKeeper().FindResourceById(data->identifier);
}

CustomSortTreeCtrl::ItemData* BookBrowser::GetItemData(const wxTreeItemId& item) const
{
    if (!item.IsOk()) {
        return nullptr;
    }
    // dynamic_cast gives null for absent data or data of another type.
    return dynamic_cast<CustomSortTreeCtrl::ItemData*>(m_tree->GetItemData(item));
}

Resource* BookBrowser::FindResourceByFilename(const wxString& name) const
{
    return m_book ? m_book->GetFolderKeeper().FindResourceByFilename(name) : nullptr;
}

bool BookBrowser::IsFileItemName(const wxString& text)
{
    // Exact comparison: "text" or "Content.opf" counts as a file name.
    for (const char* label : FolderLabels) {
        if (text == label) {
            return false;
        }
    }
    for (const char* name : PackageFileNames) {
        if (text == name) {
            return false;
        }
    }
    return true;
}

void BookBrowser::SelectTextItem(const wxString& name)
{
    if (!m_root.IsOk()) {
        return;
    }
    wxTreeItemIdValue topCookie;
    // Taken as the Text folder, the first folder CreateFolderNodes appends.
    const wxTreeItemId text = m_tree->GetFirstChild(m_root, topCookie);
    if (!text.IsOk()) {
        return;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_tree->GetFirstChild(text, cookie); item.IsOk();
         item = m_tree->GetNextChild(text, cookie)) {
        // Only the first match is selected.
        if (m_tree->GetItemText(item) == name) {
            m_tree->SelectItem(item);
            return;
        }
    }
}

bool BookBrowser::SelectResourceItem(const wxString& identifier)
{
    // No book or an empty identifier skips the lookup; a resource without a folder ends with
    // false.
    Resource* resource =
        (m_book && !identifier.empty()) ? m_book->GetFolderKeeper().FindResourceById(identifier) : nullptr;
    const wxTreeItemId folder = resource ? FolderForType(resource->Type()) : wxTreeItemId();
    if (!folder.IsOk()) {
        return false;
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_tree->GetFirstChild(folder, cookie); item.IsOk();
         item = m_tree->GetNextChild(folder, cookie)) {
        // Matched by stored identifier, not label, so a replacement item never matches.
        if (ResourceForItem(item) == resource) {
            m_tree->SelectItem(item);
            return true;
        }
    }
    return false;
}

bool BookBrowser::BeginRenameSelected()
{
    const wxTreeItemId item = m_tree->GetSelection();
    if (!item.IsOk()) {
        return false;
    }
    // The tree ends an edit whose box loses the focus, and the box takes
    // the focus only within a tree that has it.
    m_tree->SetFocus();
    // Null when the edit is vetoed or cannot start.
    wxTextCtrl* edit = m_tree->EditLabel(item);
    if (edit == nullptr) {
        return false;
    }
    const wxString label = m_tree->GetItemText(item);
    // For "chapter01.xhtml", lastDot is 9 and "chapter01" is preselected; ".css" or a name without
    // a dot selects everything.
    const int lastDot = label.Find('.', true);
    if (lastDot > 0) {
        edit->SetSelection(0, lastDot);
    } else {
        edit->SelectAll();
    }
    return true;
}

bool BookBrowser::CommitRename(const wxTreeItemId& item)
{
    const wxTreeItemId selected = m_tree->GetSelection();
    if (m_book && selected.IsOk()) {
        // Read before the edit is closed, so it is the label as it stands now.
        m_book->SetPendingRenameName(m_tree->GetItemText(selected));
    }
    if (item.IsOk()) {
        m_tree->EndEditLabel(item, true);
    }
    return true;
}

bool BookBrowser::ReplaceSelectedUnderText(const wxString& label)
{
    // Always true; with no selection or no Text folder nothing changes.
    ReplaceSelected(m_folders[TextFolder], label);
    return true;
}

bool BookBrowser::ReplaceSelectedUnderRoot(const wxString& label)
{
    ReplaceSelected(m_root, label);
    return true;
}

void BookBrowser::ReplaceSelected(const wxTreeItemId& parent, const wxString& label)
{
    const wxTreeItemId old = m_tree->GetSelection();
    if (!old.IsOk() || !parent.IsOk()) {
        return;
    }
    // Called from the end-of-editing handler, the tree still writes the typed
    // label onto the edited item and touches it once the handler returns:
    // that item must live until then, and a label put back must come later.
    const bool editing = m_tree->GetEditControl() != nullptr;

    const int folder = FolderIndex(old);
    if (folder >= 0) {
        // The folder items stay valid until the next rebuild; a folder keeps
        // its item and gets its own label back.
        const wxString own = FolderLabels[folder];
        if (editing) {
            // Runs after the tree writes the typed label, so the folder's own label wins.
            CallAfter([this, old, own] { m_tree->SetItemText(old, own); });
        } else {
            m_tree->SetItemText(old, own);
        }
        return;
    }

    // A label put back onto the file it names keeps showing that file.
    int sortKey = 1;
    wxString identifier;
    Resource* resource = ResourceForItem(old);
    // Only where the file belongs: an image put back under "Text" must not
    // count as a chapter.
    if (resource != nullptr && resource->GetFilename() == label && ParentForType(resource->Type()) == parent) {
        // Not null: ResourceForItem has just found a resource through this data.
        sortKey = GetItemData(old)->sortKey;
        identifier = resource->GetIdentifier();
    }
    CustomSortTreeCtrl::ItemData* data = NewItemData(sortKey, identifier);
    // Under the same parent, the new item goes right after the old, keeping its place; otherwise
    // at the end.
    const wxTreeItemId fresh = m_tree->GetItemParent(old) == parent
                                   ? m_tree->InsertItem(parent, old, label, -1, -1, data)
                                   : m_tree->AppendItem(parent, label, -1, -1, data);
    // The new item is selected first, so deleting the old leaves the selection on it.
    m_tree->SelectItem(fresh);
    if (editing) {
        // Deferred, so the edited item lives until the tree is done with it.
        CallAfter([this, old] { m_tree->Delete(old); });
    } else {
        m_tree->Delete(old);
    }
}

wxString BookBrowser::FindInvalidNameCharacter(const wxString& name)
{
    // Stops at the first refusal; an empty name gives an empty result.
    for (wxUniChar character : name) {
        const wxString one(character);
        if (!IsAllowedNameCharacter(one)) {
            return one;
        }
    }
    return wxString();
}

void BookBrowser::ShowInvalidNameMessage(const wxString& name, const wxString& characters)
{
    // Modal and without a parent window.
    wxMessageBox(wxString::Format("\"%s\" file name can't contain the characters \"%s\".", name, characters),
                 PRODUCT_FULL_NAME, wxOK | wxCENTRE, nullptr);
}

void BookBrowser::DeleteSelectedFile()
{
    const wxTreeItemId item = m_tree->GetSelection();
    if (!item.IsOk()) {
        return;
    }
    m_tree->SelectItem(item);
    const wxString label = m_tree->GetItemText(item);
    // Folders and the package files are never deleted.
    if (!IsFileItemName(label)) {
        return;
    }
    // The resource is found by label after the item is gone, so an item whose label names no file
    // removes only itself.
    m_tree->Delete(item);
    Resource* resource = FindResourceByFilename(label);
    if (resource != nullptr && !resource->GetFilename().empty()) {
        resource->Delete();
        // m_book is set here, as FindResourceByFilename returns null without a book.
        m_book->GetFolderKeeper().ForgetResource(resource);
    }
}

void BookBrowser::OnItemMenu(wxTreeEvent& event)
{
    // Menu commands then act on the clicked item.
    if (event.GetItem().IsOk()) {
        m_tree->SelectItem(event.GetItem());
    }
    if (m_contextMenu != nullptr) {
        // The menu opens from the event loop, once the tree has finished with the click.
        wxTreeEvent menuEvent(event);
        menuEvent.SetEventType(wxEVT_TREE_CONTEXT_MENU);
        AddPendingEvent(menuEvent);
    }
}

void BookBrowser::OnContextMenu(wxTreeEvent& event)
{
    if (m_contextMenu != nullptr) {
        // The point is in the tree's client coordinates, which PopupMenu on the tree expects.
        m_tree->PopupMenu(m_contextMenu, event.GetPoint());
    }
}
