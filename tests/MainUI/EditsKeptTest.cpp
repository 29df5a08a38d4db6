#include <functional>
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/debug.h>
#include <wx/filename.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/toolbar.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>

#include "MainUI/BookBrowser.h"
#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "MainUI/MainApp.h"
#include "ResourceObjects/HTMLResource.h"
#include "Tabs/FlowTab.h"
#include "Util/Log.h"
#include "Util/TextFiles.h"
#include "ViewEditors/PvoWebView.h"
#include "support/EngineWait.h"
#include "support/ScriptWaitBound.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::WaitFor;

bool AnyContains(const std::vector<wxString>& texts, const wxString& part)
{
    for (const wxString& text : texts) {
        if (text.Contains(part)) {
            return true;
        }
    }
    return false;
}

wxString CloseQuestion(const wxString& name)
{
    return wxString::Format("Close anyway? The edits in \"%s\" are lost.", name);
}

} // namespace

/// A new book in the main frame, with chapter tabs edited through their
/// pages and closed or saved through the window's own commands.
class EditsKept : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        MakeFrame();
        ASSERT_TRUE(m_frame->StartNewBook());
        ASSERT_TRUE(WaitForTabs(1));
    }

    TabManager& Tabs() const { return *m_frame->GetTabManager(); }

    /// Opens (or selects) the chapter's tab and waits for its page.
    FlowTab* Show(HTMLResource* chapter)
    {
        Tabs().OpenResource(chapter);
        auto* tab = dynamic_cast<FlowTab*>(Tabs().GetTab(Tabs().FindTabForResource(chapter)));
        if (!tab || !WaitFor([tab] { return tab->IsPageLoaded(); })) {
            ADD_FAILURE() << "the chapter never loaded";
            return nullptr;
        }
        return tab;
    }

    HTMLResource* FirstChapter() const
    {
        return static_cast<HTMLResource*>(m_frame->GetBookBrowser()->GetTextResources().front());
    }

    HTMLResource* AddChapter(const wxString& text = wxString())
    {
        HTMLResource* chapter = m_frame->GetBook()->AddNewBlankHtmlFile();
        if (!text.empty()) {
            chapter->SetText(text);
        }
        return chapter;
    }

    /// The user's edit, made in the live page.
    void Append(FlowTab* tab, const wxString& words)
    {
        wxString result;
        ASSERT_TRUE(tab->GetWebView()->RunScript(
            "document.body.insertAdjacentHTML('beforeend', '<p>" + words + "</p>'); 'ok';", &result));
    }

    wxString PageText(FlowTab* tab)
    {
        wxString text;
        EXPECT_TRUE(tab->GetWebView()->RunScript("document.body.textContent", &text));
        return text;
    }

    /// Makes the page impossible to read back, as a page torn by the engine would be.
    void MakeUnreadable(FlowTab* tab)
    {
        wxString result;
        ASSERT_TRUE(tab->GetWebView()->RunScript(
            "Node.prototype.cloneNode = function () { throw new Error('unreadable'); }; 'ok';", &result));
        ASSERT_FALSE(tab->SaveContent());
        ASSERT_TRUE(tab->HasStorablePage());
    }

    /// Posts a click on the tab's close button, as the notebook's tab bar sends it.
    void PostCloseButton(wxWindow* tab)
    {
        wxAuiTabCtrl* bar = Tabs().GetNotebook()->GetActiveTabCtrl();
        ASSERT_NE(bar, nullptr);
        wxAuiNotebookEvent click(wxEVT_AUINOTEBOOK_BUTTON, bar->GetId());
        click.SetInt(wxAUI_BUTTON_CLOSE);
        click.SetSelection(bar->GetIdxFromWindow(tab));
        click.SetEventObject(bar);
        wxPostEvent(bar->GetEventHandler(), click);
    }

    /// Runs the posted events now, outside any event-loop yield, as the
    /// main loop does.
    void RunPostedEvents() { wxTheApp->ProcessPendingEvents(); }

    wxString Status() const { return m_frame->GetStatusBar()->GetStatusText(0); }

    TestSupport::ScopedTempDir m_folder;
};

