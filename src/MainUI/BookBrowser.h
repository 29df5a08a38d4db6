#pragma once

#include <array>
#include <vector>
#include <wx/panel.h>
#include <wx/treectrl.h>

#include "BookModel/Book.h"
#include "MainUI/CustomSortTreeCtrl.h"

class Resource;
class wxMenu;
class wxProgressDialog;

/// Sent by the "Book Browser" to itself after a right click on an item: the
/// menu opens from the event loop, once the click's own handling is over.
wxDECLARE_EVENT(wxEVT_TREE_CONTEXT_MENU, wxTreeEvent);

/// The "Book Browser" pane: a tree of the book's files under seven folders
/// ("Text", "Styles", "Images", "Fonts", "Misc", "Audio", "Video") with the
/// package document and the NCX beside them. Its "Text" folder, in spine
/// order with chapters outside the spine first, is the order in which the
/// program lists the chapters. The tree's events travel up to the parent
/// under the browser's window identifier.
class BookBrowser : public wxPanel
{
public:
    /// The panel and its (still empty) tree; the tree takes the panel's identifier.
    BookBrowser(wxWindow* parent, wxWindowID id);
    /// Releases the share of the book.
    ~BookBrowser() override;
    BookBrowser(const BookBrowser&) = delete;
    BookBrowser& operator=(const BookBrowser&) = delete;

    /// The menu shown on a right click on an item; not owned; null shows none.
    void SetContextMenu(wxMenu* menu);

    /// Shows the book and opens its first chapter through a queued item-activated event.
    void AttachBookAndOpenFirst(const BookPtr& book);
    /// Shows the book and opens its last chapter through a queued item-activated event.
    void AttachBookAndOpenLast(const BookPtr& book);
    /// Rebuild, keeping "Text" and "Images" expanded when they were.
    void RebuildKeepingExpansion();
    /// Empties the tree, fills it again and sorts "Text" and "Images".
    void Rebuild();
    /// The folders and one item per file of the book, unsorted.
    void FillTree();
    /// Empties the tree and adds the hidden root and the seven folders.
    void CreateFolderNodes();

    /// The resources under the folder of that resource type, in tree order;
    /// empty for a type without a folder or before the first fill.
    std::vector<Resource*> GetFolderResources(int type) const;
    /// The chapters, in the order shown.
    std::vector<Resource*> GetTextResources() const;
    /// The images and SVG files, in the order shown.
    std::vector<Resource*> GetImageResources() const;
    /// The selected item's label; empty when nothing is selected or the tree
    /// cannot take the focus now (hidden pane, disabled tree).
    wxString GetSelectedItemText();
    /// The selected item's label; empty when nothing is selected.
    wxString GetSelectedName();
    /// The resource the item shows; null for folders and for items whose
    /// resource is gone.
    Resource* ResourceForItem(const wxTreeItemId& item) const;
    /// The item's data; null for folders and the root.
    CustomSortTreeCtrl::ItemData* GetItemData(const wxTreeItemId& item) const;
    /// The book's file of that name (case-sensitive); null when none or no book.
    Resource* FindResourceByFilename(const wxString& name) const;
    /// False for the folder labels, "content.opf" and "toc.ncx" (case-sensitive); true otherwise.
    static bool IsFileItemName(const wxString& text);
    /// Selects the first item under "Text" with that label; nothing when there is none.
    void SelectTextItem(const wxString& name);
    /// Selects the item of the book's file with that identifier; false, with
    /// the selection left alone, when the tree shows no such file.
    bool SelectResourceItem(const wxString& identifier);

    /// Starts editing the selected label with the part before its extension
    /// preselected; false when nothing is selected or the edit was refused.
    bool BeginRenameSelected();
    /// Records the selected item's label as the book's pending rename name
    /// and ends the editing of the item, discarding the edit.
    bool CommitRename(const wxTreeItemId& item);
    /// Puts a new item with the label in the selected item's place under
    /// "Text" (it stands for no resource until the next rebuild).
    bool ReplaceSelectedUnderText(const wxString& label);
    /// The same under the root; a selected folder keeps its item and gets its own label back.
    bool ReplaceSelectedUnderRoot(const wxString& label);
    /// The first character of the name that a file name may not hold, or empty when all are allowed.
    static wxString FindInvalidNameCharacter(const wxString& name);
    /// Tells the user that the name may not hold the characters.
    static void ShowInvalidNameMessage(const wxString& name, const wxString& characters);

    /// "Add Existing Files": the files picked in the file dialog come into the
    /// book (pages as chapters with the style sheets and media they
    /// reference; with mediaOnly only media files), the tree is rebuilt and
    /// the last chapter opened. The paths that were added.
    wxArrayString AddFilesFromDisk(bool mediaOnly);
    /// "Add Image File": the media files picked come into the book, the tree
    /// is rebuilt with its folders open as they were. The paths that were added.
    wxArrayString AddImagesFromDisk();
    /// Brings the media files among the paths into the book; a name the book
    /// has already is left as it is. For each path, the name the book holds
    /// for it (empty for a file that is no media file); the tree is not rebuilt.
    wxArrayString AddFilesToBook(const wxArrayString& paths);

    /// Removes the selected file item, the file from the working folder and
    /// the resource from the registry; folders and the package files stay.
    void DeleteSelectedFile();

    /// The tree, for reading what it shows.
    CustomSortTreeCtrl* GetTree() const { return m_tree; }

private:
    enum Folder
    {
        TextFolder,
        StylesFolder,
        ImagesFolder,
        FontsFolder,
        MiscFolder,
        AudioFolder,
        VideoFolder,
        FolderCount
    };

    struct AddRules;
    struct AddOutcome
    {
        wxArrayString added; ///< the paths that came in, in order
        wxArrayString names; ///< per path handled, the name the book holds for it, or empty
        bool stopped = false; ///< a refused extension ended the operation
    };
    AddOutcome AddPaths(const wxArrayString& paths, const AddRules& rules, wxProgressDialog& progress);
    /// A path whose file name the book has: a media file replaced on request, other files refused.
    wxString AddUnderExistingName(const wxString& path, const wxString& name, bool media, const AddRules& rules,
                                  AddOutcome& outcome);
    /// The page as a new chapter; null, with the reason told, when it is not well formed.
    Resource* ImportChapter(const wxString& path);

    void AttachBookAndOpen(const BookPtr& book, bool openLast);
    /// Expands "Text", selects its first or last chapter and queues its activation.
    void OpenTextChild(bool last);
    void SortFolder(Folder folder);
    wxTreeItemId ParentForType(int type) const;
    wxTreeItemId FolderForType(int type) const;
    /// The folder the item is, or -1 for any other item.
    int FolderIndex(const wxTreeItemId& item) const;
    void ReplaceSelected(const wxTreeItemId& parent, const wxString& label);
    CustomSortTreeCtrl::ItemData* NewItemData(int sortKey, const wxString& identifier);

    void OnItemMenu(wxTreeEvent& event);
    void OnContextMenu(wxTreeEvent& event);

    BookPtr m_book;
    CustomSortTreeCtrl* m_tree = nullptr;
    wxTreeItemId m_root;
    std::array<wxTreeItemId, FolderCount> m_folders;
    wxMenu* m_contextMenu = nullptr;
    long m_addedItems = 0; // numbers the items of one fill in the order they were added

    wxDECLARE_CLASS(BookBrowser);
    wxDECLARE_EVENT_TABLE();
};
