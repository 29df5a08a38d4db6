#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "BookModel/Book.h"
#include "Tabs/FlowTab.h"
#include "Tabs/TabManager.h"
#include "ViewEditors/PvoWebView.h"

/// A shown frame holding a tab manager, and a new book whose chapters the tests open.
class TabsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_book.reset(new Book);
        m_frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxDefaultPosition, wxSize(600, 400));
        m_tabs = new TabManager(m_frame, 1);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_tabs, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
    }

    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->Yield(true);
        m_book.reset();
    }

    /// What the script gives in the tab's page; a script that fails fails the test.
    wxString Evaluate(FlowTab* tab, const wxString& script)
    {
        wxString result;
        EXPECT_TRUE(tab->GetWebView()->RunScript(script, &result)) << script;
        return result;
    }

    BookPtr m_book;
    wxFrame* m_frame = nullptr;
    TabManager* m_tabs = nullptr;
};
