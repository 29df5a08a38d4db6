#include "MainUI/MainFrame.h"

#include <memory>

#include <wx/icon.h>
#include <wx/weakref.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/toolbar.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include "Controls/ThemeBitmap.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "BookModel/PackageDocumentCheck.h"
#include "MainUI/MessageBoxImportNotifier.h"
#include "MainUI/RibbonBuilder.h"
#include "MainUI/TableOfContents.h"
#include "Tabs/ContentTab.h"
#include "Tabs/FlowTab.h"
#include "Tabs/TabManager.h"
#include "Util/AppPaths.h"
#include "Util/common_tool_wx.h"

namespace {

// The addresses of the options file, read once when the window is built.
wxString g_productLink;
wxString g_helpAddress;
wxString g_updateAddress;

} // namespace

const wxString MainFrame::BookBrowserPaneName = "Book Browser";
const wxString MainFrame::TableOfContentsPaneName = "Table Of Contents";

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_CLOSE(MainFrame::OnClose)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                     const wxSize& size)
    : m_auiManager(nullptr, wxAUI_MGR_DEFAULT)
    , m_book(new Book)
{
    // The importers run headless; what they have to tell the user reaches
    // the user through message boxes while a window is there to own them.
    static MessageBoxImportNotifier importMessages;
    ImportNotifier::SetCurrent(&importMessages);

    Create(parent, id, title, pos, size, wxDEFAULT_FRAME_STYLE);
    Centre(wxBOTH);
    BuildLayout();
    ConnectCommands();
    m_currentTab = m_tabManager->GetCurrentTab();
    m_previousTab = nullptr;
    ConnectTabCommands(m_currentTab);
    LoadOptionUrls();
}

MainFrame::~MainFrame()
{
    delete m_contextMenu;
    m_auiManager.UnInit();
    m_book.reset();
}

bool MainFrame::Destroy()
{
    // A chapter view must not go while one of its calls waits for the engine.
    for (ContentTab* tab : m_tabManager->GetContentTabs()) {
        if (tab && tab->IsWaitingForEngine()) {
            CallAfter([this] { Destroy(); });
            return true;
        }
    }
    return wxFrame::Destroy();
}

const wxString& MainFrame::GetProductLink() const
{
    return g_productLink;
}

const wxString& MainFrame::GetHelpAddress() const
{
    return g_helpAddress;
}

void MainFrame::BindRibbonPresses(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (wxDynamicCast(child, wxRibbonButtonBar) || wxDynamicCast(child, wxRibbonToolBar)) {
            child->Bind(wxEVT_LEFT_DOWN, &MainFrame::OnRibbonPress, this);
        }
        BindRibbonPresses(child);
    }
}

void MainFrame::OnRibbonPress(wxMouseEvent& event)
{
    // The bar takes a press only on an item it shows enabled, and it learns
    // the states at idle time: a click that follows a new selection at once
    // would meet the state of the selection before. The states are read
    // afresh first, from the page itself.
    if (FlowTab* tab = CurrentFlowTab()) {
        tab->RefreshSelectionState();
    }
    if (auto* bar = wxDynamicCast(event.GetEventObject(), wxWindow)) {
        bar->UpdateWindowUI(wxUPDATE_UI_NONE);
    }
    event.Skip();
}

void MainFrame::OnRibbonCommand(wxCommandEvent& event)
{
    // A click gives the keyboard focus to the ribbon, and a dialog hands it
    // back there when it closes: the keys typed next would reach no page.
    // The command runs at the frame, where it would have gone anyway, and
    // once it is done (its dialogs and menus closed) the chapter view takes
    // the focus again, whatever the command was.
    std::unique_ptr<wxEvent> command(event.Clone());
    command->SetEventObject(event.GetEventObject());
    // Exit may have the frame deleted from within a menu's or a dialog's loop.
    const wxWeakRef<MainFrame> frame(this);
    ProcessWindowEvent(*command);
    if (!frame || IsBeingDeleted()) {
        return;
    }
    if (FlowTab* tab = CurrentFlowTab(); tab && tab->IsEditState()) {
        tab->FocusView();
    }
}

