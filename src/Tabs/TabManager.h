#pragma once

#include <vector>
#include <wx/aui/auibook.h>
#include <wx/panel.h>

class ContentTab;
class Resource;

/// The centre pane of the main frame: one notebook whose pages are the open
/// chapter tabs, at most one per chapter. Closing a tab stores its page into
/// its chapter first; the notebook's close button never closes the last tab.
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
    void CloseTab(int index, bool allowLast = false);
    /// CloseTab on the selected page, never the last one.
    void CloseCurrentTab();
    /// Removes the tab without storing it; nothing when there is no page.
    void RemoveTabAt(int index);
    /// Selects the next page, then removes and destroys the tab's page.
    void RemoveTab(wxWindow* tab);
    /// Stores and removes every tab but the one at the index.
    void CloseOtherTabs(int index);
    /// CloseOtherTabs on the selected page.
    void CloseTabsBesideCurrent();
    /// Stores and removes every tab, the last one included.
    void CloseAllTabs();

    /// The notebook, for the main frame's page-change handling.
    wxAuiNotebook* GetNotebook() const { return m_notebook; }

private:
    void OnPageClose(wxAuiNotebookEvent& event);

    wxAuiNotebook* m_notebook;
};
