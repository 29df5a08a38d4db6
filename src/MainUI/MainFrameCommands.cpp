// The main frame's command bindings and the chapter commands that forward
// to the current chapter tab.

#include <algorithm>
#include <wx/aui/auibook.h>
#include <wx/colordlg.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/toolbar.h>
#include <wx/statusbr.h>
#include <wx/treectrl.h>

#include "Controls/KxBitmapButton.h"
#include "Dialogs/DlgFontName.h"
#include "Dialogs/DlgFontSize.h"
#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "MainUI/MainFrame.h"
#include "MainUI/RibbonBuilder.h"
#include "ResourceObjects/Resource.h"
#include "Tabs/FlowTab.h"
#include "Tabs/TabManager.h"

namespace {

// One registration as Connect and Disconnect take it: the command id, the event type and the
// handler. The tables below are lists of these, so binding and unbinding can walk the very same
// list.
struct Binding
{
    int id;
    wxEventType type;
    wxObjectEventFunction handler;
};

// These turn a member name into the handler cast Connect expects; they are undefined again after
// BindTabCommands, so they stay local to the tables.
#define COMMAND(fn) wxCommandEventHandler(MainFrame::fn)
#define TREE(fn) wxTreeEventHandler(MainFrame::fn)
#define UPDATE(fn) wxUpdateUIEventHandler(MainFrame::fn)

// Short names for the event types in the tables. One id may appear under several types, and each
// pair is a binding of its own.
const wxEventType MenuSelected = wxEVT_MENU;
const wxEventType RibbonButton = wxEVT_RIBBONBUTTONBAR_CLICKED;
const wxEventType RibbonTool = wxEVT_RIBBONTOOLBAR_CLICKED;
const wxEventType UpdateUi = wxEVT_UPDATE_UI;

} // namespace

// Bound once, when the frame is built.
void MainFrame::ConnectCommands()
{
    // CommandId::AddFiles appears twice: its ribbon button runs OnAddExistingFiles, while its menu
    // item runs OnAddImageFiles. The event type alone picks the handler. The chapter commands are
    // left out here; BindTabCommands binds them per tab.
    const Binding bindings[] = {
        {CommandId::FileButton, wxEVT_BUTTON, COMMAND(ShowFileMenu)},
        {CommandId::MenuNew, MenuSelected, COMMAND(OnNew)},
        {CommandId::MenuOpen, MenuSelected, COMMAND(OnOpen)},
        {CommandId::MenuSave, MenuSelected, COMMAND(OnSave)},
        {CommandId::MenuSaveAs, MenuSelected, COMMAND(OnSaveAs)},
        {CommandId::PrintPreview, MenuSelected, COMMAND(OnPrintPreview)},
        {CommandId::PageSetup, MenuSelected, COMMAND(OnPageSetup)},
        {CommandId::Print, MenuSelected, COMMAND(OnPrint)},
        {CommandId::MenuExit, MenuSelected, COMMAND(OnExit)},
        {CommandId::New, RibbonButton, COMMAND(OnNew)},
        {CommandId::Open, RibbonButton, COMMAND(OnOpen)},
        {CommandId::Save, RibbonButton, COMMAND(OnSave)},
        {CommandId::AddFiles, RibbonButton, COMMAND(OnAddExistingFiles)},
        {CommandId::Delete, MenuSelected, COMMAND(OnDelete)},
        {CommandId::Rename, MenuSelected, COMMAND(OnRename)},
        {CommandId::AddFiles, MenuSelected, COMMAND(OnAddImageFiles)},
        {CommandId::AddBlankHtml, MenuSelected, COMMAND(OnAddBlankHtml)},
        {CommandId::AddBlankHtml, RibbonButton, COMMAND(OnAddBlankHtml)},
        {CommandId::InsertImage, RibbonButton, COMMAND(OnInsertImage)},
        {CommandId::InsertHyperlink, RibbonButton, COMMAND(OnInsertHyperlink)},
        {CommandId::Metadata, RibbonButton, COMMAND(OnMetadata)},
        {CommandId::EditToc, RibbonButton, COMMAND(OnEditToc)},
        {CommandId::Cover, RibbonButton, COMMAND(OnAddCover)},
        {CommandId::ShowBookBrowser, RibbonButton, COMMAND(OnShowBookBrowser)},
        {CommandId::ShowTableOfContents, RibbonButton, COMMAND(OnShowTableOfContents)},
        {CommandId::Validate, RibbonButton, COMMAND(OnValidate)},
        {CommandId::BookBrowserTree, wxEVT_TREE_ITEM_ACTIVATED, TREE(OnBrowserItemActivated)},
        {CommandId::BookBrowserTree, wxEVT_TREE_BEGIN_LABEL_EDIT, TREE(OnBeginLabelEdit)},
        {CommandId::BookBrowserTree, wxEVT_TREE_END_LABEL_EDIT, TREE(OnEndLabelEdit)},
        {CommandId::BookBrowserTree, wxEVT_TREE_SEL_CHANGED, TREE(OnBrowserSelChanged)},
        {CommandId::TocTree, wxEVT_TREE_SEL_CHANGED, TREE(OnTocSelChanged)},
        {CommandId::TabNotebook, wxEVT_AUINOTEBOOK_PAGE_CHANGED, wxAuiNotebookEventHandler(MainFrame::OnTabChanged)},
        {CommandId::About, RibbonButton, COMMAND(OnAbout)},
        {CommandId::Help, RibbonButton, COMMAND(OnHelp)},
    };
    // Connect without an event sink calls the handler on this frame for every event of that id and
    // type that reaches the frame, including command events passed up from the ribbon and the
    // trees.
    for (const Binding& binding : bindings) {
        Connect(binding.id, binding.type, binding.handler);
    }
}

