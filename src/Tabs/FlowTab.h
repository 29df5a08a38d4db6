#pragma once

#include <wx/datetime.h>
#include <wx/timer.h>

#include "Tabs/ContentTab.h"

class HTMLResource;
class PvoWebView;

/// The WYSIWYG chapter tab: shows one chapter in an editable HTML view,
/// forwards the main frame's editing commands to it and writes the edited
/// page back into the chapter. The engine never sees the chapter's own
/// file: it loads a display copy beside it (scripts made inert), which the
/// tab removes when it goes. A preview shows the stored chapter the same
/// way, read-only, and nothing in it reaches the chapter.
class FlowTab : public ContentTab
{
public:
    /// The chapter loaded from its file and editable.
    static constexpr int EditState = 10;
    /// The stored chapter shown read-only; editing operations do nothing.
    static constexpr int PreviewState = 30;

    /// Builds the tab and its view; the chapter is loaded once the event
    /// loop runs again, and becomes editable when the engine has loaded it.
    FlowTab(HTMLResource* chapter, int initialViewState, wxWindow* parent);
    ~FlowTab() override;

    void SetZoom(wxWebViewZoom level) override;
    wxWebViewZoom GetZoom() const override;

    bool CanCut() const override;
    bool CanCopy() const override;
    bool CanPaste() const override;
    bool CanRemoveFormat() const override;
    bool QueryWebViewFlag() const override;
    bool IsEditState() const override;
    bool IsBoldChecked() const override;
    bool IsItalicChecked() const override;
    bool IsUnderlineChecked() const override;
    bool IsStrikeThroughChecked() const override;
    bool IsSubscriptChecked() const override;
    bool IsSuperscriptChecked() const override;
    bool IsJustifyLeftChecked() const override;
    bool IsJustifyRightChecked() const override;
    bool IsJustifyCenterChecked() const override;
    bool IsJustifyFullChecked() const override;
    bool IsInsertUnorderedListChecked() const override;
    bool IsInsertOrderedListChecked() const override;

    /// Stores the page into the chapter (scripts restored, cleaned, the
    /// book's absolute file URLs made relative). False, and the chapter's
    /// text unchanged, before the tab's own page has loaded or when the
    /// page cannot be read.
    bool SaveContent() override;
    /// False for the engine's error page: it is not the chapter, and the
    /// chapter keeps its own text.
    /// False too for a page that stopped answering: the tab shows the
    /// chapter's text again, and what the page held cannot be read.
    bool HasStorablePage() const override;
    bool IsWaitingForEngine() const override;
    /// Writes the display copy and loads it, storing the edits on show
    /// first; does nothing unless a load is pending. A copy that cannot be
    /// written leaves the tab unloaded.
    void LoadContent() override;

    void Undo();
    void Redo();
    void Cut();
    void Copy();
    void Paste();
    bool CanUndo() const;
    bool CanRedo() const;
    void ExecBold();
    void ExecItalic();
    void ExecUnderline();
    /// Strikes each run of text the selection covers where it stands, or
    /// takes the strike off when all of it is struck; every element,
    /// attribute and block stays.
    void ExecStrikeThrough();
    void ExecJustifyLeft();
    void ExecJustifyCenter();
    void ExecJustifyRight();
    void ExecInsertUnorderedList();
    void ExecInsertOrderedList();
    void ExecOutdent();
    void ExecIndent();
    void ExecRemoveFormat();
    void SetFontName(const wxString& name);
    void SetFontSize(const wxString& size);
    void SetForeColor(const wxString& colour);
    void SetBackColor(const wxString& colour);
    void SetPageColor(const wxString& colour);
    void SetTextColor(const wxString& colour);
    wxString GetFontName() const;
    wxString GetFontSize() const;
    wxString GetForeColor() const;
    wxString GetBackColor() const;
    wxString GetPageColor() const;
    wxString GetTextColor() const;
    bool IsBookViewActive() const;
    /// Whether the selection lies in a heading of the level (1 to 6); from
    /// the view's state cache, so cheap enough for update-UI handlers. False
    /// outside the edit state.
    bool IsHeadingChecked(int level = 1) const;
    /// Reads the selection's states from the page now (the view's cache).
    void RefreshSelectionState();
    /// Whether the page holds a selection that is not a bare caret.
    bool HasSelection() const;
    /// Turns the selected blocks into headings of the level in place,
    /// keeping their children and attributes; false when nothing changed.
    bool FormatHeading(int level);
    /// The selection's plain text; empty when there is none.
    wxString GetSelectedText() const;
    /// Replaces the selection with the markup; false when nothing was pasted.
    bool PasteHtml(const wxString& markup);
    /// Inserts the markup over the selection or, in a page the user has not
    /// clicked into, at the start of the body; false when nothing was inserted.
    bool InsertHtml(const wxString& markup);
    /// Wraps the selection in a link to the URL (escaped), or inserts the link at
    /// the start of the body when the page holds no selection; false when nothing was inserted.
    bool InsertHyperlink(const wxString& url);
    void Print();