void MainFrame::BuildLayout()
{
    RibbonBuilder::Parts ribbon = RibbonBuilder::Build(this);
    m_ribbonBar = ribbon.ribbonBar;
    m_fileButton = ribbon.fileButton;
    BindRibbonPresses(m_ribbonBar);
    m_ribbonBar->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, &MainFrame::OnRibbonCommand, this);
    m_ribbonBar->Bind(wxEVT_RIBBONTOOLBAR_CLICKED, &MainFrame::OnRibbonCommand, this);
    m_ribbonBar->Bind(wxEVT_BUTTON, &MainFrame::OnRibbonCommand, this);

    auto* client = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_auiManager.SetManagedWindow(client);

    const wxBitmap iconImage = LoadThemeBitmap("image/application/application.png", wxBITMAP_TYPE_PNG);
    if (iconImage.IsOk()) {
        wxIcon icon;
        icon.CopyFromBitmap(iconImage);
        SetIcon(icon);
    }
    SetMinSize(wxSize(400, 300));

    m_bookBrowser = new BookBrowser(client, CommandId::BookBrowserTree);
    m_tableOfContents = new TableOfContents(client, CommandId::TocTree);
    m_tabManager = new TabManager(client, CommandId::TabNotebook);

    wxAuiDockArt* art = m_auiManager.GetArtProvider();
    art->SetColour(wxAUI_DOCKART_SASH_COLOUR, wxColour(201, 224, 252, 255));
    art->SetColour(wxAUI_DOCKART_BORDER_COLOUR, wxColour(101, 124, 152, 255));
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, wxColour(201, 224, 252, 255));
    art->SetMetric(wxAUI_DOCKART_GRADIENT_TYPE, wxAUI_GRADIENT_NONE);
    art->SetMetric(wxAUI_DOCKART_CAPTION_SIZE, 24);
    art->SetMetric(wxAUI_DOCKART_SASH_SIZE, 1);
    art->SetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE, 0);

    m_auiManager.AddPane(m_bookBrowser, wxAuiPaneInfo()
                                            .Name(BookBrowserPaneName)
                                            .Caption(BookBrowserPaneName)
                                            .Left()
                                            .LeftDockable(true)
                                            .BestSize(200, 400)
                                            .MinSize(200, 400)
                                            .MaximizeButton(true)
                                            .CloseButton(true));
    m_auiManager.AddPane(m_tableOfContents, wxAuiPaneInfo()
                                                .Name(TableOfContentsPaneName)
                                                .Caption(TableOfContentsPaneName)
                                                .Right()
                                                .RightDockable(true)
                                                .BestSize(200, 400)
                                                .MinSize(200, 400)
                                                .MaximizeButton(true)
                                                .CloseButton(true));
    m_auiManager.AddPane(m_tabManager, wxCENTER);
    m_auiManager.GetPane(BookBrowserPaneName).Hide();
    m_auiManager.GetPane(TableOfContentsPaneName).Hide();
    m_auiManager.Update();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_ribbonBar, 0, wxEXPAND, 0);
    sizer->Add(client, 1, wxEXPAND, 0);
    SetSizer(sizer);

    m_statusBar = CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0);
    m_statusBar->SetStatusText(_("Ready"), 0);
    const int widths[2] = {-1, GetSize().GetWidth() - 245};
    m_statusBar->SetFieldsCount(2, widths);

    BuildContextMenu();
}

void MainFrame::BuildContextMenu()
{
    m_contextMenu = new wxMenu;
    m_contextMenu->Append(CommandId::AddBlankHtml, _("Add Blank HTML File"));
    m_contextMenu->AppendSeparator();
    m_contextMenu->Append(CommandId::AddFiles, _("Add Image File"));
    m_contextMenu->AppendSeparator();
    m_contextMenu->Append(CommandId::Delete, _("Delete"));
    m_contextMenu->AppendSeparator();
    m_contextMenu->Append(CommandId::Rename, _("Rename"));
    m_bookBrowser->SetContextMenu(m_contextMenu);
}

void MainFrame::LoadOptionUrls()
{
    common_tool_wx tool;
    const wxString path = GetOptionFilePath();
    g_productLink = tool.ReadTaggedValue(path, "<url>", "</url>", "<product>", "</product>");
    g_helpAddress = tool.ReadTaggedValue(path, "<url>", "</url>", "<help>", "</help>");
    g_updateAddress = tool.ReadTaggedValue(path, "<url>", "</url>", "<update>", "</update>");
}

void MainFrame::OnSubjectNotify(PvoSubject* subject, void* data)
{
    if (data) {
        m_modified = *static_cast<bool*>(data);
    }
}

void MainFrame::ShowSidePanes()
{
    m_auiManager.GetPane(BookBrowserPaneName).Show();
    ShowPane(TableOfContentsPaneName);
}

void MainFrame::ShowPane(const wxString& name)
{
    m_auiManager.GetPane(name).Show();
    m_auiManager.Update();
}

bool MainFrame::SetNewBook(const BookPtr& book)
{
    if (!book) {
        return false;
    }
    // A book whose package document is malformed would fail in every pane;
    // refuse it here and keep the book the user has.
    const wxString problem = FindPackageDocumentProblem(*book);
    if (!problem.empty()) {
        wxMessageBox(wxString::Format("The package document of this book cannot be read: %s", problem),
                     "Information", wxOK | wxICON_INFORMATION);
        return false;
    }
    ShowSidePanes();
    // A tab the user keeps (its page could not be stored) keeps the book too.
    const bool closed = m_tabManager->CloseTabsBesideCurrent() && m_tabManager->CloseAllTabs();
    ForgetRemovedTabs();
    if (!closed) {
        return false;
    }
    m_book = book;
    m_bookBrowser->AttachBookAndOpenFirst(m_book);
    m_tableOfContents->SetBook(m_book);
    return true;
}

void MainFrame::ReloadBookBrowser(const BookPtr& book)
{
    if (!book) {
        return;
    }
    ShowSidePanes();
    m_book = book;
    m_bookBrowser->AttachBookAndOpenLast(m_book);
}