// The resource type picks four groups of commands. An HTML chapter gets all four. A CSS file gets
// edit, format and print. An image gets only print. Audio and video get none. Any other type gets
// edit and print. Since connect and disconnect use the same type, the groups removed always match
// the ones added.
void MainFrame::BindTabCommands(int type, bool connect)
{
    const bool edit = type != Resource::ImageResourceType && type != Resource::AudioResourceType
        && type != Resource::VideoResourceType;
    const bool format = type == Resource::HTMLResourceType || type == Resource::CSSResourceType;
    const bool chapter = type == Resource::HTMLResourceType;
    const bool print = type != Resource::AudioResourceType && type != Resource::VideoResourceType;

    // Each call rebuilds the list from the type alone. Disconnect finds a binding only by the same
    // id, type and handler that Connect used.
    std::vector<Binding> bindings;
    if (edit) {
        bindings.insert(bindings.end(), {
            {CommandId::Undo, RibbonButton, COMMAND(OnUndo)},
            {CommandId::Redo, RibbonButton, COMMAND(OnRedo)},
            {CommandId::Cut, RibbonButton, COMMAND(OnCut)},
            {CommandId::Copy, RibbonButton, COMMAND(OnCopy)},
            {CommandId::Paste, RibbonButton, COMMAND(OnPaste)},
            {CommandId::Undo, UpdateUi, UPDATE(OnUpdateUndo)},
            {CommandId::Redo, UpdateUi, UPDATE(OnUpdateRedo)},
            {CommandId::Cut, UpdateUi, UPDATE(OnUpdateCut)},
            {CommandId::Copy, UpdateUi, UPDATE(OnUpdateCopy)},
            {CommandId::Paste, UpdateUi, UPDATE(OnUpdatePaste)},
        });
    }
    // The heading tools all share one handler, which reads the level from the event id. Only
    // Heading1 gets an update handler, so only that tool shows a checked state.
    if (format) {
        bindings.insert(bindings.end(), {
            {CommandId::Heading1, RibbonTool, COMMAND(OnHeading)},
            {CommandId::Heading2, RibbonTool, COMMAND(OnHeading)},
            {CommandId::Heading3, RibbonTool, COMMAND(OnHeading)},
            {CommandId::Heading4, RibbonTool, COMMAND(OnHeading)},
            {CommandId::Heading5, RibbonTool, COMMAND(OnHeading)},
            {CommandId::Heading6, RibbonTool, COMMAND(OnHeading)},
            {CommandId::HorizontalRule, RibbonTool, COMMAND(OnHorizontalRule)},
            {CommandId::HighlightColour, RibbonTool, COMMAND(OnHighlightColour)},
            {CommandId::PageColour, RibbonTool, COMMAND(OnPageColour)},
            {CommandId::DocumentTextColour, RibbonTool, COMMAND(OnDocumentTextColour)},
            {CommandId::Bold, RibbonTool, COMMAND(OnBold)},
            {CommandId::Italic, RibbonTool, COMMAND(OnItalic)},
            {CommandId::Underline, RibbonTool, COMMAND(OnUnderline)},
            {CommandId::Strikethrough, RibbonTool, COMMAND(OnStrikethrough)},
            {CommandId::AlignCenter, RibbonTool, COMMAND(OnAlignCenter)},
            {CommandId::AlignLeft, RibbonTool, COMMAND(OnAlignLeft)},
            {CommandId::AlignRight, RibbonTool, COMMAND(OnAlignRight)},
            {CommandId::Heading1, UpdateUi, UPDATE(OnUpdateHeading)},
            {CommandId::HighlightColour, UpdateUi, UPDATE(OnUpdateHighlight)},
            {CommandId::Bold, UpdateUi, UPDATE(OnUpdateBold)},
            {CommandId::Italic, UpdateUi, UPDATE(OnUpdateItalic)},
            {CommandId::Underline, UpdateUi, UPDATE(OnUpdateUnderline)},
            {CommandId::AlignCenter, UpdateUi, UPDATE(OnUpdateAlignCenter)},
            {CommandId::AlignLeft, UpdateUi, UPDATE(OnUpdateAlignLeft)},
            {CommandId::AlignRight, UpdateUi, UPDATE(OnUpdateAlignRight)},
        });
    }
    // The list, indent, font, colour and view-mode commands exist only for HTML chapters.
    if (chapter) {
        bindings.insert(bindings.end(), {
            {CommandId::BulletedList, RibbonTool, COMMAND(OnBulletedList)},
            {CommandId::NumberedList, RibbonTool, COMMAND(OnNumberedList)},
            {CommandId::DecreaseIndent, RibbonTool, COMMAND(OnDecreaseIndent)},
            {CommandId::IncreaseIndent, RibbonTool, COMMAND(OnIncreaseIndent)},
            {CommandId::ClearFormatting, RibbonTool, COMMAND(OnClearFormatting)},
            {CommandId::FontName, RibbonTool, COMMAND(OnFontName)},
            {CommandId::FontSize, RibbonTool, COMMAND(OnFontSize)},
            {CommandId::TextColour, RibbonTool, COMMAND(OnTextColour)},
            {CommandId::EditMode, RibbonButton, COMMAND(OnEditMode)},
            {CommandId::ViewInBrowser, RibbonButton, COMMAND(OnViewInBrowser)},
            {CommandId::BulletedList, UpdateUi, UPDATE(OnUpdateBulletedList)},
            {CommandId::NumberedList, UpdateUi, UPDATE(OnUpdateNumberedList)},
        });
    }
    if (print) {
        bindings.insert(bindings.end(), {
            {CommandId::PrintPreview, MenuSelected, COMMAND(OnPrintPreview)},
            {CommandId::PageSetup, MenuSelected, COMMAND(OnPageSetup)},
            {CommandId::Print, MenuSelected, COMMAND(OnPrint)},
        });
    }
    // The same loop either adds every binding or removes every binding, depending on `connect`.
    for (const Binding& binding : bindings) {
        if (connect) {
            Connect(binding.id, binding.type, binding.handler);
        } else {
            Disconnect(binding.id, binding.type, binding.handler);
        }
    }
}