    int GetViewState() const { return m_viewState; }
    /// Stores the page and switches to the state: the edit state reloads the
    /// chapter editable, the preview state shows it read-only. False when the
    /// state is the current one or unknown, or the tab cannot change now.
    bool SetViewState(int state);
    /// Called on every page change: focuses the view and loads a pending page.
    void ActivateView();
    /// Gives the keyboard focus to the view when the tab is on show and stays.
    void FocusView();
    /// Marks the tab as about to go: activating it does nothing from now on.
    void SetClosing(bool closing) { m_closing = closing; }

    /// Edit mode: leaves a preview for the editable chapter, or reloads the
    /// editable chapter (its edits stored first), then activates the tab.
    void PrepareForEdit();
    /// Asks for a preview, which LoadPreview then shows; inside a preview
    /// there is nothing more to prepare and LoadPreview refuses.
    void PrepareForPreview();
    /// Stores the edited page and shows the chapter read-only in the preview
    /// state. False, and the tab still editing, unless a preview was asked
    /// for in the edit state after the tab's first load, or when the preview
    /// copy cannot be written.
    bool LoadPreview();

    /// Whether the tab's own page has loaded and is editable.
    bool IsPageLoaded() const { return m_pageLoaded; }
    /// Whether the engine could not parse the chapter and shows its error
    /// page in its place; such a page is never stored.
    bool ShowsEngineErrorPage() const { return m_showsErrorPage; }
    /// Whether the preview has loaded and is shown read-only.
    bool IsPreviewLoaded() const { return m_previewLoaded; }
    /// The path of the copy on show (editable or preview); empty before the first load.
    const wxString& GetDisplayPath() const { return m_displayPath; }
    /// The view, for the main frame's focus handling and for tests.
    PvoWebView* GetWebView() const { return m_view; }

private:
    void CreateWebView();
    void ShowWebView();
    void OnDelayedInit(wxTimerEvent& event);
    void OnPageLoaded(wxWebViewEvent& event);
    void OnEditablePageLoaded();
    /// Shows the chapter's stored text again in place of a page that
    /// stopped answering, and tells the user what of it is lost.
    void OnPageStoppedAnswering(wxCommandEvent& event);
    /// Notes the page's change count as the one the chapter holds now.
    void NoteStoredPage();
    void OnPreviewPageLoaded();
    /// Asks the page whether it is the engine's error page; true when it is.
    bool CheckForErrorPage();
    void TakeErrorPage();
    bool ShowCopy(bool forPreview);
    bool ShowPreview();
    bool InEditState() const { return m_viewState == EditState && m_view; }
    void RemoveDisplayCopy();
    void EndWaitCursor();

    HTMLResource* m_chapter;
    PvoWebView* m_view = nullptr;
    int m_viewState;
    bool m_ready = false;
    bool m_loadPending = false;
    bool m_closing = false;
    bool m_pageLoaded = false;     // the loaded event for our own editable copy has come
    bool m_previewLoaded = false;  // the loaded event for our own preview copy has come
    bool m_showsErrorPage = false; // the engine could not parse the copy on show
    bool m_waitCursor = false;     // the wait cursor of construction is still shown
    wxString m_storedChanges;      // the page's change count when the chapter last took it
    wxDateTime m_storedAt;         // when the chapter last took the page; unset since the load
    wxString m_displayPath;
    wxString m_displayUrl;
    wxTimer m_initTimer;
};
