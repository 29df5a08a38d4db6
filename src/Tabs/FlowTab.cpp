#include "Tabs/FlowTab.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "ResourceObjects/HTMLResource.h"
#include "Tabs/DisplayCopy.h"
#include "Util/TextFiles.h"
#include "ViewEditors/PvoWebView.h"
#include "Xml/HtmlCleaner.h"

namespace {

wxFileName NormalisedPath(const wxString& path)
{
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    return name;
}

// The URL text that the book's content folder (the parent of the chapter's
// folder) has in the engine's page, built exactly as the loaded URL is, so
// that a folder name with blanks, "#" or non-ASCII letters matches too.
wxString ContentFolderUrlPrefix(const wxFileName& chapterPath)
{
    wxFileName inContentFolder(chapterPath);
    inContentFolder.RemoveLastDir();
    inContentFolder.SetFullName("x");
    wxString prefix = wxFileName::FileNameToURL(inContentFolder);
    prefix.RemoveLast();
    return prefix;
}

} // namespace

FlowTab::FlowTab(HTMLResource* chapter, int initialViewState, wxWindow* parent)
    : ContentTab(chapter, parent),
      m_chapter(chapter),
      m_viewState(initialViewState),
      m_initTimer(this)
{
    wxBeginBusyCursor();
    m_waitCursor = true;
    if (m_viewState == EditState) {
        CreateWebView();
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_view) {
        sizer->Add(m_view, 1, wxEXPAND, 0);
    }
    SetSizer(sizer);
    OnTabShown();
    if (m_viewState == EditState && m_view) {
        m_view->SetFocus();
    }
    Bind(wxEVT_TIMER, &FlowTab::OnDelayedInit, this, m_initTimer.GetId());
    // The view needs a running event loop before it can load a page.
    m_initTimer.StartOnce(0);
}

FlowTab::~FlowTab()
{
    m_initTimer.Stop();
    EndWaitCursor();
    RemoveDisplayCopy();
}

void FlowTab::CreateWebView()
{
    if (m_view) {
        return;
    }
    wxBusyCursor wait;
    m_view = new PvoWebView(this, wxID_ANY);
    m_view->Bind(wxEVT_WEBVIEW_LOADED, &FlowTab::OnPageLoaded, this);
    m_view->Bind(wxEVT_PVO_PAGE_STOPPED_ANSWERING, &FlowTab::OnPageStoppedAnswering, this);
    m_loadPending = true;
}

void FlowTab::ShowWebView()
{
    if (m_viewState == EditState) {
        m_ready = true;
    }
    if (m_ready) {
        wxBusyCursor wait;
        CreateWebView();
        m_view->SetFocus();
    }
}

void FlowTab::OnDelayedInit(wxTimerEvent& event)
{
    if (m_view) {
        m_ready = true;
        LoadContent();
    }
    if (m_viewState != PreviewState) {
        ShowWebView();
    }
    EndWaitCursor();
}

void FlowTab::EndWaitCursor()
{
    if (m_waitCursor) {
        m_waitCursor = false;
        wxEndBusyCursor();
    }
}

void FlowTab::LoadContent()
{
    if (m_viewState != EditState || !m_ready || !m_loadPending || !m_view) {
        return;
    }
    // A reload shows the chapter's text: edits not yet in it would be lost.
    if (m_pageLoaded) {
        SaveContent();
    }
    m_loadPending = false;
    m_pageLoaded = false;
    m_previewLoaded = false;
    m_showsErrorPage = false;
    if (!ShowCopy(false)) {
        RemoveDisplayCopy();
    }
}