#undef COMMAND
#undef TREE
#undef UPDATE

// A null tab, or one without a resource, changes nothing. The bindings that are already in place
// and m_boundTabType stay as they are.
void MainFrame::ConnectTabCommands(ContentTab* tab)
{
    if (!tab || !tab->GetResource()) {
        return;
    }
    // Binding again without unbinding would leave a second set behind that
    // no later unbinding removes.
    if (m_boundTabType >= 0) {
        BindTabCommands(m_boundTabType, false);
    }
    // The type is recorded before binding, so that DisconnectTabCommands and ForgetRemovedTabs can
    // remove exactly these groups later.
    m_boundTabType = tab->GetResource()->Type();
    BindTabCommands(m_boundTabType, true);
}

// The tab argument serves only as a null check. Resetting m_boundTabType to -1 keeps a later
// ConnectTabCommands or ForgetRemovedTabs from unbinding the same groups a second time.
void MainFrame::DisconnectTabCommands(ContentTab* tab)
{
    // The bindings depend only on the resource type recorded when they were
    // made, so a tab that is already gone is never asked for it.
    if (!tab || m_boundTabType < 0) {
        return;
    }
    BindTabCommands(m_boundTabType, false);
    m_boundTabType = -1;
}

// While any tab remains, this does nothing. Once the notebook is empty, it clears both tab
// pointers, so that CurrentFlowTab and the CallAfter check in OnTabChanged never act on a tab that
// was removed.
void MainFrame::ForgetRemovedTabs()
{
    if (m_tabManager->GetTabCount() > 0) {
        return;
    }
    if (m_boundTabType >= 0) {
        BindTabCommands(m_boundTabType, false);
        m_boundTabType = -1;
    }
    m_currentTab = nullptr;
    m_previousTab = nullptr;
}