TEST_F(EditsKept, ACloseAndASavePostedWhileAPageSourceCallWaitsRunAfterIt)
{
    HTMLResource* first = FirstChapter();
    HTMLResource* second = AddChapter();
    FlowTab* firstTab = Show(first);
    FlowTab* secondTab = Show(second);
    ASSERT_TRUE(firstTab && secondTab);
    Append(firstTab, "premier ajout");
    Append(secondTab, "second ajout");
    const wxString target = m_folder.Join("held.epub");
    m_paths.push_back(target);

    // The user closes the tab and saves the book while the tab's page is
    // being read: both come in before the engine has answered.
    PostCloseButton(secondTab);
    wxCommandEvent save(wxEVT_MENU, CommandId::MenuSave);
    wxPostEvent(m_frame, save);
    ASSERT_TRUE(secondTab->SaveContent());
    EXPECT_EQ(Tabs().GetTabCount(), 2u);
    EXPECT_TRUE(m_requests.empty());

    RunPostedEvents();
    ASSERT_TRUE(WaitFor([&] { return Status() == "EPUB saved."; })) << Status();
    EXPECT_EQ(Tabs().GetTabCount(), 1u);
    EXPECT_EQ(Tabs().FindTabForResource(second), -1);
    EXPECT_TRUE(wxFileName::FileExists(target));
    EXPECT_FALSE(AnyContains(m_dialogs.Messages(), "could not be stored"));
    EXPECT_TRUE(first->GetText().Contains("premier ajout")) << first->GetText();
    EXPECT_TRUE(second->GetText().Contains("second ajout")) << second->GetText();
}

