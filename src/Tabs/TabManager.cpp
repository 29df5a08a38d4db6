/*
 * Keeps the open chapter tabs in one notebook, one tab per resource identifier, and sends every
 * close through storing the tab's page into its chapter. Opening tries SwitchToExistingTab before
 * CreateTabForResource, so a resource already shown is only selected. Each close path (CloseTab,
 * CloseOtherTabs, CloseAllTabs and the notebook's own close button via OnPageClose) asks
 * StoreBeforeClosing first and ends in RemoveTab. A tab whose call waits for its engine is never
 * removed at once: the close is queued with CallAfter and the page is found again by its window
 * pointer, since its index may have shifted by then.
 */
#include "Tabs/TabManager.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "ResourceObjects/HTMLResource.h"
#include "Tabs/ContentTab.h"
#include "Tabs/FlowTab.h"

namespace {

// Close buttons on every tab and middle click let the user close any page, which is why
// OnPageClose vets each close.
const long NotebookStyle = wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_WINDOWLIST_BUTTON |
                           wxAUI_NB_CLOSE_ON_ALL_TABS | wxAUI_NB_MIDDLE_CLICK_CLOSE;

} // namespace

TabManager::TabManager(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_notebook(new wxAuiNotebook(this, id, wxDefaultPosition, wxDefaultSize, NotebookStyle))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_notebook, 1, wxEXPAND, 0);
    SetSizer(sizer);
    m_notebook->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &TabManager::OnPageClose, this);
}

void TabManager::OpenResource(Resource* resource, bool precede)
{
    if (!resource || SwitchToExistingTab(resource)) {
        return;
    }
    ContentTab* tab = CreateTabForResource(resource);
    if (!tab) {
        // Only chapters are edited here; the log keeps the refusal visible
        // without interrupting the user.
        wxLogDebug("%s: %s", _("Cannot edit file"), resource->GetFilename());
        return;
    }
    AddTab(tab, precede);
}

ContentTab* TabManager::GetTab(int index) const
{
    // The size_t cast comes only after the negative check, so wxNOT_FOUND from an empty selection
    // gives null rather than a huge index.
    if (index < 0 || static_cast<size_t>(index) >= m_notebook->GetPageCount()) {
        return nullptr;
    }
    // dynamic_cast yields null for a page that is not a ContentTab.
    return dynamic_cast<ContentTab*>(m_notebook->GetPage(index));
}

ContentTab* TabManager::GetCurrentTab() const
{
    return GetTab(m_notebook->GetSelection());
}

unsigned TabManager::GetTabCount() const
{
    return static_cast<unsigned>(m_notebook->GetPageCount());
}

std::vector<ContentTab*> TabManager::GetContentTabs() const
{
    std::vector<ContentTab*> tabs;
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
        tabs.push_back(GetTab(static_cast<int>(i)));
    }
    return tabs;
}