// An old selection of -1 means no page was selected before, so there is no previous tab and the
// commands are just bound for the new one. Otherwise the bindings move from the old tab to the new
// one. After that, the shown tab is told it is visible and the "Book Browser" follows it.
void MainFrame::OnTabChanged(wxAuiNotebookEvent& event)
{
    ContentTab* newTab = m_tabManager->GetTab(event.GetSelection());
    if (event.GetOldSelection() == -1) {
        m_previousTab = nullptr;
        m_currentTab = newTab;
        ConnectTabCommands(newTab);
    } else {
        SwitchTabCommands(m_tabManager->GetTab(event.GetOldSelection()), newTab);
    }
    if (ContentTab* current = m_tabManager->GetCurrentTab()) {
        current->OnTabShown();
        SyncBrowserSelection(true);
    }
    // A closing tab hands the selection on before its page goes: once the
    // removal is done, forget it if it was the tab before.
    CallAfter([this] {
        // This runs after the current event has been handled. A previous tab that is no longer
        // among the notebook's tabs is dropped; a null one stays null.
        const std::vector<ContentTab*> tabs = m_tabManager->GetContentTabs();
        if (std::find(tabs.begin(), tabs.end(), m_previousTab) == tabs.end()) {
            m_previousTab = nullptr;
        }
    });
}

// Only whether the argument is null matters to DisconnectTabCommands. When something is bound, a
// non-null tab is passed even if the old tab lookup gave null, so the old groups are still
// removed. When nothing is bound, null is passed and the unbinding is skipped.
void MainFrame::SwitchTabCommands(ContentTab* oldTab, ContentTab* newTab)
{
    m_previousTab = oldTab;
    m_currentTab = newTab;
    DisconnectTabCommands(m_boundTabType >= 0 ? (oldTab ? oldTab : newTab) : nullptr);
    ConnectTabCommands(newTab);
}

// This selects the current tab's file in the "Book Browser". For a chapter tab with
// `applyViewState`, the remembered view state is offered to the tab; if the tab does not take it,
// the frame adopts the tab's own state. Any state other than 30 is then reset to 10: for example,
// 20 becomes 10 and 30 stays 30.
void MainFrame::SyncBrowserSelection(bool applyViewState)
{
    ContentTab* tab = m_tabManager->GetCurrentTab();
    if (!tab) {
        return;
    }
    m_bookBrowser->SelectTextItem(tab->GetFilename());
    if (auto* flow = dynamic_cast<FlowTab*>(tab)) {
        if (applyViewState) {
            const bool taken = flow->SetViewState(m_viewState);
            flow->ActivateView();
            if (!taken) {
                m_viewState = flow->GetViewState();
            }
        }
        if (m_viewState != 30) {
            m_viewState = 10;
        }
    }
}

// Non-chapter tabs give null through the dynamic_cast, so every forwarding handler below quietly
// does nothing for them.
FlowTab* MainFrame::CurrentFlowTab() const
{
    // The notebook may have lost the page since the last page change.
    if (!m_currentTab || m_tabManager->GetTabCount() == 0) {
        return nullptr;
    }
    return dynamic_cast<FlowTab*>(m_currentTab);
}

// This reloads the current chapter from its resource by closing its tab and opening it again. The
// tab is found by file name; when no tab has that name, nothing happens.
void MainFrame::ReopenCurrentTab()
{
    FlowTab* tab = CurrentFlowTab();
    if (!tab) {
        return;
    }
    // The resource is read before the close, so the reopen does not rely on the tab that is being
    // closed.
    Resource* resource = tab->GetResource();
    const int index = m_tabManager->FindTabByFilename(tab->GetFilename());
    if (index < 0) {
        return;
    }
    // A page that could not be stored, and that the user keeps, is not reloaded.
    if (!m_tabManager->CloseTab(index, false)) {
        return;
    }
    // The `false` is passed on to OpenResource exactly as the caller gave it; what it changes is
    // decided in TabManager.
    m_tabManager->OpenResource(resource, false);
}