bool FlowTab::ShowCopy(bool forPreview)
{
    const wxFileName chapterPath = NormalisedPath(m_chapter->GetFullPath());
    const wxString text = m_chapter->IsTextSet() ? m_chapter->GetText()
                                                 : ReadUtf8TextFile(chapterPath.GetFullPath());
    const bool asXhtml = DisplayCopy::IsXhtmlDocument(text);
    const wxString name = chapterPath.GetFullName();
    wxFileName copyPath(chapterPath);
    copyPath.SetFullName(forPreview ? DisplayCopy::PreviewFilename(name, asXhtml)
                                    : DisplayCopy::DisplayFilename(name, asXhtml));
    // The preview is no more the chapter's own file than the editable page
    // is: its scripts stay inert too, so the stored text is all it shows.
    if (!WriteUtf8TextFile(DisplayCopy::MakeDisplayText(text, asXhtml), copyPath.GetFullPath())) {
        return false;
    }
    if (!copyPath.SameAs(wxFileName(m_displayPath))) {
        RemoveDisplayCopy();
    }
    m_displayPath = copyPath.GetFullPath();
    m_displayUrl = wxFileName::FileNameToURL(copyPath);
    m_view->LockNavigationTo(m_displayUrl);
    m_view->LoadURL(m_displayUrl);
    return true;
}

void FlowTab::OnPageLoaded(wxWebViewEvent& event)
{
    // The view reports its initial blank page, and the copy it showed before
    // a switch, too; only the copy now on show counts.
    if (m_displayPath.empty()) {
        return;
    }
    const wxFileName loaded = wxFileSystem::URLToFileName(event.GetURL());
    if (!loaded.SameAs(wxFileName(m_displayPath))) {
        return;
    }
    if (m_viewState == PreviewState) {
        OnPreviewPageLoaded();
    } else {
        OnEditablePageLoaded();
    }
}

void FlowTab::OnEditablePageLoaded()
{
    m_view->SetZoomType(wxWEBVIEW_ZOOM_TYPE_TEXT);
    m_view->SetZoom(wxWEBVIEW_ZOOM_MEDIUM);
    m_view->SetEditable(true);
    m_pageLoaded = true;
    // A fresh page counts its changes from nothing, and holds the chapter's text.
    m_storedChanges.clear();
    m_storedAt = wxDateTime();
    // Not from inside the engine's own event: its answer to the question
    // would have to come through the very dispatch that is running.
    CallAfter([this] { CheckForErrorPage(); });
}

bool FlowTab::HasStorablePage() const
{
    return InEditState() && m_pageLoaded && !m_showsErrorPage && !m_view->HasPageStoppedAnswering();
}

void FlowTab::NoteStoredPage()
{
    // The count the page last reported may lag behind the page just read.
    m_view->RefreshSelectionState();
    m_storedChanges = m_view->QuerySelectionValue("Changes");
    m_storedAt = wxDateTime::Now();
}

void FlowTab::OnPageStoppedAnswering(wxCommandEvent& event)
{
    if (event.GetEventObject() != m_view || !InEditState()) {
        return;
    }
    // The count the page last reported: every edit reports itself at once.
    const auto count = [](const wxString& changes) { return changes.empty() ? wxString("0") : changes; };
    const bool edited = count(m_view->QuerySelectionValue("Changes")) != count(m_storedChanges);
    const wxString since = m_storedAt.IsValid() ? m_storedAt.Format("%H:%M:%S") : wxString("it was opened");
    // Not stored first: the page cannot be read.
    m_pageLoaded = false;
    m_loadPending = true;
    LoadContent();
    const wxString lost =
        edited ? wxString::Format("The edits made in it since %s are lost.", since) : wxString("No edit of it is lost.");
    wxMessageBox(wxString::Format("The page of \"%s\" stopped answering, so it is shown again from the chapter's "
                                  "stored text. %s",
                                  GetFilename(), lost),
                 "Information", wxOK | wxICON_WARNING, this);
}

bool FlowTab::CheckForErrorPage()
{
    if (m_showsErrorPage) {
        return true;
    }
    if (!InEditState() || !m_pageLoaded || !m_view->ShowsParserErrorPage()) {
        return false;
    }
    TakeErrorPage();
    return true;
}