TEST_F(EditsKept, ASaveWithAPageThatNeverAnswersEndsInItsBoundWithEveryOtherTabsEdits)
{
    const unsigned int bound = 1000;
    const TestSupport::ScriptWaitBound shortWait(bound);
    HTMLResource* first = FirstChapter();
    HTMLResource* stalled = AddChapter();
    HTMLResource* last = AddChapter();
    FlowTab* firstTab = Show(first);
    FlowTab* stalledTab = Show(stalled);
    FlowTab* lastTab = Show(last);
    ASSERT_TRUE(firstTab && stalledTab && lastTab);
    Append(firstTab, "premier ajout");
    Append(stalledTab, "ajout perdu");
    Append(lastTab, "dernier ajout");
    const wxString target = m_folder.Join("stalled.epub");
    m_paths.push_back(target);
    const auto toldStalled = [this, stalled] {
        int told = 0;
        for (const wxString& message : m_dialogs.Messages()) {
            told += message.Contains("\"" + stalled->GetFilename() + "\" stopped answering") ? 1 : 0;
        }
        return told;
    };

    stalledTab->GetWebView()->RunScriptAsync("for (;;) {}");
    wxStopWatch clock;
    Send(CommandId::Save, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_LT(clock.Time(), long(bound) + 8000);
    EXPECT_EQ(Status(), "EPUB saved.");
    EXPECT_TRUE(wxFileName::FileExists(target));
    EXPECT_FALSE(AnyContains(m_dialogs.Messages(), "could not be stored"));
    EXPECT_TRUE(first->GetText().Contains("premier ajout")) << first->GetText();
    EXPECT_TRUE(last->GetText().Contains("dernier ajout")) << last->GetText();
    EXPECT_FALSE(stalled->GetText().Contains("ajout perdu")) << stalled->GetText();

    // Once the Save is done the user hears of the page, and what it held,
    // once; the tab shows its chapter again and is edited and saved as any other.
    ASSERT_TRUE(WaitFor([&] { return toldStalled() > 0 && stalledTab->IsPageLoaded(); }));
    EXPECT_TRUE(AnyContains(m_dialogs.Messages(), "are lost.")) << m_dialogs.LastMessage();
    Append(stalledTab, "ajout garde");
    Send(CommandId::Save, wxEVT_RIBBONBUTTONBAR_CLICKED);
    EXPECT_EQ(Status(), "EPUB saved.");
    EXPECT_TRUE(stalled->GetText().Contains("ajout garde")) << stalled->GetText();
    EXPECT_EQ(toldStalled(), 1);
}

TEST_F(EditsKept, AnUnstorablePageStaysWhenTheUserKeepsItAndTheClosingCommandStops)
{
    HTMLResource* broken = FirstChapter();
    HTMLResource* other = AddChapter();
    FlowTab* tab = Show(broken);
    ASSERT_TRUE(tab && Show(other));
    Append(tab, "pas encore sauve");
    MakeUnreadable(tab);
    const BookPtr book = m_frame->GetBook();
    const wxString storedBefore = broken->GetText();

    struct Case
    {
        const char* command;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"close button", [&] { PostCloseButton(tab); RunPostedEvents(); }},
        {"close all", [&] { EXPECT_FALSE(Tabs().CloseAllTabs()); }},
        {"New", [&] { Send(CommandId::New, wxEVT_RIBBONBUTTONBAR_CLICKED); }},
        {"Open", [&] {
             m_paths.push_back(TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub"));
             Send(CommandId::Open, wxEVT_RIBBONBUTTONBAR_CLICKED);
         }},
        // The page colour reloads the tab from its chapter; the colour dialog is cancelled.
        {"reopen", [&] { Send(CommandId::PageColour, wxEVT_RIBBONTOOLBAR_CLICKED); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(Show(other) && Show(broken) == tab);
        m_dialogs.ClearMessages();
        m_frame->GetStatusBar()->SetStatusText(wxString(), 0);
        // No to every question: the save questions and the close question.
        for (int i = 0; i < 4; ++i) {
            m_dialogs.Queue(wxID_NO);
        }
        c.run();
        m_dialogs.ClearQueue();

        EXPECT_TRUE(AnyContains(m_dialogs.Messages(), CloseQuestion(broken->GetFilename())));
        ASSERT_EQ(Tabs().GetTab(Tabs().FindTabForResource(broken)), tab);
        EXPECT_TRUE(PageText(tab).Contains("pas encore sauve"));
        EXPECT_EQ(m_frame->GetBook(), book);
        EXPECT_NE(Status(), "New file created.");
        EXPECT_NE(Status(), "File loaded.");
        EXPECT_EQ(broken->GetText(), storedBefore);
    }

    // Yes lets the tab go, without its edits.
    m_dialogs.ClearMessages();
    m_dialogs.Queue(wxID_YES);
    PostCloseButton(tab);
    RunPostedEvents();
    EXPECT_TRUE(AnyContains(m_dialogs.Messages(), CloseQuestion(broken->GetFilename())));
    EXPECT_EQ(Tabs().FindTabForResource(broken), -1);
    EXPECT_EQ(broken->GetText(), storedBefore);
}

TEST_F(EditsKept, TheEnginesErrorPageIsNeverStoredAndItsTabClosesWithoutAQuestion)
{
    // Not well-formed ("]]>" in content). Its XML declaration makes the
    // engine read it as XML all the same, and show its error page: its
    // message, then the page up to the error.
    const wxString text = wxString::FromUTF8(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head><body>"
        "<p>avant</p><p>a ]]> b</p><p>apr\u00e8s l'erreur</p></body></html>\n");
    HTMLResource* chapter = AddChapter(text);
    FlowTab* tab = Show(chapter);
    ASSERT_NE(tab, nullptr);
    RunPostedEvents();
    EXPECT_TRUE(tab->ShowsEngineErrorPage());
    EXPECT_TRUE(AnyContains(m_dialogs.Messages(), "\"" + chapter->GetFilename() + "\""));
    EXPECT_FALSE(tab->GetWebView()->IsEditable());

    EXPECT_FALSE(tab->SaveContent());
    EXPECT_EQ(chapter->GetText(), text);

    // Saving the book keeps the chapter's own text.
    m_dialogs.ClearMessages();
    m_paths.push_back(m_folder.Join("error-page.epub"));
    Send(CommandId::MenuSaveAs, wxEVT_MENU);
    EXPECT_TRUE(Status().StartsWith("EPUB saved")) << Status();
    EXPECT_EQ(chapter->GetText(), text);

    m_dialogs.ClearMessages();
    PostCloseButton(tab);
    RunPostedEvents();
    EXPECT_EQ(Tabs().FindTabForResource(chapter), -1);
    EXPECT_FALSE(AnyContains(m_dialogs.Messages(), "Close anyway?"));
    EXPECT_EQ(chapter->GetText(), text);
}

class ProgramStart : public FrameFixture
{
};

TEST_F(ProgramStart, AFailedAssertionGoesToTheDailyLogAndTheProgramGoesOn)
{
    // The test program's own handler fails the test; the program's replaces it.
    const wxAssertHandler_t testHandler = wxSetAssertHandler(nullptr);
    m_frame = MainApp::StartMainWindow();
    wxFAIL_MSG("a probe assertion");
    const wxAssertHandler_t programHandler = wxSetAssertHandler(testHandler);

    EXPECT_NE(programHandler, nullptr);
    const wxString log = ReadUtf8TextFile(GetLogFilePath());
    EXPECT_TRUE(log.Contains("a probe assertion")) << log;
    EXPECT_TRUE(m_frame->IsShown());
}