// Each of these forwards to the current chapter tab and does nothing when there is none.
void MainFrame::OnUndo(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->Undo(); }
void MainFrame::OnRedo(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->Redo(); }
void MainFrame::OnCut(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->Cut(); }
void MainFrame::OnCopy(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->Copy(); }
void MainFrame::OnPaste(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->Paste(); }
void MainFrame::OnBold(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecBold(); }
void MainFrame::OnItalic(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecItalic(); }
void MainFrame::OnUnderline(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecUnderline(); }
void MainFrame::OnAlignLeft(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecJustifyLeft(); }
void MainFrame::OnAlignCenter(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecJustifyCenter(); }
void MainFrame::OnAlignRight(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecJustifyRight(); }
void MainFrame::OnDecreaseIndent(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecOutdent(); }
void MainFrame::OnIncreaseIndent(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecIndent(); }
void MainFrame::OnBulletedList(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecInsertUnorderedList(); }
void MainFrame::OnNumberedList(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecInsertOrderedList(); }
void MainFrame::OnClearFormatting(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->ExecRemoveFormat(); }
void MainFrame::OnPrintPreview(wxCommandEvent&) {}
void MainFrame::OnPageSetup(wxCommandEvent&) {}
void MainFrame::OnPrint(wxCommandEvent&) { if (FlowTab* tab = CurrentFlowTab()) tab->Print(); }

void MainFrame::OnStrikethrough(wxCommandEvent&)
{
    // Each covered run of text is struck where it stands, as bold is: the
    // selection's plain text pasted in a strike element would drop its
    // links, join its cells and merge its paragraphs.
    if (FlowTab* tab = CurrentFlowTab()) {
        tab->ExecStrikeThrough();
    }
}

void MainFrame::OnHorizontalRule(wxCommandEvent&)
{
    if (FlowTab* tab = CurrentFlowTab()) {
        tab->PasteHtml("<hr>");
    }
}

// The level is the id's offset from Heading1 plus one; for example, Heading1 + 2 gives 3. This
// relies on the six heading ids following each other. Any id outside 1 to 6 is ignored.
void MainFrame::OnHeading(wxCommandEvent& event)
{
    const int level = event.GetId() - CommandId::Heading1 + 1;
    if (level < 1 || level > 6) {
        return;
    }
    FlowTab* tab = CurrentFlowTab();
    if (!tab) {
        return;
    }
    // The selection's blocks, or the caret's own block, become headings as
    // they are, links, formatting and ids included: an empty heading pasted
    // at a caret would cut its paragraph in two, both halves with its id.
    tab->FormatHeading(level);
}

// The current colour text seeds the dialog, both as its colour and as its first custom colour. The
// choice comes back as "#RRGGBB" in upper-case hex; for example, red 255, green 128, blue 0 gives
// "#FF8000". Cancel gives an empty string.
wxString MainFrame::ChooseColour(const wxString& current)
{
    const wxColour colour(current);
    wxColourData data;
    data.SetColour(colour);
    data.SetCustomColour(0, colour);
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK) {
        return wxString();
    }
    const wxColour chosen = dialog.GetColourData().GetColour();
    return wxString::Format("#%02X%02X%02X", chosen.Red(), chosen.Green(), chosen.Blue());
}

// The read and apply steps are members passed by pointer, so one body serves all four colour
// commands. The reopen runs whether or not a colour was chosen. The text colour command does not
// reopen; the highlight, page and document text colour commands do.
void MainFrame::RunColourCommand(wxString (FlowTab::*read)() const, void (FlowTab::*apply)(const wxString&),
                                 bool reopen)
{
    FlowTab* tab = CurrentFlowTab();
    if (!tab) {
        return;
    }
    // The tab's colour is read before the dialog opens, so the dialog starts at the colour in use.
    const wxString colour = ChooseColour((tab->*read)());
    if (!colour.empty()) {
        (tab->*apply)(colour);
    }
    if (reopen) {
        ReopenCurrentTab();
    }
}

void MainFrame::OnHighlightColour(wxCommandEvent&)
{
    RunColourCommand(&FlowTab::GetBackColor, &FlowTab::SetBackColor, true);
}

void MainFrame::OnTextColour(wxCommandEvent&)
{
    RunColourCommand(&FlowTab::GetForeColor, &FlowTab::SetForeColor, false);
}

void MainFrame::OnPageColour(wxCommandEvent&)
{
    RunColourCommand(&FlowTab::GetPageColor, &FlowTab::SetPageColor, true);
}

void MainFrame::OnDocumentTextColour(wxCommandEvent&)
{
    RunColourCommand(&FlowTab::GetTextColor, &FlowTab::SetTextColor, true);
}

