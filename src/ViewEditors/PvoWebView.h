#pragma once

#include <map>
#include <wx/webview.h>

#include "Platform/Gtk/NativeWebView.h"

class PvoWebView;
wxDECLARE_EVENT(wxEVT_PVO_PAGE_STOPPED_ANSWERING, wxCommandEvent);

/// The program's HTML view: the toolkit's web view plus the editing
/// operations a chapter tab needs (engine commands by name, their state for
/// the selection, markup pasted over the selection, document colours) and an
/// optional lock that keeps the view on one page.
///
/// Every page script runs through one guarded call: a script asked for while
/// another script or an event-loop yield is in progress fails at once (a
/// nested wait would never end). While a call waits for the engine, the
/// user's input is held and runs after it. A failed call changes nothing
/// and answers false or an empty text. Update-UI handlers should use QuerySelectionState and
/// QuerySelectionValue, which read a cache the page keeps current.
///
/// The web-view events (navigating, navigated, loaded, error, new window,
/// title changed) come from the view itself and travel to its parent.
///
/// A page that does not answer a script call within the bound (see
/// SetScriptWaitBound) is taken as lost: its engine process is ended, every
/// later call fails at once instead of waiting again, and the view queues a
/// wxEVT_PVO_PAGE_STOPPED_ANSWERING command event (once) for its owner,
/// which loads a page again. A page that has loaded anew is asked again.
class PvoWebView : public NativeWebView
{
public:
    PvoWebView();
    PvoWebView(wxWindow* parent, wxWindowID id = wxID_ANY,
               const wxString& url = wxASCII_STR(wxWebViewDefaultURLStr),
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0, const wxString& name = wxASCII_STR(wxWebViewNameStr));

