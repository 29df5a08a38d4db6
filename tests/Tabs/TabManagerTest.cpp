/*
 * Tests how TabManager tracks its tabs, built on TabsFixture's frame and blank book. Each test
 * adds blank chapters to the book and opens them with OpenResource. It then closes tabs in one of
 * three ways: by index, through the current tab, or all at once. After each step it checks the tab
 * count, the current tab's filename and the index the lookups return. CurrentFilename lets a check
 * compare filenames even when no tab is current.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "BookModel/Book.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Tabs/ContentTab.h"
#include "Tabs/TabManager.h"
#include "Tabs/TabsFixture.h"

namespace {

// These tests never wait for the engine: they pin the notebook's
// bookkeeping, which does not depend on a page having loaded.
class TabManagerTest : public TabsFixture
{
protected:
    // Gives an empty string when GetCurrentTab returns null, so a check with no current tab fails
    // on the comparison instead of dereferencing null.
    wxString CurrentFilename() const
    {
        ContentTab* tab = m_tabs->GetCurrentTab();
        return tab ? tab->GetFilename() : wxString();
    }

};

} // namespace

// Reopening a chapter that is already open reuses its tab: the count stays 2 and that chapter
// becomes current again. The other chapter keeps index 1, whether it is found by resource or by
// filename.
TEST_F(TabManagerTest, OpeningTheSameChapterTwiceGivesOneTab)
{
    HTMLResource* chapter = m_book->AddNewBlankHtmlFile();
    HTMLResource* other = m_book->AddNewBlankHtmlFile();
    m_tabs->OpenResource(chapter);
    m_tabs->OpenResource(other);
    m_tabs->OpenResource(chapter);

    EXPECT_EQ(m_tabs->GetTabCount(), 2u);
    EXPECT_EQ(CurrentFilename(), chapter->GetFilename());
    EXPECT_EQ(m_tabs->FindTabForResource(other), 1);
    EXPECT_EQ(m_tabs->FindTabByFilename(other->GetFilename()), 1);
}

// The OPF resource is not a chapter, so OpenResource leaves the notebook with no page and no
// current tab.
TEST_F(TabManagerTest, ANonChapterOpensNoTab)
{
    m_tabs->OpenResource(m_book->GetOpfResource());
    EXPECT_EQ(m_tabs->GetTabCount(), 0u);
    EXPECT_EQ(m_tabs->GetCurrentTab(), nullptr);
}

// Tabs are appended in the order they are opened, so c sits at index 2. Trace: [a,b,c] with c
// current; closing the last tab selects the first, giving [a,b] with a current. Closing a selects
// the tab that slid into its place, giving [b] with b current.
TEST_F(TabManagerTest, NewTabsAreAppendedAndClosingSelectsTheNextOrTheFirst)
{
    HTMLResource* a = m_book->AddNewBlankHtmlFile();
    HTMLResource* b = m_book->AddNewBlankHtmlFile();
    HTMLResource* c = m_book->AddNewBlankHtmlFile();
    m_tabs->OpenResource(a);
    m_tabs->OpenResource(b);
    m_tabs->OpenResource(c);
    EXPECT_EQ(m_tabs->FindTabForResource(c), 2);
    EXPECT_EQ(CurrentFilename(), c->GetFilename());

    m_tabs->CloseCurrentTab();
    EXPECT_EQ(CurrentFilename(), a->GetFilename());
    m_tabs->CloseCurrentTab();
    EXPECT_EQ(CurrentFilename(), b->GetFilename());
    EXPECT_EQ(m_tabs->GetTabCount(), 1u);
}

// Three routes try to remove the only tab: CloseCurrentTab, CloseTab(0, false), and a page-close
// event sent through the notebook's own handler. The handler must veto the event, so IsAllowed is
// false and the chapter stays open and current.
TEST_F(TabManagerTest, TheLastTabNeverCloses)
{
    HTMLResource* chapter = m_book->AddNewBlankHtmlFile();
    m_tabs->OpenResource(chapter);

    m_tabs->CloseCurrentTab();
    m_tabs->CloseTab(0, false);
    // The event carries the notebook's id, object and selection 0, as the notebook itself would
    // send them for the first page.
    wxAuiNotebookEvent closing(wxEVT_AUINOTEBOOK_PAGE_CLOSE, m_tabs->GetNotebook()->GetId());
    closing.SetSelection(0);
    closing.SetEventObject(m_tabs->GetNotebook());
    m_tabs->GetNotebook()->GetEventHandler()->ProcessEvent(closing);

    EXPECT_FALSE(closing.IsAllowed());
    EXPECT_EQ(m_tabs->GetTabCount(), 1u);
    EXPECT_EQ(CurrentFilename(), chapter->GetFilename());
}

// An index of -1 or 3 (one past the last of three tabs) is ignored and all three tabs stay. Index
// 1 keeps only b, which then moves to index 0.
TEST_F(TabManagerTest, CloseOtherTabsIgnoresBadIndexesAndKeepsOnlyTheChosenTab)
{
    HTMLResource* a = m_book->AddNewBlankHtmlFile();
    HTMLResource* b = m_book->AddNewBlankHtmlFile();
    HTMLResource* c = m_book->AddNewBlankHtmlFile();
    m_tabs->OpenResource(a);
    m_tabs->OpenResource(b);
    m_tabs->OpenResource(c);

    m_tabs->CloseOtherTabs(-1);
    m_tabs->CloseOtherTabs(3);
    EXPECT_EQ(m_tabs->GetTabCount(), 3u);
    m_tabs->CloseOtherTabs(1);
    ASSERT_EQ(m_tabs->GetTabCount(), 1u);
    EXPECT_EQ(m_tabs->GetTab(0)->GetFilename(), b->GetFilename());
}

// CloseAllTabs on an empty manager does no harm. Unlike the single-tab close paths, it removes
// even the last tab. Afterwards GetTab(0) is null, the content tab list is empty and the notebook
// reports wxNOT_FOUND as its selection.
TEST_F(TabManagerTest, CloseAllLeavesNoPageAndNoCurrentTab)
{
    m_tabs->CloseAllTabs();
    EXPECT_EQ(m_tabs->GetTabCount(), 0u);

    m_tabs->OpenResource(m_book->AddNewBlankHtmlFile());
    m_tabs->OpenResource(m_book->AddNewBlankHtmlFile());
    m_tabs->CloseTabsBesideCurrent();
    m_tabs->CloseAllTabs();

    EXPECT_EQ(m_tabs->GetTabCount(), 0u);
    EXPECT_EQ(m_tabs->GetCurrentTab(), nullptr);
    EXPECT_EQ(m_tabs->GetTab(0), nullptr);
    EXPECT_TRUE(m_tabs->GetContentTabs().empty());
    EXPECT_EQ(m_tabs->GetNotebook()->GetSelection(), wxNOT_FOUND);
}