void MainFrame::OnFontName(wxCommandEvent&)
{
    FlowTab* tab = CurrentFlowTab();
    if (!tab) {
        return;
    }
    // Only a face the user picked is applied: the current one reads as the
    // first name of the page's own font list, and putting that back would
    // narrow the list the book chose (on Cancel as well).
    const wxString current = tab->GetFontName();
    wxString face;
    // The dialog is created with new and ended with Destroy. Its value is read before Destroy,
    // because the dialog must not be used afterwards.
    auto* dialog = new DlgFontName(this, current, wxID_ANY, "Font", wxDefaultPosition, wxDefaultSize,
                                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    if (dialog->ShowModal() == wxID_OK && dialog->HasPickedFace()) {
        face = dialog->GetValue();
    }
    dialog->Destroy();
    // An empty face means Cancel, or OK with no face picked; in either case the page keeps its
    // font list.
    if (!face.empty()) {
        tab->SetFontName(face);
    }
}

void MainFrame::OnFontSize(wxCommandEvent&)
{
    FlowTab* tab = CurrentFlowTab();
    if (!tab) {
        return;
    }
    // The engine reports one of its seven HTML sizes, not points; putting
    // that back as points would shrink the text, so only OK with another
    // size applies.
    const wxString current = tab->GetFontSize();
    wxString size;
    auto* dialog = new DlgFontSize(this, current, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // For example, if the engine reports "3" and the user confirms "3", nothing is applied. If the
    // user picks any other value, that value is applied.
    if (dialog->ShowModal() == wxID_OK && dialog->GetValue() != current) {
        size = dialog->GetValue();
    }
    dialog->Destroy();
    if (!size.empty()) {
        tab->SetFontSize(size);
    }
}

// The tab is prepared for editing first, then the status bar names the mode. Without a chapter
// tab, the status text stays as it was.
void MainFrame::OnEditMode(wxCommandEvent&)
{
    if (FlowTab* tab = CurrentFlowTab()) {
        tab->PrepareForEdit();
        m_statusBar->SetStatusText("ViewMode is Edit.", 0);
    }
}

// The tab is prepared for the preview before it loads it; the status bar then names the mode.
void MainFrame::OnViewInBrowser(wxCommandEvent&)
{
    if (FlowTab* tab = CurrentFlowTab()) {
        tab->PrepareForPreview();
        tab->LoadPreview();
        m_statusBar->SetStatusText("ViewMode is View in Browser.", 0);
    }
}

// Update handlers run while the ribbon refreshes. With no chapter tab, every edit command is
// disabled and every format state is unchecked.
void MainFrame::OnUpdateUndo(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Enable(tab && tab->CanUndo()); }
void MainFrame::OnUpdateRedo(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Enable(tab && tab->CanRedo()); }
void MainFrame::OnUpdateCut(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Enable(tab && tab->CanCut()); }
void MainFrame::OnUpdateCopy(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Enable(tab && tab->CanCopy()); }
void MainFrame::OnUpdatePaste(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Enable(tab && tab->CanPaste()); }
void MainFrame::OnUpdateBold(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Check(tab && tab->IsBoldChecked()); }
void MainFrame::OnUpdateItalic(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Check(tab && tab->IsItalicChecked()); }
void MainFrame::OnUpdateUnderline(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Check(tab && tab->IsUnderlineChecked()); }
void MainFrame::OnUpdateAlignLeft(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Check(tab && tab->IsJustifyLeftChecked()); }
void MainFrame::OnUpdateAlignCenter(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Check(tab && tab->IsJustifyCenterChecked()); }
void MainFrame::OnUpdateAlignRight(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Check(tab && tab->IsJustifyRightChecked()); }
void MainFrame::OnUpdateBulletedList(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Check(tab && tab->IsInsertUnorderedListChecked()); }
void MainFrame::OnUpdateNumberedList(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Check(tab && tab->IsInsertOrderedListChecked()); }
void MainFrame::OnUpdateHeading(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Check(tab && tab->IsHeadingChecked()); }
// The highlight tool's checked state follows whether the book view is active, not any colour.
void MainFrame::OnUpdateHighlight(wxUpdateUIEvent& event) { FlowTab* tab = CurrentFlowTab(); event.Check(tab && tab->IsBookViewActive()); }

// Without the File button, nothing is shown. Otherwise RibbonBuilder places the File menu at the
// button.
void MainFrame::ShowFileMenu(wxCommandEvent&)
{
    if (m_fileButton) {
        RibbonBuilder::ShowFileMenu(*this, *m_fileButton);
    }
}
