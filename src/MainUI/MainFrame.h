#pragma once

#include <exception>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/sharedptr.h>
#include <wx/treebase.h>

#include "BookModel/Book.h"
#include "BookModel/PvoObserver.h"

class BookBrowser;
class ContentTab;
class FlowTab;
class KxBitmapButton;
class TableOfContents;
class TabManager;
class wxMenu;
class wxRibbonBar;
class wxStatusBar;
class wxTreeEvent;
class wxTreeItemId;
class Resource;
class TextResource;
class wxAuiNotebookEvent;
namespace NcxFileEdits {
struct ReadingOrder;
}

/// The program's only top-level window: the ribbon, the "Book Browser" and
/// "Table Of Contents" panes, the notebook of chapter tabs and the status
/// bar. It holds the current book and handles every command; the commands
/// are bound at run time on plain identifiers.
class MainFrame : public wxFrame, public PvoObserver
{
public:
    MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
              const wxSize& size);
    ~MainFrame() override;

    /// Destroys the window once no chapter call waits for the engine.
    bool Destroy() override;

    /// Copies the book's new modified flag (data points to a bool).
    void OnSubjectNotify(PvoSubject* subject, void* data) override;

    // Read access for the window's own checks and for tests.
    const BookPtr& GetBook() const { return m_book; }
    bool IsModifiedFlagSet() const { return m_modified; }
    const wxString& GetCurrentFile() const { return m_currentFile; }
    TabManager* GetTabManager() const { return m_tabManager; }
    BookBrowser* GetBookBrowser() const { return m_bookBrowser; }
    TableOfContents* GetTableOfContents() const { return m_tableOfContents; }
    wxRibbonBar* GetRibbonBar() const { return m_ribbonBar; }
    ContentTab* GetCurrentTab() const { return m_currentTab; }
    wxAuiManager& GetAuiManager() { return m_auiManager; }
    const wxString& GetProductLink() const;
    const wxString& GetHelpAddress() const;

    /// Makes the book current: panes shown, tabs closed (their pages stored
    /// first), browser and table of contents rebuilt. False, the book kept,
    /// for an empty pointer, a book whose package document cannot be read,
    /// or when the user kept a tab whose page could not be stored.
    bool SetNewBook(const BookPtr& book);
    /// Loads an ".epub" or HTML file as the current book.
    void LoadFile(const wxString& path);
    /// Writes the book to the path; false when nothing was saved.
    bool SaveFile(const wxString& path, bool updateTitle);
    /// Starts a new book with one blank chapter; false when the current
    /// book stays (see SetNewBook).
    bool StartNewBook();
    /// Sets the current file and the window title.
    void SetCurrentFile(const wxString& path);

    /// The name a file renamed from `oldName` to `newName` takes: it keeps its
    /// old extension, lower-cased when the user changed it; empty when either
    /// name is empty or the old one has no extension.
    static wxString KeepExtensionOnRename(const wxString& newName, const wxString& oldName);
    /// The question asked before deleting an image that chapters use.
    static wxString BuildDeleteWarning(const wxArrayString& users, const wxString& name);