    /// Creates the window, text zoom, UTF-8 as the default character set and
    /// the selection-state reporting; false when the window cannot be made.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY,
                const wxString& url = wxASCII_STR(wxWebViewDefaultURLStr),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxASCII_STR(wxWebViewNameStr)) override;

    /// Whether a page script of this view is waiting for the engine now; the
    /// view must not go before it has returned.
    bool IsWaitingForScript() const { return m_scriptRunning; }
    /// Whether the page on show stopped answering; no script reaches it
    /// until another page has loaded.
    bool HasPageStoppedAnswering() const { return m_pageStopped; }
    /// How long a script call waits for the page before it gives the page
    /// up, in milliseconds, for every view of the program.
    static void SetScriptWaitBound(unsigned int milliseconds);
    static unsigned int GetScriptWaitBound();

    /// The live document element's markup (edits included); empty on failure.
    wxString PageSource() const;
    /// Whether the page on show is the engine's error page for a document
    /// its parser refused (a "parsererror" element and the page up to the
    /// first error); false when the page cannot be asked.
    bool ShowsParserErrorPage() const;
    /// Same as PageSource: the toolkit's own answer is the file as loaded.
    wxString GetPageSource() const override;
    /// The body's rendered text; empty on failure.
    wxString GetPageText() const override;

    /// Whether the page holds a non-empty selection; false on failure.
    bool HasSelection() const override;
    /// The selection's plain text; empty on failure.
    wxString GetSelectedText() const override;
    /// The markup of the selected nodes; empty on failure.
    wxString GetSelectedSource() const override;
    /// The keyboard focus for the page itself: the toolkit focuses the
    /// engine's container and hands the focus on only once its window is
    /// active, so keys typed in a window that was never activated went nowhere.
    void SetFocus() override;
    void ClearSelection() override;
    void SelectAll() override;
    void DeleteSelection() override;

    // Clipboard through the engine's native commands; the "can" queries
    // answer from the engine's editor state without a page round trip.
    // Undo and Redo (and Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z in the page) step the
    // page's one history of its changes, in the order they came: typing,
    // the engine's commands and the view's block commands below alike.
    // CanUndo and CanRedo read the state the page last reported.
    // Over whole blocks (a triple click's selection) a cut or a delete
    // removes those blocks and a paste or typing lands in the first of
    // them: the block after them stays as it was.
    // A copy or a cut in the page puts the selected nodes on the clipboard
    // as the page holds them (whole blocks without their container), and a
    // paste of such a copy puts those nodes in, with their own attributes
    // only and without an id the page already holds; pasted blocks take
    // the place of whole blocks pasted over. A drag of the selection within
    // the page moves exactly what was selected at the press, as one step.
    bool CanCut() const override;
    bool CanCopy() const override;
    bool CanPaste() const override;
    bool CanUndo() const override;
    bool CanRedo() const override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Undo() override;
    void Redo() override;

    /// Whether the engine would run the editing command now; false on failure.
    bool IsCommandEnabled(const wxString& command) const;
    /// Runs the editing command (e.g. "Bold") on the selection; the outcome
    /// is not reported. Bold and italic keep the strong and em elements
    /// inside the selection.
    void RunCommand(const wxString& command);
    /// Runs the editing command with a value (e.g. "ForeColor", "#FF0000");
    /// true when the engine carried it out.
    bool RunCommandWithValue(const wxString& command, const wxString& value);

    /// The selection's state for a command ("Bold", "JustifyLeft", ...) from
    /// the cache; false for unknown commands. Cheap: safe in update-UI handlers.
    bool QuerySelectionState(const wxString& command) const;
    /// The selection's value for "FontName", "FontSize", "ForeColor",
    /// "BackColor" or "FormatBlock" from the cache: colours as "#RRGGBB", the
    /// first font family unquoted (empty for the engine's generic fonts), the
    /// enclosing block's element name in lower case ("p", "h2"); empty when unknown.
    wxString QuerySelectionValue(const wxString& command) const;
    /// The level (1 to 6) of the heading the selection lies in, from the
    /// cache; 0 outside headings. Cheap: safe in update-UI handlers.
    int QuerySelectionHeadingLevel() const;
    /// Reads the selection's states from the page into the cache now; false
    /// (cache unchanged) when the page cannot be asked.
    bool RefreshSelectionState();

    /// Replaces the selection with the markup; false when there is no
    /// selection inside the page or the engine refuses.
    bool PasteHtmlAtSelection(const wxString& markup);
    /// Replaces the selection with the markup, or, when the page holds no
    /// selection (the user has not clicked into it), inserts it at the start
    /// of the body; false only when the engine refuses.
    bool InsertHtml(const wxString& markup);
    /// Gives the selection a font size in points; false when there is no
    /// selection in the page or the engine refused.
    bool SetSelectionFontPoints(int points);
    /// Puts <element attribute="value">text</element> where the selection
    /// is, text being its plain text, the text beside it kept as it was;
    /// without a selection inserts it as InsertHtml does, with the value as
    /// its text.
    bool WrapSelection(const wxString& element, const wxString& attribute, const wxString& value);
    /// A link to the URL over the selection: a selection holding elements
    /// (bold text, an image) or lying inside one (a word in bold text) is
    /// wrapped as it is, by the engine's link command, so every inline
    /// element stays; plain text, or none, goes as WrapSelection puts it.
    bool InsertLink(const wxString& url);

    /// Turns the blocks the selection covers (a caret: its own block) into
    /// headings of the level (1 to 6) where they stand, each keeping its
    /// children and attributes; the loose text of an item, cell, definition
    /// or quote gets the heading inside that element. False when the page
    /// holds no selection or nothing changed.
    bool FormatHeading(int level);
    /// Makes the selected blocks the items of a new list (numbered when
    /// ordered), each item keeping its block's attributes and children (a
    /// cell's blocks inside the cell, a table between the blocks left whole);
    /// selected items of such a list become paragraphs with their attributes
    /// again, and a list of the other kind changes its element only. False
    /// when nothing changed.
    bool MakeList(bool ordered);
    /// Puts each run of selected sibling blocks into a blockquote inside
    /// their own parent (the engine's command inside a list); false when
    /// nothing changed.
    bool IndentBlocks();
    /// Takes the selected blocks out of the blockquote that holds them (the
    /// engine's command inside a list); false when nothing changed.
    bool OutdentBlocks();

    /// Sets the page's background colour (a CSS colour text); false on failure.
    bool SetDocumentBackColour(const wxString& colour);
    /// Sets the page's text colour; false on failure.
    bool SetDocumentTextColour(const wxString& colour);
    /// The page's background colour as "#RRGGBB" (or as the page gives it); empty when unset.
    wxString GetDocumentBackColour() const;
    /// The page's text colour as "#RRGGBB" (or as the page gives it); empty when unset.
    wxString GetDocumentTextColour() const;

    /// Only text and layout zoom exist.
    bool CanSetZoomType(wxWebViewZoomType type) const override;
    /// Sets the zoom by the zoom type (text zoom scales the text only, layout
    /// zoom the whole page): tiny 60%, small 80%, medium 100%, large 130%,
    /// largest 160%.
    void SetZoom(wxWebViewZoom level) override;
    /// The level nearest the page's zoom factor.
    wxWebViewZoom GetZoom() const override;

    /// Vetoes every navigation except to this URL (its fragment aside), so a
    /// dropped file or a clicked link never replaces the page.
    void LockNavigationTo(const wxString& url);
    /// Lets every navigation through again.
    void UnlockNavigation();

private:
    void Init();
    /// Runs body (a function body that returns a string) guarded and wrapped
    /// in try/catch; false, and result untouched, when it did not complete.
    bool CallScript(const wxString& body, wxString* result = nullptr) const;
    /// Runs a no-result document operation built from a function body.
    bool CallScriptForTrue(const wxString& body) const;
    /// Undo (or redo) one step of the page's history.
    void StepHistory(bool undo);
    /// Runs a block script; on "engine" runs the engine's command instead.
    bool RunBlockScript(const wxString& body, const wxString& engineCommand);
    void StoreSelectionState(const wxString& report);
    void OnNavigating(wxWebViewEvent& event);
    void OnNavigated(wxWebViewEvent& event);
    void OnScriptMessage(wxWebViewEvent& event);

    /// The page did not answer in time: ends its process and tells the owner.
    void GiveUpPage() const;

    mutable bool m_scriptRunning;
    mutable bool m_pageStopped;
    std::map<wxString, bool> m_stateCache;       // keys in lower case
    std::map<wxString, wxString> m_valueCache;   // keys in lower case
    bool m_navigationLocked;
    wxString m_allowedUrl;

    wxDECLARE_DYNAMIC_CLASS(PvoWebView);
};