void FlowTab::TakeErrorPage()
{
    m_showsErrorPage = true;
    // Typing into the report would look like editing the chapter.
    m_view->SetEditable(false);
    wxMessageBox(wxString::Format("The HTML engine could not read \"%s\" and shows its error page in its place. "
                                  "The chapter keeps its text; nothing of this tab is stored into it.",
                                  GetFilename()),
                 "Information", wxOK | wxICON_INFORMATION, this);
}

bool FlowTab::IsWaitingForEngine() const
{
    return m_view && m_view->IsWaitingForScript();
}

void FlowTab::OnPreviewPageLoaded()
{
    m_view->SetZoomType(wxWEBVIEW_ZOOM_TYPE_TEXT);
    m_view->SetZoom(wxWEBVIEW_ZOOM_MEDIUM);
    m_view->SetEditable(false);
    m_previewLoaded = true;
}

bool FlowTab::ShowPreview()
{
    if (!m_view) {
        return false;
    }
    // The preview shows the stored chapter, so what was edited goes in first.
    SaveContent();
    if (!ShowCopy(true)) {
        return false;
    }
    m_viewState = PreviewState;
    m_loadPending = false;
    m_pageLoaded = false;
    m_previewLoaded = false;
    // The engine's editable switch belongs to the view, not to the page.
    m_view->SetEditable(false);
    return true;
}

bool FlowTab::SaveContent()
{
    if (!InEditState() || !m_pageLoaded || m_showsErrorPage) {
        return false;
    }
    // The error page holds the chapter only up to the parser's first error:
    // storing it would cut the chapter there.
    if (CheckForErrorPage()) {
        return false;
    }
    wxString page = m_view->PageSource();
    if (page.empty()) {
        return false;
    }
    page = DisplayCopy::RestoreScripts(page);
    page = HtmlCleaner::NormalizeNbsp(page);
    page = HtmlCleaner::Clean(page, m_chapter->CleanedMapNames());
    if (page.empty()) {
        return false;
    }
    page.Replace(ContentFolderUrlPrefix(NormalisedPath(m_chapter->GetFullPath())), "../");
    m_chapter->SetText(page);
    m_ready = true;
    NoteStoredPage();
    return true;
}

void FlowTab::RemoveDisplayCopy()
{
    if (!m_displayPath.empty() && wxFileName::FileExists(m_displayPath)) {
        wxRemoveFile(m_displayPath);
    }
    m_displayPath.clear();
}

void FlowTab::SetZoom(wxWebViewZoom level)
{
    if (InEditState()) {
        wxBusyCursor wait;
        m_view->SetZoom(level);
    }
}

wxWebViewZoom FlowTab::GetZoom() const
{
    return InEditState() ? m_view->GetZoom() : wxWEBVIEW_ZOOM_MEDIUM;
}

bool FlowTab::CanCut() const { return InEditState() ? m_view->CanCut() : m_viewState == PreviewState; }
bool FlowTab::CanCopy() const { return InEditState() ? m_view->CanCopy() : m_viewState == PreviewState; }
bool FlowTab::CanPaste() const { return InEditState() ? m_view->CanPaste() : m_viewState == PreviewState; }
bool FlowTab::CanUndo() const { return InEditState() ? m_view->CanUndo() : m_viewState == PreviewState; }
bool FlowTab::CanRedo() const { return InEditState() ? m_view->CanRedo() : m_viewState == PreviewState; }

bool FlowTab::CanRemoveFormat() const
{
    return InEditState() ? m_view->IsCommandEnabled("RemoveFormat") : m_viewState == PreviewState;
}

bool FlowTab::QueryWebViewFlag() const
{
    return m_viewState == PreviewState || m_viewState == EditState;
}