private:
    void BuildLayout();
    void LoadOptionUrls();
    void BuildContextMenu();

    // Command routing.
    void ConnectCommands();
    void ConnectTabCommands(ContentTab* tab);
    void DisconnectTabCommands(ContentTab* tab);
    void BindTabCommands(int resourceType, bool connect);
    void SwitchTabCommands(ContentTab* oldTab, ContentTab* newTab);
    /// After the notebook lost its last page: unbinds the chapter commands
    /// and lets go of the removed tabs.
    void ForgetRemovedTabs();
    void SyncBrowserSelection(bool applyViewState);
    void ReopenCurrentTab();
    /// The current tab as a chapter tab; null when there is none.
    FlowTab* CurrentFlowTab() const;

    // File commands.
    void ShowFileMenu(wxCommandEvent& event);
    /// Binds the press of every ribbon bar below the window to OnRibbonPress.
    void BindRibbonPresses(wxWindow* window);
    /// Brings the pressed bar's item states up to date before the bar decides on the press.
    void OnRibbonPress(wxMouseEvent& event);
    /// Runs a command of the ribbon (its buttons, tools and File button) at
    /// the frame, then gives the keyboard back to the chapter view.
    void OnRibbonCommand(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void ShowNoBookMessage();
    /// Tells that adding files stopped on the failure, and shows what came in.
    void ReportAddFailure(std::exception_ptr failure);
    int AskSaveChanges();
    bool MaybeSave();
    bool SaveCurrent();
    bool SaveFileAs();
    /// Asks the first question where it applies: true to go on, false when cancelled or the save did not happen.
    bool AskFirstQuestion();

    // Chapter commands.
    void OnTabChanged(wxAuiNotebookEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnBold(wxCommandEvent& event);
    void OnItalic(wxCommandEvent& event);
    void OnUnderline(wxCommandEvent& event);
    void OnStrikethrough(wxCommandEvent& event);
    void OnAlignLeft(wxCommandEvent& event);
    void OnAlignCenter(wxCommandEvent& event);
    void OnAlignRight(wxCommandEvent& event);
    void OnDecreaseIndent(wxCommandEvent& event);
    void OnIncreaseIndent(wxCommandEvent& event);
    void OnBulletedList(wxCommandEvent& event);
    void OnNumberedList(wxCommandEvent& event);
    void OnHorizontalRule(wxCommandEvent& event);
    void OnHeading(wxCommandEvent& event);
    void OnHighlightColour(wxCommandEvent& event);
    void OnClearFormatting(wxCommandEvent& event);
    void OnFontName(wxCommandEvent& event);
    void OnFontSize(wxCommandEvent& event);
    void OnTextColour(wxCommandEvent& event);
    void OnPageColour(wxCommandEvent& event);
    void OnDocumentTextColour(wxCommandEvent& event);
    void OnEditMode(wxCommandEvent& event);
    void OnViewInBrowser(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnPageSetup(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnUpdateUndo(wxUpdateUIEvent& event);
    void OnUpdateRedo(wxUpdateUIEvent& event);
    void OnUpdateCut(wxUpdateUIEvent& event);
    void OnUpdateCopy(wxUpdateUIEvent& event);
    void OnUpdatePaste(wxUpdateUIEvent& event);
    void OnUpdateBold(wxUpdateUIEvent& event);
    void OnUpdateItalic(wxUpdateUIEvent& event);
    void OnUpdateUnderline(wxUpdateUIEvent& event);
    void OnUpdateAlignLeft(wxUpdateUIEvent& event);
    void OnUpdateAlignCenter(wxUpdateUIEvent& event);
    void OnUpdateAlignRight(wxUpdateUIEvent& event);
    void OnUpdateBulletedList(wxUpdateUIEvent& event);
    void OnUpdateNumberedList(wxUpdateUIEvent& event);
    void OnUpdateHeading(wxUpdateUIEvent& event);
    void OnUpdateHighlight(wxUpdateUIEvent& event);
    /// Shows the colour dialog for the colour text; empty when cancelled.
    wxString ChooseColour(const wxString& current);
    /// A colour command on the current tab: the colour read, the dialog, the
    /// chosen colour applied, and with `reopen` the tab reloaded from its chapter.
    void RunColourCommand(wxString (FlowTab::*read)() const, void (FlowTab::*apply)(const wxString&), bool reopen);

    // Book commands.
    void OnAddExistingFiles(wxCommandEvent& event);
    void OnAddImageFiles(wxCommandEvent& event);
    void OnAddBlankHtml(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnRename(wxCommandEvent& event);
    void BeginPendingRename(wxIdleEvent& event);
    void OnInsertImage(wxCommandEvent& event);
    void OnInsertHyperlink(wxCommandEvent& event);
    void OnMetadata(wxCommandEvent& event);
    void OnEditToc(wxCommandEvent& event);
    void OnAddCover(wxCommandEvent& event);
    void OnShowBookBrowser(wxCommandEvent& event);
    void OnShowTableOfContents(wxCommandEvent& event);
    void OnValidate(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnBrowserItemActivated(wxTreeEvent& event);
    void OnBeginLabelEdit(wxTreeEvent& event);
    void OnEndLabelEdit(wxTreeEvent& event);
    void OnBrowserSelChanged(wxTreeEvent& event);
    void OnTocSelChanged(wxTreeEvent& event);
    /// Inserts the tags of the book's media files of those names into the
    /// current chapter; says so when nothing could be inserted.
    void InsertMediaTags(const wxArrayString& names);
    void UpdateFileCounts();
    void ReloadBookBrowser(const BookPtr& book);
    /// The full path of the book's image of that exact file name; empty when it has none.
    wxString FindImagePath(const wxString& name) const;
    /// A check result for every image that no reference of a chapter, style
    /// sheet, SVG file or the NCX resolves to.
    wxArrayString FindUnusedImages() const;
    /// The files whose references make other files used: the chapters, the
    /// style sheets and the SVG files, in "Book Browser" order.
    std::vector<TextResource*> FilesThatRefer() const;
    /// The NCX whose entries the table-of-contents commands read.
    wxString TocSourceNcxPath() const;
    void ShowSidePanes();

    // Renaming and deleting book files.
    bool ConfirmDelete(const wxString& name);
    /// The chapters, style sheets and SVG files, in "Book Browser" order,
    /// whose references resolve to the book's file of that name.
    wxArrayString FindFilesUsing(const wxString& name) const;
    /// Stores every tab's page into its chapter; false, the chapter named, when one could not be stored.
    bool StoreTabsBefore(const wxString& action);
    /// Renames the book file with every reference to it; false, nothing changed, when refused.
    bool RenameBookFile(Resource* resource, const wxString& newName);
    /// Rewrites the chapters', style sheets' and NCX files' references from the old file to the renamed one.
    void FollowRename(Resource* renamed, const wxString& oldFullPath, const wxString& oldBookPath);
    /// Removes the file, everything of the book that names it and its tab.
    void DeleteBookFile(const wxTreeItemId& item, Resource* resource);
    /// Shows the NCX the panel reads again, without opening chapters.
    void RefreshTableOfContents();
    /// The book's spine and its chapters' ids, which the play order of an NCX follows.
    NcxFileEdits::ReadingOrder NcxReadingOrder() const;
    /// Shows the named side pane and lays the window out again.
    void ShowPane(const wxString& name);

    // The side panes are looked up by these names whenever they are shown.
    static const wxString BookBrowserPaneName;
    static const wxString TableOfContentsPaneName;

    wxStatusBar* m_statusBar = nullptr;
    wxAuiManager m_auiManager;
    wxRibbonBar* m_ribbonBar = nullptr;
    KxBitmapButton* m_fileButton = nullptr;
    bool m_modified = false;
    wxString m_currentFile;
    BookPtr m_book;
    wxString m_lastFolder;
    wxString m_lastInsertedFile;
    TabManager* m_tabManager = nullptr;
    BookBrowser* m_bookBrowser = nullptr;
    TableOfContents* m_tableOfContents = nullptr;
    int m_viewState = 10;
    ContentTab* m_previousTab = nullptr;
    ContentTab* m_currentTab = nullptr;
    wxMenu* m_contextMenu = nullptr;
    wxString m_pendingRenameId;       // the file whose label editor opens at the next idle time
    int m_chaptersOpening = 0;        // chapters being opened from the "Book Browser" just now
    bool m_tocMuted = false;
    /// The resource type whose chapter commands are bound; -1 when none are.
    int m_boundTabType = -1;
    /// The last SaveFile stopped because the book could not be stored or written.
    bool m_writeFailed = false;

    wxDECLARE_EVENT_TABLE();
};
