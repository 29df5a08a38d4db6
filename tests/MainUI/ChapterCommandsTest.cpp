#include <gtest/gtest.h>
#include <wx/ribbon/toolbar.h>

#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "ResourceObjects/HTMLResource.h"
#include "Tabs/FlowTab.h"
#include "ViewEditors/PvoWebView.h"
#include "support/EngineWait.h"

namespace {

/// A new book's first chapter in the main frame, with its page replaced by
/// the test's markup, and the ribbon's chapter commands sent to it.
class ChapterCommands : public FrameFixture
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

    wxString Evaluate(const wxString& script)
    {
        wxString result;
        EXPECT_TRUE(m_tab->GetWebView()->RunScript(script, &result)) << script;
        return result;
    }

    /// Selects the whole text of the element with that id.
    void SelectElement(const wxString& id)
    {
        EXPECT_EQ(Evaluate("var r = document.createRange(); r.selectNodeContents(document.getElementById('" + id +
                           "')); var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';"),
                  "ok");
        // The ribbon reads the selection's state from what the page reported.
        EXPECT_TRUE(m_tab->GetWebView()->RefreshSelectionState());
    }

    /// The chapter's text after the tab stored its page.
    wxString Stored()
    {
        EXPECT_TRUE(m_tab->SaveContent());
        auto* chapter = dynamic_cast<HTMLResource*>(m_tab->GetResource());
        return chapter ? chapter->GetText() : wxString();
    }

    FlowTab* m_tab = nullptr;
};

} // namespace

TEST_F(ChapterCommands, HeadingsAndStrikeThroughKeepTheSelectionsMarkupCharactersAsText)
{
    const int commands[] = {CommandId::Heading2, CommandId::Strikethrough};
    for (int command : commands) {
        SCOPED_TRACE(command);
        // The paragraph's text reads: a<b &copy; <img src=x onerror=...>
        Evaluate("document.body.innerHTML = '<p id=\"t\">a&lt;b &amp;copy; &lt;img src=x "
                 "onerror=\"document.title=\\'ran\\'\"&gt;</p>'; 'ok';");
        const wxString text = Evaluate("document.getElementById('t').textContent");
        SelectElement("t");
        Send(command, wxEVT_RIBBONTOOLBAR_CLICKED);

        EXPECT_EQ(Evaluate("String(document.getElementsByTagName('img').length)"), "0");
        EXPECT_EQ(Evaluate("document.body.textContent.indexOf(" + wxString("'a<b &copy; <img src=x onerror=") +
                           "') >= 0 ? 'kept' : 'lost'"),
                  "kept") << text;
        EXPECT_NE(Evaluate("document.title"), "ran");
        const wxString stored = Stored();
        EXPECT_TRUE(stored.Contains("a&lt;b &amp;copy; &lt;img src=x onerror=")) << stored;
        EXPECT_FALSE(stored.Contains("<img")) << stored;
        EXPECT_FALSE(stored.Contains("<b>")) << stored;
    }
}

TEST_F(ChapterCommands, TheFontDialogsApplyNothingUnlessTheUserChoseSomething)
{
    // The book's style sheet gives the body a list of faces, as many books do.
    Evaluate("var s = document.createElement('style');"
             " s.textContent = 'body { font-family: verdana, arial, helvetica, sans-serif; }';"
             " document.head.appendChild(s);"
             " document.body.innerHTML = '<p id=\"t\">sans police</p>'; 'ok';");
    struct Case
    {
        const char* what;
        int command;
        int answer;
    };
    const Case cases[] = {
        {"face, Cancel", CommandId::FontName, wxID_CANCEL},
        {"face, OK without a pick", CommandId::FontName, wxID_OK},
        {"size, OK with the size it opened with", CommandId::FontSize, wxID_OK},
        {"size, Cancel", CommandId::FontSize, wxID_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectElement("t");
        const int before = m_dialogs.DialogCount();
        m_dialogs.Queue(c.answer);
        Send(c.command, wxEVT_RIBBONTOOLBAR_CLICKED);
        EXPECT_EQ(m_dialogs.DialogCount(), before + 1);
        EXPECT_EQ(Evaluate("document.getElementById('t').innerHTML"), "sans police");
    }
    const wxString stored = Stored();
    EXPECT_TRUE(stored.Contains(">sans police</p>")) << stored;
    EXPECT_FALSE(stored.Contains("<span")) << stored;
    EXPECT_FALSE(stored.Contains("<font")) << stored;
}