bool FlowTab::IsEditState() const { return m_viewState == EditState; }
bool FlowTab::IsBookViewActive() const { return m_viewState == EditState; }
bool FlowTab::IsHeadingChecked(int level) const
{
    return InEditState() && m_view->QuerySelectionHeadingLevel() == level;
}

bool FlowTab::IsBoldChecked() const { return InEditState() && m_view->QuerySelectionState("Bold"); }
bool FlowTab::IsItalicChecked() const { return InEditState() && m_view->QuerySelectionState("Italic"); }
bool FlowTab::IsUnderlineChecked() const { return InEditState() && m_view->QuerySelectionState("Underline"); }
bool FlowTab::IsStrikeThroughChecked() const { return InEditState() && m_view->QuerySelectionState("StrikeThrough"); }
bool FlowTab::IsSubscriptChecked() const { return InEditState() && m_view->QuerySelectionState("subscript"); }
bool FlowTab::IsSuperscriptChecked() const { return InEditState() && m_view->QuerySelectionState("superscript"); }
bool FlowTab::IsJustifyLeftChecked() const { return InEditState() && m_view->QuerySelectionState("JustifyLeft"); }
bool FlowTab::IsJustifyRightChecked() const { return InEditState() && m_view->QuerySelectionState("JustifyRight"); }
bool FlowTab::IsJustifyCenterChecked() const { return InEditState() && m_view->QuerySelectionState("JustifyCenter"); }
bool FlowTab::IsJustifyFullChecked() const { return InEditState() && m_view->QuerySelectionState("JustifyFull"); }
bool FlowTab::IsInsertUnorderedListChecked() const
{
    return InEditState() && m_view->QuerySelectionState("InsertUnorderedList");
}
bool FlowTab::IsInsertOrderedListChecked() const
{
    return InEditState() && m_view->QuerySelectionState("InsertOrderedList");
}

void FlowTab::Undo() { if (InEditState()) m_view->Undo(); }
void FlowTab::Redo() { if (InEditState()) m_view->Redo(); }
void FlowTab::Cut() { if (InEditState()) m_view->Cut(); }
void FlowTab::Copy() { if (InEditState()) m_view->Copy(); }
void FlowTab::Paste() { if (InEditState()) m_view->Paste(); }

void FlowTab::ExecBold() { if (InEditState()) m_view->RunCommand("Bold"); }
void FlowTab::ExecItalic() { if (InEditState()) m_view->RunCommand("Italic"); }
void FlowTab::ExecUnderline() { if (InEditState()) m_view->RunCommand("Underline"); }
void FlowTab::ExecStrikeThrough() { if (InEditState()) m_view->RunCommand("StrikeThrough"); }
void FlowTab::ExecJustifyLeft() { if (InEditState()) m_view->RunCommand("JustifyLeft"); }
void FlowTab::ExecJustifyCenter() { if (InEditState()) m_view->RunCommand("JustifyCenter"); }
void FlowTab::ExecJustifyRight() { if (InEditState()) m_view->RunCommand("JustifyRight"); }
// The engine's own list and indent commands move paragraphs by copying
// them: ids stay behind on emptied blocks, and the indent splits every
// container up to the body. The view's versions keep the blocks.
void FlowTab::ExecInsertUnorderedList() { if (InEditState()) m_view->MakeList(false); }
void FlowTab::ExecInsertOrderedList() { if (InEditState()) m_view->MakeList(true); }
void FlowTab::ExecOutdent() { if (InEditState()) m_view->OutdentBlocks(); }
void FlowTab::ExecIndent() { if (InEditState()) m_view->IndentBlocks(); }
void FlowTab::ExecRemoveFormat() { if (InEditState()) m_view->RunCommand("RemoveFormat"); }

