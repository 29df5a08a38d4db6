#pragma once

#include <vector>
#include <wx/aui/auibook.h>
#include <wx/panel.h>

class ContentTab;
class Resource;

/// The centre pane of the main frame: one notebook whose pages are the open
/// chapter tabs, at most one per chapter. Closing a tab stores its page into
/// its chapter first; a page that cannot be stored closes only when the user
/// agrees to lose its edits. The notebook's close button never closes the
/// last tab. A tab whose call waits for its engine is closed after that call.
class TabManager : public wxPanel
{
public:
    TabManager(wxWindow* parent, wxWindowID id);

    /// Selects the resource's tab, or opens one for a chapter; anything that
    /// is not a chapter opens nothing.
    void OpenResource(Resource* resource, bool precede = false);
    /// The tab at the page index; null past the end or for a page that is no tab.
    ContentTab* GetTab(int index) const;
    /// The selected tab; null when there is none.
    ContentTab* GetCurrentTab() const;
    /// The number of pages; 0 means no book is open.
    unsigned GetTabCount() const;
    /// Every page in page order; a page that is no tab gives a null entry.
    std::vector<ContentTab*> GetContentTabs() const;
    /// The index of the resource's tab; -1 when it has none.
    int FindTabForResource(const Resource* resource) const;
    /// The index of the first tab showing a file of that name; -1 when none does.
    int FindTabByFilename(const wxString& filename) const;
    /// Selects and focuses the resource's tab; false when it has none.
    bool SwitchToExistingTab(const Resource* resource);
    /// A new chapter tab on this panel; null for a resource that is not a chapter.
    ContentTab* CreateTabForResource(Resource* resource);
    /// Adds the tab as a page and selects it; false for a null tab.
    bool AddTab(ContentTab* tab, bool precede);
    /// Stores every tab's page into its chapter, first to last. The tabs
    /// whose shown page could not be stored, in page order.
    std::vector<ContentTab*> SaveAllTabs();
    /// Stores and removes the tab; refused for the last tab unless allowLast.
    /// True when the tab was closed; false when it stays (refused, kept by
    /// the user because its page could not be stored, or closed later
    /// because one of its calls waits for its engine).
    bool CloseTab(int index, bool allowLast = false);
    /// CloseTab on the selected page, never the last one.
    bool CloseCurrentTab();
    /// Removes the tab without storing it; nothing when there is no page.
    void RemoveTabAt(int index);
    /// Selects the next page, then removes and destroys the tab's page; a
    /// tab whose call waits for its engine goes once that call has returned.
    void RemoveTab(wxWindow* tab);
    /// Stores and removes every tab but the one at the index. False when a
    /// tab stayed, and the closing stopped there.
    bool CloseOtherTabs(int index);
    /// CloseOtherTabs on the selected page.
    bool CloseTabsBesideCurrent();
    /// Stores and removes every tab, the last one included. False when a
    /// tab stayed, and the closing stopped there.
    bool CloseAllTabs();
    /// Stores the tab's page before the tab closes or reloads. True when it
    /// was stored, when the tab has no page of its own to store (not loaded
    /// yet, or the engine's error page), or when the user agreed to lose the
    /// edits; false when the user keeps the tab.
    bool StoreBeforeClosing(ContentTab* tab);

    /// The notebook, for the main frame's page-change handling.
    wxAuiNotebook* GetNotebook() const { return m_notebook; }

private:
    void OnPageClose(wxAuiNotebookEvent& event);

    wxAuiNotebook* m_notebook;
};
