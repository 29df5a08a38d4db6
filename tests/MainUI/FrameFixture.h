#pragma once

#include <deque>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/treectrl.h>

#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "MainUI/CustomSortTreeCtrl.h"
#include "MainUI/FileChooser.h"
#include "MainUI/MainFrame.h"
#include "Tabs/ContentTab.h"
#include "Tabs/FlowTab.h"
#include "Tabs/TabManager.h"
#include "support/DialogDriver.h"
#include "ViewEditors/PvoWebView.h"
#include "support/EngineWait.h"

using TestSupport::DialogAnswerer;

/// A tab showing a page that cannot be stored, as when the engine stops answering.
class UnstorableTab : public ContentTab
{
public:
    using ContentTab::ContentTab;
    bool SaveContent() override { return false; }
    bool HasStorablePage() const override { return true; }
};

/// A main frame as the program builds it, with dialogs and file choosers
/// answered by the test.
class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileChooser::SetAnswerer([this](const FileChooser::Request& request) {
            m_requests.push_back(request);
            if (m_paths.empty()) {
                return wxString();
            }
            wxString path = m_paths.front();
            m_paths.pop_front();
            return path;
        });
        FileChooser::SetMultiAnswerer([this](const FileChooser::Request& request) {
            m_requests.push_back(request);
            if (m_pathLists.empty()) {
                return wxArrayString();
            }
            wxArrayString paths = m_pathLists.front();
            m_pathLists.pop_front();
            return paths;
        });
    }

    void TearDown() override
    {
        if (m_frame) {
            m_frame->Destroy();
            wxTheApp->Yield(true);
        }
        FileChooser::SetAnswerer({});
        FileChooser::SetMultiAnswerer({});
    }

    /// A new main frame, shown, with the program's geometry.
    void MakeFrame()
    {
        m_frame = new MainFrame(nullptr, 1000, "frame", wxDefaultPosition, wxSize(1080, 600));
        m_frame->Show();
    }

    /// Sends a command event to the frame as its control would.
    void Send(int id, wxEventType type)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(static_cast<wxWindow*>(m_frame));
        m_frame->GetEventHandler()->ProcessEvent(event);
    }

    /// Waits until the frame has the given number of chapter tabs.
    bool WaitForTabs(unsigned count)
    {
        return TestSupport::WaitFor([&] { return m_frame->GetTabManager()->GetTabCount() == count; });
    }

    /// The "Book Browser"'s tree.
    wxTreeCtrl& Tree() const { return *m_frame->GetBookBrowser()->GetTree(); }

    /// The item of that label under the folder; invalid when there is none.
    wxTreeItemId Item(const wxString& folder, const wxString& label) const
    {
        wxTreeItemIdValue cookie;
        wxTreeItemId parent;
        for (wxTreeItemId top = Tree().GetFirstChild(Tree().GetRootItem(), cookie); top.IsOk();
             top = Tree().GetNextChild(Tree().GetRootItem(), cookie)) {
            if (Tree().GetItemText(top) == folder) {
                parent = top;
            }
        }
        if (!parent.IsOk()) {
            return wxTreeItemId();
        }
        wxTreeItemIdValue inner;
        for (wxTreeItemId item = Tree().GetFirstChild(parent, inner); item.IsOk();
             item = Tree().GetNextChild(parent, inner)) {
            if (Tree().GetItemText(item) == label) {
                return item;
            }
        }
        return wxTreeItemId();
    }

    /// The end of an in-place edit as the tree sends it when Enter is pressed;
    /// true when the handler let the tree write the typed label.
    bool EndEdit(const wxString& folder, const wxString& label, const wxString& typed, bool cancelled = false)
    {
        const wxTreeItemId item = Item(folder, label);
        EXPECT_TRUE(item.IsOk()) << label;
        Tree().SelectItem(item);
        wxTreeEvent event(wxEVT_TREE_END_LABEL_EDIT, &Tree(), item);
        event.SetLabel(typed);
        event.SetEditCanceled(cancelled);
        Tree().GetEventHandler()->ProcessEvent(event);
        wxTheApp->Yield(true);
        return event.IsAllowed();
    }

    /// The "Book Browser"'s Delete on the item of that label under the folder.
    void Delete(const wxString& folder, const wxString& label)
    {
        const wxTreeItemId item = Item(folder, label);
        ASSERT_TRUE(item.IsOk()) << label;
        Tree().SelectItem(item);
        Send(CommandId::Delete, wxEVT_MENU);
        wxTheApp->Yield(true);
    }

    DialogAnswerer m_dialogs;
    std::deque<wxString> m_paths;   // answers of the file choosers, in order
    std::deque<wxArrayString> m_pathLists; // answers of the choosers of several files, in order
    std::vector<FileChooser::Request> m_requests;
    MainFrame* m_frame = nullptr;
};

/// A new book's first chapter in the main frame, its page loaded, with
/// scripts run on the page by the test.
class FirstChapterFixture : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        MakeFrame();
        m_frame->StartNewBook();
        ASSERT_TRUE(WaitForTabs(1));
        m_tab = dynamic_cast<FlowTab*>(m_frame->GetTabManager()->GetCurrentTab());
        ASSERT_NE(m_tab, nullptr);
        ASSERT_TRUE(TestSupport::WaitFor([this] { return m_tab->IsPageLoaded(); }));
    }

    /// What the script gives back on the chapter's page; a failure when it does not run.
    wxString Evaluate(const wxString& script)
    {
        wxString result;
        EXPECT_TRUE(m_tab->GetWebView()->RunScript(script, &result)) << script;
        return result;
    }

    FlowTab* m_tab = nullptr;
};