void FlowTab::SetFontName(const wxString& name) { if (InEditState()) m_view->RunCommandWithValue("FontName", name); }
void FlowTab::SetFontSize(const wxString& size)
{
    if (!InEditState()) {
        return;
    }
    // The size dialog offers point sizes (5 to 14); the engine's own command
    // knows only the seven HTML sizes, which would turn 12 into "largest".
    long points = 0;
    if (size.ToLong(&points) && points > 0) {
        m_view->SetSelectionFontPoints(static_cast<int>(points));
    }
}

void FlowTab::SetForeColor(const wxString& colour) { if (InEditState()) m_view->RunCommandWithValue("ForeColor", colour); }
void FlowTab::SetBackColor(const wxString& colour) { if (InEditState()) m_view->RunCommandWithValue("BackColor", colour); }
void FlowTab::SetPageColor(const wxString& colour) { if (InEditState()) m_view->SetDocumentBackColour(colour); }
void FlowTab::SetTextColor(const wxString& colour) { if (InEditState()) m_view->SetDocumentTextColour(colour); }

wxString FlowTab::GetFontName() const { return m_view ? m_view->QuerySelectionValue("FontName") : wxString(); }
wxString FlowTab::GetFontSize() const { return m_view ? m_view->QuerySelectionValue("FontSize") : wxString(); }
wxString FlowTab::GetForeColor() const { return m_view ? m_view->QuerySelectionValue("ForeColor") : wxString(); }
wxString FlowTab::GetBackColor() const { return m_view ? m_view->QuerySelectionValue("BackColor") : wxString(); }
wxString FlowTab::GetPageColor() const { return m_view ? m_view->GetDocumentBackColour() : wxString(); }
wxString FlowTab::GetTextColor() const { return m_view ? m_view->GetDocumentTextColour() : wxString(); }

void FlowTab::RefreshSelectionState()
{
    if (InEditState() && m_pageLoaded) {
        m_view->RefreshSelectionState();
    }
}

bool FlowTab::HasSelection() const { return InEditState() && m_view->HasSelection(); }

bool FlowTab::FormatHeading(int level)
{
    return InEditState() && m_view->FormatHeading(level);
}

wxString FlowTab::GetSelectedText() const { return m_view ? m_view->GetSelectedText() : wxString(); }

bool FlowTab::PasteHtml(const wxString& markup)
{
    return InEditState() && m_view->PasteHtmlAtSelection(markup);
}

bool FlowTab::InsertHtml(const wxString& markup)
{
    return InEditState() && m_view->InsertHtml(markup);
}

bool FlowTab::InsertHyperlink(const wxString& url)
{
    if (!InEditState()) {
        return false;
    }
    return m_view->InsertLink(url);
}

void FlowTab::Print()
{
    if (m_view) {
        m_view->Print();
    }
}

bool FlowTab::SetViewState(int state)
{
    if (state == m_viewState || (state != EditState && state != PreviewState) || !CanChangeViewState()) {
        return false;
    }
    if (state == PreviewState) {
        return ShowPreview();
    }
    SaveContent();
    m_viewState = state;
    m_loadPending = true;
    ShowWebView();
    LoadContent();
    return true;
}

void FlowTab::FocusView()
{
    if (IsShownOnScreen() && !m_closing && m_view) {
        m_view->SetFocus();
    }
}

void FlowTab::PrepareForEdit()
{
    if (m_viewState == PreviewState) {
        SetViewState(EditState);
    } else {
        m_loadPending = true;
    }
    ActivateView();
}

void FlowTab::PrepareForPreview()
{
    m_loadPending = true;
    // A preview on show is not shown again: LoadPreview needs an edit state
    // whose first load has run.
    if (m_viewState == PreviewState) {
        m_ready = false;
    }
}

bool FlowTab::LoadPreview()
{
    if (m_viewState != EditState || !m_ready || !m_loadPending) {
        return false;
    }
    return ShowPreview();
}

void FlowTab::ActivateView()
{
    FocusView();
    if (m_loadPending && m_viewState == EditState) {
        LoadContent();
    }
}
