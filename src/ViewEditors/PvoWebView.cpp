#include "ViewEditors/PvoWebView.h"

#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include "Platform/Gtk/WebEngine.h"
#include "Util/XmlEscape.h"
#include "ViewEditors/PvoWebViewScripts.h"

namespace Scripts = PvoWebViewScripts;

wxIMPLEMENT_DYNAMIC_CLASS(PvoWebView, NativeWebView);
wxDEFINE_EVENT(wxEVT_PVO_PAGE_STOPPED_ANSWERING, wxCommandEvent);

namespace {

unsigned int g_scriptWaitBoundMs = WebEngine::ScriptBoundMs;

// The toolkit waits for a script's result by spinning the event loop; inside
// another yield that spin never delivers the result, so such calls must not start.
bool InsideYield()
{
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return loop && loop->IsYielding();
}

wxString WithoutFragment(const wxString& url)
{
    return url.BeforeFirst('#');
}

// Restores the flag however the scope is left.
class ScriptFlag
{
public:
    explicit ScriptFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~ScriptFlag() { m_flag = false; }
    ScriptFlag(const ScriptFlag&) = delete;
    ScriptFlag& operator=(const ScriptFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace

PvoWebView::PvoWebView()
{
    Init();
}

PvoWebView::PvoWebView(wxWindow* parent, wxWindowID id, const wxString& url, const wxPoint& pos,
                       const wxSize& size, long style, const wxString& name)
{
    Init();
    Create(parent, id, url, pos, size, style, name);
}

void PvoWebView::Init()
{
    m_scriptRunning = false;
    m_pageStopped = false;
    m_navigationLocked = false;
}

void PvoWebView::SetScriptWaitBound(unsigned int milliseconds)
{
    g_scriptWaitBoundMs = milliseconds;
}

unsigned int PvoWebView::GetScriptWaitBound()
{
    return g_scriptWaitBoundMs;
}

bool PvoWebView::Create(wxWindow* parent, wxWindowID id, const wxString& url, const wxPoint& pos,
                        const wxSize& size, long style, const wxString& name)
{
    if (!NativeWebView::Create(parent, id, url, pos, size, style, name)) {
        return false;
    }
    // Chapters declare their encoding in the XML declaration at most; pages
    // written from strings declare nothing and are UTF-8 throughout.
    WebEngine(GetNativeBackend()).SetDefaultCharset("UTF-8");
    SetZoomType(wxWEBVIEW_ZOOM_TYPE_TEXT);
    AddScriptMessageHandler(Scripts::StateHandlerName);
    AddUserScript(Scripts::StateReporter(), wxWEBVIEW_INJECT_AT_DOCUMENT_END);
    Bind(wxEVT_WEBVIEW_NAVIGATING, &PvoWebView::OnNavigating, this);
    Bind(wxEVT_WEBVIEW_NAVIGATED, &PvoWebView::OnNavigated, this);
    Bind(wxEVT_WEBVIEW_SCRIPT_MESSAGE_RECEIVED, &PvoWebView::OnScriptMessage, this);
    return true;
}

bool PvoWebView::CallScript(const wxString& body, wxString* result) const
{
    // A page that stopped answering would hold every later call, and the
    // user's input with it, for the whole bound again.
    if (m_scriptRunning || m_pageStopped || InsideYield()) {
        return false;
    }
    wxString output;
    bool gaveUp = false;
    {
        ScriptFlag running(m_scriptRunning);
        // A refused script (a page policy, a page being torn down) means "no
        // change" to the caller; the toolkit's warning would reach the user as a dialog.
        wxLogNull quiet;
        // Not the toolkit's RunScript: it spins the main loop with the user's
        // input live, so a click or a key would run another command inside this
        // one's wait. The engine's own call keeps that input until the answer.
        if (!WebEngine(GetNativeBackend()).RunScript(Scripts::Guarded(body), &output, g_scriptWaitBoundMs,
                                                     &gaveUp)) {
            output.clear();
        }
    }
    if (gaveUp) {
        GiveUpPage();
        return false;
    }
    if (!output.StartsWith("K")) {
        return false;
    }
    if (result) {
        *result = output.Mid(1);
    }
    return true;
}

void PvoWebView::GiveUpPage() const
{
    m_pageStopped = true;
    // The page may stay busy for good; its process goes, so that it neither
    // burns on nor keeps the next page from loading.
    WebEngine(GetNativeBackend()).EndPageProcess();
    // Queued, not sent: the caller is inside a command that goes on first
    // (a Save stores the other tabs), and the owner reloads outside it.
    auto* event = new wxCommandEvent(wxEVT_PVO_PAGE_STOPPED_ANSWERING, GetId());
    event->SetEventObject(const_cast<PvoWebView*>(this));
    const_cast<PvoWebView*>(this)->QueueEvent(event);
}

bool PvoWebView::CallScriptForTrue(const wxString& body) const
{
    wxString answer;
    return CallScript(body, &answer) && answer == "1";
}

wxString PvoWebView::PageSource() const
{
    wxString source;
    return CallScript(Scripts::PageSource(), &source) ? source : wxString();
}

bool PvoWebView::ShowsParserErrorPage() const
{
    return CallScriptForTrue(Scripts::HasParserError());
}

wxString PvoWebView::GetPageSource() const
{
    return PageSource();
}

wxString PvoWebView::GetPageText() const
{
    wxString text;
    return CallScript(Scripts::PageText(), &text) ? text : wxString();
}

bool PvoWebView::HasSelection() const
{
    return CallScriptForTrue(Scripts::HasSelection());
}

wxString PvoWebView::GetSelectedText() const
{
    wxString text;
    return CallScript(Scripts::SelectedText(), &text) ? text : wxString();
}

wxString PvoWebView::GetSelectedSource() const
{
    wxString source;
    return CallScript(Scripts::SelectedSource(), &source) ? source : wxString();
}

void PvoWebView::ClearSelection()
{
    CallScript(Scripts::ClearSelection());
}

void PvoWebView::SetFocus()
{
    NativeWebView::SetFocus();
    WebEngine(GetNativeBackend()).TakeKeyboardFocus();
}

void PvoWebView::SelectAll()
{
    WebEngine(GetNativeBackend()).Execute(WebEngine::EditingCommand::SelectAll);
}

void PvoWebView::DeleteSelection()
{
    CallScript(Scripts::DeleteSelection());
}

// The engine's editor state follows a new selection a moment later; the
// page's own report, read afresh before a ribbon press, does not lag.
bool PvoWebView::CanCut() const
{
    return WebEngine(GetNativeBackend()).IsAvailable(WebEngine::EditingCommand::Cut) ||
           (IsEditable() && QuerySelectionState("Selection"));
}

bool PvoWebView::CanCopy() const
{
    return WebEngine(GetNativeBackend()).IsAvailable(WebEngine::EditingCommand::Copy) ||
           QuerySelectionState("Selection");
}

bool PvoWebView::CanPaste() const
{
    return WebEngine(GetNativeBackend()).IsAvailable(WebEngine::EditingCommand::Paste);
}

// The page keeps the one history of its changes, the view's block commands
// and the engine's edits alike, and reports what it can step.
bool PvoWebView::CanUndo() const
{
    return QuerySelectionValue("History").Contains("u");
}

bool PvoWebView::CanRedo() const
{
    return QuerySelectionValue("History").Contains("r");
}

void PvoWebView::Cut()
{
    WebEngine(GetNativeBackend()).Execute(WebEngine::EditingCommand::Cut);
}

void PvoWebView::Copy()
{
    WebEngine(GetNativeBackend()).Execute(WebEngine::EditingCommand::Copy);
}

void PvoWebView::Paste()
{
    // The page's paste handler puts the view's own copies in itself and
    // narrows whole blocks for the engine's paste of anything else, which
    // would merge the block after them into the first.
    WebEngine(GetNativeBackend()).Execute(WebEngine::EditingCommand::Paste);
}

void PvoWebView::Undo()
{
    StepHistory(true);
}

void PvoWebView::Redo()
{
    StepHistory(false);
}

void PvoWebView::StepHistory(bool undo)
{
    // Never the engine's own history as well: it lacks the view's changes,
    // so its step would take back another change than the newest.
    CallScript(Scripts::HistoryStep(undo));
    RefreshSelectionState();
}

bool PvoWebView::IsCommandEnabled(const wxString& command) const
{
    return CallScriptForTrue(Scripts::CommandEnabled(command));
}

void PvoWebView::RunCommand(const wxString& command)
{
    // The engine's bold and italic take a strong or em inside the selection
    // apart; the page's own script keeps them.
    if (command.IsSameAs("Bold", false) || command.IsSameAs("Italic", false)) {
        RunBlockScript(Scripts::Emphasis(command), command);
        return;
    }
    CallScript(Scripts::ExecCommand(command, wxString(), false));
    RefreshSelectionState();
}

bool PvoWebView::RunCommandWithValue(const wxString& command, const wxString& value)
{
    const bool done = CallScriptForTrue(Scripts::ExecCommand(command, value, true));
    RefreshSelectionState();
    return done;
}

bool PvoWebView::QuerySelectionState(const wxString& command) const
{
    const auto found = m_stateCache.find(command.Lower());
    return found != m_stateCache.end() && found->second;
}

wxString PvoWebView::QuerySelectionValue(const wxString& command) const
{
    const auto found = m_valueCache.find(command.Lower());
    return found != m_valueCache.end() ? found->second : wxString();
}

int PvoWebView::QuerySelectionHeadingLevel() const
{
    const wxString block = QuerySelectionValue("FormatBlock");
    if (block.length() == 2 && block[0] == 'h' && block[1] >= '1' && block[1] <= '6') {
        return block[1].GetValue() - '0';
    }
    return 0;
}

bool PvoWebView::RefreshSelectionState()
{
    wxString report;
    if (!CallScript(Scripts::StateReport(), &report)) {
        return false;
    }
    StoreSelectionState(report);
    return true;
}

void PvoWebView::StoreSelectionState(const wxString& report)
{
    // One line per command: kind ("s" state, "v" value), name, answer.
    for (const wxString& line : wxStringTokenize(report, "\n", wxTOKEN_STRTOK)) {
        const wxArrayString fields = wxStringTokenize(line, "\t", wxTOKEN_RET_EMPTY_ALL);
        if (fields.size() != 3) {
            continue;
        }
        const wxString name = fields[1].Lower();
        if (fields[0] == "s") {
            m_stateCache[name] = fields[2] == "1";
        } else if (fields[0] == "v") {
            m_valueCache[name] = fields[2];
        }
    }
}

bool PvoWebView::PasteHtmlAtSelection(const wxString& markup)
{
    const bool done = CallScriptForTrue(Scripts::InsertHtmlAtSelection(markup));
    RefreshSelectionState();
    return done;
}

bool PvoWebView::InsertHtml(const wxString& markup)
{
    const bool done = CallScriptForTrue(Scripts::InsertHtmlAtSelectionOrBodyStart(markup));
    RefreshSelectionState();
    return done;
}

bool PvoWebView::WrapSelection(const wxString& element, const wxString& attribute,
                               const wxString& value)
{
    // Over a selection the page puts the element in itself, so that the
    // text beside it keeps its plain spaces.
    if (CallScriptForTrue(Scripts::WrapSelectedText(element, attribute, value))) {
        RefreshSelectionState();
        return true;
    }
    wxString text = GetSelectedText();
    if (text.empty()) {
        text = value;
    }
    // The selection's text and the value are data, never markup.
    return InsertHtml("<" + element + " " + attribute + "=\"" + EscapeXmlAttribute(value) + "\">" +
                      EscapeXmlAttribute(text) + "</" + element + ">");
}

bool PvoWebView::SetSelectionFontPoints(int points)
{
    const bool done = CallScriptForTrue(Scripts::FontSizeInPoints(points));
    RefreshSelectionState();
    return done;
}

bool PvoWebView::InsertLink(const wxString& url)
{
    // The engine's command keeps the selected nodes; the plain-text form
    // would put their text alone in the link.
    if (CallScriptForTrue(Scripts::SelectionHasMarkup())) {
        const bool done = CallScriptForTrue(Scripts::CreateLink(url));
        RefreshSelectionState();
        return done;
    }
    return WrapSelection("a", "href", url);
}

bool PvoWebView::FormatHeading(int level)
{
    if (level < 1 || level > 6) {
        return false;
    }
    const bool done = CallScriptForTrue(Scripts::FormatHeading(level));
    RefreshSelectionState();
    return done;
}

bool PvoWebView::RunBlockScript(const wxString& body, const wxString& engineCommand)
{
    wxString answer;
    const bool ran = CallScript(body, &answer);
    if (ran && answer == "engine") {
        const bool done = CallScriptForTrue(Scripts::ExecCommand(engineCommand, wxString(), false));
        RefreshSelectionState();
        return done;
    }
    RefreshSelectionState();
    return ran && answer == "1";
}

bool PvoWebView::MakeList(bool ordered)
{
    // Never the engine's list command: over a table or in a cell it loops
    // in the page, and it merges the items it takes out of a list.
    const bool done = CallScriptForTrue(Scripts::MakeList(ordered ? "ol" : "ul"));
    RefreshSelectionState();
    return done;
}

bool PvoWebView::IndentBlocks()
{
    return RunBlockScript(Scripts::Indent(), "Indent");
}

bool PvoWebView::OutdentBlocks()
{
    return RunBlockScript(Scripts::Outdent(), "Outdent");
}

bool PvoWebView::SetDocumentBackColour(const wxString& colour)
{
    return CallScriptForTrue(Scripts::SetDocumentColour("bg", colour));
}

bool PvoWebView::SetDocumentTextColour(const wxString& colour)
{
    return CallScriptForTrue(Scripts::SetDocumentColour("fg", colour));
}

wxString PvoWebView::GetDocumentBackColour() const
{
    wxString colour;
    return CallScript(Scripts::GetDocumentColour("bg"), &colour) ? colour : wxString();
}

wxString PvoWebView::GetDocumentTextColour() const
{
    wxString colour;
    return CallScript(Scripts::GetDocumentColour("fg"), &colour) ? colour : wxString();
}

bool PvoWebView::CanSetZoomType(wxWebViewZoomType type) const
{
    return type == wxWEBVIEW_ZOOM_TYPE_TEXT || type == wxWEBVIEW_ZOOM_TYPE_LAYOUT;
}

void PvoWebView::SetZoom(wxWebViewZoom level)
{
    // The zoom type decides whether the engine scales the text or the page.
    switch (level) {
    case wxWEBVIEW_ZOOM_TINY: SetZoomFactor(0.6f); return;
    case wxWEBVIEW_ZOOM_SMALL: SetZoomFactor(0.8f); return;
    case wxWEBVIEW_ZOOM_MEDIUM: SetZoomFactor(1.0f); return;
    case wxWEBVIEW_ZOOM_LARGE: SetZoomFactor(1.3f); return;
    case wxWEBVIEW_ZOOM_LARGEST: SetZoomFactor(1.6f); return;
    }
    wxFAIL_MSG("unknown zoom level");
}

wxWebViewZoom PvoWebView::GetZoom() const
{
    const float percent = GetZoomFactor() * 100.0f;
    if (percent <= 65.0f) {
        return wxWEBVIEW_ZOOM_TINY;
    }
    if (percent <= 90.0f) {
        return wxWEBVIEW_ZOOM_SMALL;
    }
    if (percent <= 115.0f) {
        return wxWEBVIEW_ZOOM_MEDIUM;
    }
    if (percent < 146.0f) {
        return wxWEBVIEW_ZOOM_LARGE;
    }
    return wxWEBVIEW_ZOOM_LARGEST;
}

void PvoWebView::LockNavigationTo(const wxString& url)
{
    m_navigationLocked = true;
    m_allowedUrl = url;
}

void PvoWebView::UnlockNavigation()
{
    m_navigationLocked = false;
    m_allowedUrl.clear();
}

void PvoWebView::OnNavigating(wxWebViewEvent& event)
{
    // An empty script link does nothing by design; nobody needs to hear of it.
    if (event.GetURL() == "javascript:\"\"" && event.GetTarget().empty()) {
        event.Veto();
        return;
    }
    if (m_navigationLocked && WithoutFragment(event.GetURL()) != WithoutFragment(m_allowedUrl)) {
        event.Veto();
    }
    event.Skip();
}

void PvoWebView::OnNavigated(wxWebViewEvent& event)
{
    // The old page's states say nothing about the new one, whose reporter
    // fills the cache again once the user selects something.
    m_stateCache.clear();
    m_valueCache.clear();
    // A new page, in a new process when the old one was ended: ask it again.
    m_pageStopped = false;
    event.Skip();
}

void PvoWebView::OnScriptMessage(wxWebViewEvent& event)
{
    // The toolkit leaves the handler name empty on this platform; the view
    // registers no other handler, so an empty name is ours too.
    const wxString& handler = event.GetMessageHandler();
    if (!handler.empty() && handler != Scripts::StateHandlerName) {
        event.Skip();
        return;
    }
    StoreSelectionState(event.GetString());
}