int TabManager::FindTabForResource(const Resource* resource) const
{
    for (size_t i = 0; resource && i < m_notebook->GetPageCount(); ++i) {
        ContentTab* tab = GetTab(static_cast<int>(i));
        // Tabs match by identifier, not by pointer, so another Resource object with the same
        // identifier finds the same tab.
        if (tab && tab->GetResource() &&
            tab->GetResource()->GetIdentifier() == resource->GetIdentifier()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TabManager::FindTabByFilename(const wxString& filename) const
{
    for (size_t i = 0; i < m_notebook->GetPageCount(); ++i) {
        ContentTab* tab = GetTab(static_cast<int>(i));
        if (tab && tab->GetFilename() == filename) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool TabManager::SwitchToExistingTab(const Resource* resource)
{
    const int index = FindTabForResource(resource);
    if (index < 0) {
        return false;
    }
    m_notebook->SetSelection(index);
    GetTab(index)->SetFocus();
    return true;
}

ContentTab* TabManager::CreateTabForResource(Resource* resource)
{
    if (!resource || resource->Type() != Resource::HTMLResourceType) {
        return nullptr;
    }
    return new FlowTab(static_cast<HTMLResource*>(resource), FlowTab::EditState, this);
}

bool TabManager::AddTab(ContentTab* tab, bool precede)
{
    if (!tab) {
        return false;
    }
    const int selected = m_notebook->GetSelection();
    // With precede the new page takes the selected index and pushes the selected page right:
    // selected 2 puts the new page at 2 and the old one at 3. With nothing selected it is
    // appended.
    if (precede && selected >= 0) {
        m_notebook->InsertPage(selected, tab, tab->GetFilename(), true);
    } else {
        m_notebook->AddPage(tab, tab->GetFilename(), true);
        m_notebook->SetFocus();
    }
    return true;
}

std::vector<ContentTab*> TabManager::SaveAllTabs()
{
    std::vector<ContentTab*> unstored;
    for (ContentTab* tab : GetContentTabs()) {
        // A tab is listed only when saving failed and it has a page of its own; a tab not loaded
        // yet or showing the engine's error page fails silently.
        if (tab && !tab->SaveContent() && tab->HasStorablePage()) {
            unstored.push_back(tab);
        }
    }
    return unstored;
}

bool TabManager::CloseTab(int index, bool allowLast)
{
    const size_t count = m_notebook->GetPageCount();
    // Example: with one page and allowLast false, count < 2 refuses, so the last tab stays.
    if (count == 0 || (!allowLast && count < 2) || index < 0 ||
        static_cast<size_t>(index) >= count) {
        return false;
    }
    wxWindow* page = m_notebook->GetPage(index);
    ContentTab* tab = GetTab(index);
    if (tab && tab->IsWaitingForEngine()) {
        // Its page cannot be read before the call returns, nor its view go.
        CallAfter([this, page, allowLast] {
            const int now = m_notebook->GetPageIndex(page);
            if (now != wxNOT_FOUND) {
                CloseTab(now, allowLast);
            }
        });
        return false;
    }
    if (tab && !StoreBeforeClosing(tab)) {
        return false;
    }
    RemoveTab(page);
    return true;
}

bool TabManager::CloseCurrentTab()
{
    return CloseTab(m_notebook->GetSelection(), false);
}

bool TabManager::StoreBeforeClosing(ContentTab* tab)
{
    // The question appears only when saving failed and the tab does have a page to store.
    if (!tab || tab->SaveContent() || !tab->HasStorablePage()) {
        return true;
    }
    return wxMessageBox(wxString::Format("Close anyway? The edits in \"%s\" are lost.", tab->GetFilename()),
                        "Question", wxYES_NO | wxICON_QUESTION, this) == wxYES;
}

void TabManager::RemoveTabAt(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_notebook->GetPageCount()) {
        return;
    }
    RemoveTab(m_notebook->GetPage(index));
}

void TabManager::RemoveTab(wxWindow* tab)
{
    const int index = m_notebook->GetPageIndex(tab);
    if (index == wxNOT_FOUND) {
        return;
    }
    if (ContentTab* content = GetTab(index); content && content->IsWaitingForEngine()) {
        CallAfter([this, tab] { RemoveTab(tab); });
        return;
    }
    const int count = static_cast<int>(m_notebook->GetPageCount());
    // The next page is selected before deletion and wraps: deleting index 2 of 3 selects page 0.
    if (count > 1) {
        m_notebook->SetSelection((index + 1) % count);
    }
    m_notebook->DeletePage(index);
}

bool TabManager::CloseOtherTabs(int index)
{
    const int count = static_cast<int>(m_notebook->GetPageCount());
    if (count < 2 || index < 0 || index >= count) {
        return true;
    }
    // Always closes index + 1, since each close shifts later pages left; with index 1 of 4, page 2
    // is closed twice. The kept tab keeps count at 2 or more, so allowLast false never refuses
    // here, and a waiting tab stops the loop.
    for (int i = index + 1; i < count; ++i) {
        if (!CloseTab(index + 1, false)) {
            return false;
        }
    }
    // Pages before the kept tab close at 0, moving the kept tab down until it sits at 0.
    for (int i = 0; i < index; ++i) {
        if (!CloseTab(0, false)) {
            return false;
        }
    }
    return true;
}

bool TabManager::CloseTabsBesideCurrent()
{
    return CloseOtherTabs(m_notebook->GetSelection());
}

bool TabManager::CloseAllTabs()
{
    while (m_notebook->GetPageCount() > 0) {
        ContentTab* tab = GetTab(0);
        // A tab that has to wait cannot be stored now; the command that was
        // closing everything stops rather than lose or cut its page.
        if (tab && (tab->IsWaitingForEngine() || !StoreBeforeClosing(tab))) {
            return false;
        }
        // RemoveTab is called directly, skipping CloseTab's last-tab check, so the final tab goes
        // too.
        RemoveTab(m_notebook->GetPage(0));
    }
    return true;
}

void TabManager::OnPageClose(wxAuiNotebookEvent& event)
{
    if (m_notebook->GetPageCount() < 2) {
        event.Veto();
        return;
    }
    ContentTab* tab = GetTab(event.GetSelection());
    if (tab && tab->IsWaitingForEngine()) {
        // The notebook would destroy the page at once; close it once the call has returned.
        event.Veto();
        wxWindow* page = tab;
        CallAfter([this, page] {
            const int index = m_notebook->GetPageIndex(page);
            if (index != wxNOT_FOUND) {
                CloseTab(index, false);
            }
        });
        return;
    }
    if (tab && !StoreBeforeClosing(tab)) {
        event.Veto();
        return;
    }
    // Skip lets the notebook close and destroy the page itself.
    event.Skip();
}
