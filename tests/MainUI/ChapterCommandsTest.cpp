/*
 * Drives a chapter's editing commands end to end on a live page. Each test rewrites the body
 * through Evaluate, sets a DOM selection by script, refreshes the web view's selection state and
 * then sends the ribbon event for a command id. Results are checked in the live DOM, with xmlns
 * attributes stripped by a regex, and in the text the tab stores into its HTMLResource through
 * SaveContent. Undo and redo are driven both by ribbon buttons and by GTK key presses, and results
 * that arrive later are polled with WaitFor. The selection must be reported before a command is
 * sent, except in the Cut test, which checks a click that comes before that report.
 */
#include <gtest/gtest.h>
#include <functional>
#include <gtk/gtk.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/toolbar.h>

#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "ResourceObjects/HTMLResource.h"
#include "Tabs/FlowTab.h"
#include "ViewEditors/PvoWebView.h"
#include "support/EngineWait.h"
#include "support/KeyPress.h"

namespace {

/// A new book's first chapter in the main frame, with its page replaced by
/// the test's markup, and the ribbon's chapter commands sent to it.
class ChapterCommands : public FirstChapterFixture
{
protected:
    /// Selects the whole text of the element with that id.
    void SelectElement(const wxString& id)
    {
        // The script's last value is 'ok', so the check passes only if every statement ran; an id
        // missing from the page makes getElementById return null and selectNodeContents throw. The
        // id is spliced inside single quotes, so it must not contain one.
        EXPECT_EQ(Evaluate("var r = document.createRange(); r.selectNodeContents(document.getElementById('" + id +
                           "')); var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';"),
                  "ok");
        // The ribbon reads the selection's state from what the page reported.
        EXPECT_TRUE(m_tab->GetWebView()->RefreshSelectionState());
    }

    /// Selects from the start of one element to the end of another.
    void SelectBlocks(const wxString& from, const wxString& to)
    {
        // The range starts at offset 0 of the first element and ends at childNodes.length of the
        // second, so it covers both elements whole and everything between; from and to may be the
        // same id, e.g. ("o69", "o69") selects just that block.
        EXPECT_EQ(Evaluate("var r = document.createRange(); r.setStart(document.getElementById('" + from +
                           "'), 0); var e = document.getElementById('" + to +
                           "'); r.setEnd(e, e.childNodes.length); var s = window.getSelection();"
                           " s.removeAllRanges(); s.addRange(r); 'ok';"),
                  "ok");
        EXPECT_TRUE(m_tab->GetWebView()->RefreshSelectionState());
    }

    /// The chapter's text after the tab stored its page.
    wxString Stored()
    {
        // The check reads the text the tab last stored, so a failed save would leave a stale page
        // to compare against.
        EXPECT_TRUE(m_tab->SaveContent());
        auto* chapter = dynamic_cast<HTMLResource*>(m_tab->GetResource());
        // If the resource is not an HTMLResource, the empty string makes every Contains check fail
        // and every negated one pass.
        return chapter ? chapter->GetText() : wxString();
    }
};

} // namespace

TEST_F(ChapterCommands, HeadingsAndStrikeThroughKeepTheSelectionsMarkupCharactersAsText)
{
    // The body is rewritten on every pass, so each command starts from the same paragraph.
    const int commands[] = {CommandId::Heading2, CommandId::Strikethrough};
    for (int command : commands) {
        SCOPED_TRACE(command);
        // The paragraph's text reads: a<b &copy; <img src=x onerror=...>
        Evaluate("document.body.innerHTML = '<p id=\"t\">a&lt;b &amp;copy; &lt;img src=x "
                 "onerror=\"document.title=\\'ran\\'\"&gt;</p>'; 'ok';");
        // Kept only to print beside a failed check.
        const wxString text = Evaluate("document.getElementById('t').textContent");
        SelectElement("t");
        Send(command, wxEVT_RIBBONTOOLBAR_CLICKED);

        // No img element means the escaped text was not parsed as markup.
        EXPECT_EQ(Evaluate("String(document.getElementsByTagName('img').length)"), "0");
        // textContent holds the decoded characters, so the literal "<" and "&copy;" must be found
        // as text.
        EXPECT_EQ(Evaluate("document.body.textContent.indexOf(" + wxString("'a<b &copy; <img src=x onerror=") +
                           "') >= 0 ? 'kept' : 'lost'"),
                  "kept") << text;
        // The title becomes "ran" only if the onerror handler ran.
        EXPECT_NE(Evaluate("document.title"), "ran");
        const wxString stored = Stored();
        // In stored form the characters must stay escaped as &lt; and &amp;.
        EXPECT_TRUE(stored.Contains("a&lt;b &amp;copy; &lt;img src=x onerror=")) << stored;
        EXPECT_FALSE(stored.Contains("<img")) << stored;
        // A "<b>" would appear if "a<b" had been read as the start of a tag.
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
    // One case each for Cancel and for OK with nothing changed, on both the face and the size
    // dialogs.
    const Case cases[] = {
        {"face, Cancel", CommandId::FontName, wxID_CANCEL},
        {"face, OK without a pick", CommandId::FontName, wxID_OK},
        {"size, OK with the size it opened with", CommandId::FontSize, wxID_OK},
        {"size, Cancel", CommandId::FontSize, wxID_CANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SelectElement("t");
        // Comparing against the count taken before proves that exactly one dialog opened for this
        // command.
        const int before = m_dialogs.DialogCount();
        // The answer is queued before the command that opens the dialog.
        m_dialogs.Queue(c.answer);
        Send(c.command, wxEVT_RIBBONTOOLBAR_CLICKED);
        EXPECT_EQ(m_dialogs.DialogCount(), before + 1);
        // Unchanged innerHTML means no wrapper element was added around the text.
        EXPECT_EQ(Evaluate("document.getElementById('t').innerHTML"), "sans police");
    }
    // Checked once, after all four cases, so any markup left by one of them would show.
    const wxString stored = Stored();
    EXPECT_TRUE(stored.Contains(">sans police</p>")) << stored;
    EXPECT_FALSE(stored.Contains("<span")) << stored;
    EXPECT_FALSE(stored.Contains("<font")) << stored;
}

namespace {

/// The body every block command below starts from: a book's container
/// around paragraphs that other chapters link to by id.
const char* const LinkedParagraphs =
    "<div class=\"content\">"
    "<p id=\"o68\" class=\"lead\">see <a href=\"ch2.xhtml#x\">there</a> and <b>bold</b></p>"
    "<p id=\"o69\">second <i>one</i></p>"
    "<p id=\"o70\">third</p>"
    "</div>";

} // namespace

TEST_F(ChapterCommands, BlockCommandsChangeTheSelectedBlocksAndKeepTheirIdsChildrenAndContainer)
{
    struct Case
    {
        const char* what;
        int command;
        const char* from; // the selection runs from the start of this block
        const char* to;   // to the end of this one
        const char* body; // the container's markup afterwards
    };
    // Each body is the container's markup afterwards; e.g. Heading2 over o68 turns that p into an
    // h2 that keeps id "o68", class "lead" and its link and bold children.
    const Case cases[] = {
        {"heading", CommandId::Heading2, "o68", "o68",
         "<h2 id=\"o68\" class=\"lead\">see <a href=\"ch2.xhtml#x\">there</a> and <b>bold</b></h2>"
         "<p id=\"o69\">second <i>one</i></p><p id=\"o70\">third</p>"},
        {"headings", CommandId::Heading3, "o68", "o69",
         "<h3 id=\"o68\" class=\"lead\">see <a href=\"ch2.xhtml#x\">there</a> and <b>bold</b></h3>"
         "<h3 id=\"o69\">second <i>one</i></h3><p id=\"o70\">third</p>"},
        {"numbered list", CommandId::NumberedList, "o68", "o69",
         "<ol><li id=\"o68\" class=\"lead\">see <a href=\"ch2.xhtml#x\">there</a> and <b>bold</b></li>"
         "<li id=\"o69\">second <i>one</i></li></ol><p id=\"o70\">third</p>"},
        {"bulleted list", CommandId::BulletedList, "o70", "o70",
         "<p id=\"o68\" class=\"lead\">see <a href=\"ch2.xhtml#x\">there</a> and <b>bold</b></p>"
         "<p id=\"o69\">second <i>one</i></p><ul><li id=\"o70\">third</li></ul>"},
        {"indent", CommandId::IncreaseIndent, "o69", "o70",
         "<p id=\"o68\" class=\"lead\">see <a href=\"ch2.xhtml#x\">there</a> and <b>bold</b></p>"
         "<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\">"
         "<p id=\"o69\">second <i>one</i></p><p id=\"o70\">third</p></blockquote>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for every case so that the cases do not depend on each other.
        Evaluate(wxString("document.body.innerHTML = '") + LinkedParagraphs + "'; 'ok';");
        SelectBlocks(c.from, c.to);
        Send(c.command, wxEVT_RIBBONTOOLBAR_CLICKED);
        // "1 content" means the body still has one child, the div, so no block was moved out of
        // its container.
        EXPECT_EQ(Evaluate("document.body.children.length + ' ' + document.body.firstElementChild.className"),
                  "1 content");
        EXPECT_EQ(Evaluate("document.querySelector('div.content').innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')"),
                  c.body);
        const wxString stored = Stored();
        // An emptied copy of o69, or a bare empty paragraph, would be remains of a split block.
        EXPECT_FALSE(stored.Contains("<p id=\"o69\"></p>")) << stored;
        EXPECT_FALSE(stored.Contains("<p></p>")) << stored;
    }
}

TEST_F(ChapterCommands, AHeadingOverAListItemStaysInsideTheItem)
{
    Evaluate("document.body.innerHTML = '<ul><li id=\"i1\" class=\"k\">one <b>b</b></li><li id=\"i2\">two</li></ul>'; 'ok';");
    SelectElement("i1");
    Send(CommandId::Heading2, wxEVT_RIBBONTOOLBAR_CLICKED);
    // The li keeps its id and class and takes the h2 inside it, rather than being turned into a
    // heading itself.
    EXPECT_EQ(Evaluate("document.body.innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')"),
              "<ul><li id=\"i1\" class=\"k\"><h2>one <b>b</b></h2></li><li id=\"i2\">two</li></ul>");
}

TEST_F(ChapterCommands, AHeadingAtABareCaretMakesTheCaretsBlockTheHeadingWithoutCuttingIt)
{
    // The caret is collapsed at offset 3 of "Some words", between "Som" and "e"; the heading must
    // convert the whole paragraph and not cut it at that point.
    Evaluate("document.body.innerHTML = '<p id=\"p\" class=\"k\">Some words</p><p id=\"q\">next</p>';"
             " var r = document.createRange(); r.setStart(document.getElementById('p').firstChild, 3);"
             " r.collapse(true); var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';");
    // Called directly because no selection helper was used.
    EXPECT_TRUE(m_tab->GetWebView()->RefreshSelectionState());
    Send(CommandId::Heading3, wxEVT_RIBBONTOOLBAR_CLICKED);
    EXPECT_EQ(Evaluate("document.body.innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')"),
              "<h3 id=\"p\" class=\"k\">Some words</h3><p id=\"q\">next</p>");
}

TEST_F(ChapterCommands, OutdentTakesAnIndentedBlockBackOutOfItsQuoteOnly)
{
    Evaluate(wxString("document.body.innerHTML = '") + LinkedParagraphs + "'; 'ok';");
    SelectBlocks("o68", "o70");
    // Indenting all three blocks puts them in one quote; outdenting o69 alone then splits that
    // quote into two with the same style.
    Send(CommandId::IncreaseIndent, wxEVT_RIBBONTOOLBAR_CLICKED);
    SelectBlocks("o69", "o69");
    Send(CommandId::DecreaseIndent, wxEVT_RIBBONTOOLBAR_CLICKED);
    const wxString quote = "<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\">";
    EXPECT_EQ(Evaluate("document.querySelector('div.content').innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')"),
              quote + "<p id=\"o68\" class=\"lead\">see <a href=\"ch2.xhtml#x\">there</a> and <b>bold</b></p>"
                  "</blockquote><p id=\"o69\">second <i>one</i></p>" +
                  quote + "<p id=\"o70\">third</p></blockquote>");

    SelectBlocks("o68", "o70");
    Send(CommandId::DecreaseIndent, wxEVT_RIBBONTOOLBAR_CLICKED);
    // AfterFirst('>') drops the opening div tag and BeforeLast('<') drops "</div>", leaving the
    // three original paragraphs, which a full outdent must restore.
    EXPECT_EQ(Evaluate("document.querySelector('div.content').innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')"),
              wxString(LinkedParagraphs).AfterFirst('>').BeforeLast('<'));

    // A quote of the chapter's own, split around the block taken out of it,
    // keeps its id on one half only.
    Evaluate("document.body.innerHTML = '<blockquote id=\"q\"><p id=\"a\">a</p><p id=\"b\">b</p>"
             "<p id=\"c\">c</p></blockquote>'; 'ok';");
    SelectBlocks("b", "b");
    Send(CommandId::DecreaseIndent, wxEVT_RIBBONTOOLBAR_CLICKED);
    // The first half keeps id "q" and the second half is a bare blockquote, so the id is not
    // repeated.
    EXPECT_EQ(Evaluate("document.body.innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')"),
              "<blockquote id=\"q\"><p id=\"a\">a</p></blockquote><p id=\"b\">b</p>"
              "<blockquote><p id=\"c\">c</p></blockquote>");
}

namespace {

using TestSupport::PressKey;

// The same style string that IncreaseIndent writes on its blockquote.
const char* const Quote = "<blockquote style=\"margin: 0 0 0 40px; border: none; padding: 0px;\">";

} // namespace

TEST_F(ChapterCommands, UndoAfterABlockCommandUndoesThatCommandAndRedoDoesItAgain)
{
    struct Case
    {
        const char* what;
        int command;
        wxString body; // the container's markup before the typing
    };
    // The three paragraphs without their container div.
    const wxString paragraphs = wxString(LinkedParagraphs).AfterFirst('>').BeforeLast('<');
    // Traced: the first BeforeLast('<') drops the closing "</p>" of o70 and the second drops the
    // rest of the o70 paragraph, so o68 and o69 end up inside the quote and o70 follows it.
    const wxString indented = wxString(Quote) + paragraphs.BeforeLast('<').BeforeLast('<') + "</blockquote>" +
                              "<p id=\"o70\">third</p>";
    // The outdent case starts from the indented page so that DecreaseIndent has a quote to remove.
    const Case cases[] = {
        {"numbered list", CommandId::NumberedList, paragraphs},
        {"bulleted list", CommandId::BulletedList, paragraphs},
        {"heading", CommandId::Heading3, paragraphs},
        {"indent", CommandId::IncreaseIndent, paragraphs},
        {"outdent", CommandId::DecreaseIndent, indented},
    };
    const auto content = [this] {
        return Evaluate("document.querySelector('div.content').innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')");
    };
    // Every case runs twice: with ribbon buttons, then with Ctrl+Z and Ctrl+Y.
    for (const bool keyboard : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(wxString(c.what) + (keyboard ? ", keys" : ", ribbon"));
            const auto undo = [&] {
                if (keyboard) {
                    PressKey(m_tab->GetWebView(), GDK_KEY_z, GDK_CONTROL_MASK);
                } else {
                    Send(CommandId::Undo, wxEVT_RIBBONBUTTONBAR_CLICKED);
                }
            };
            const auto redo = [&] {
                if (keyboard) {
                    PressKey(m_tab->GetWebView(), GDK_KEY_y, GDK_CONTROL_MASK);
                } else {
                    Send(CommandId::Redo, wxEVT_RIBBONBUTTONBAR_CLICKED);
                }
            };
            Evaluate("document.body.innerHTML = '<div class=\"content\">" + wxString(c.body) + "</div>'; 'ok';");
            // Taken before the typing, so the last undo can be checked back to it.
            const wxString start = content();
            // The user types at the start of the second paragraph.
            Evaluate("var r = document.createRange(); r.setStart(document.getElementById('o69').firstChild, 0);"
                     " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';");
            PressKey(m_tab->GetWebView(), GDK_KEY_x);
            PressKey(m_tab->GetWebView(), GDK_KEY_y);
            // Polled because "xy" shows up only once the page has handled the key presses.
            ASSERT_TRUE(TestSupport::WaitFor([&] { return content().Contains(">xysecond"); })) << content();
            const wxString typed = content();

            // The selection covers the typed text, which the command must carry along.
            SelectBlocks("o68", "o69");
            Send(c.command, wxEVT_RIBBONTOOLBAR_CLICKED);
            const wxString changed = content();
            ASSERT_NE(changed, typed);
            ASSERT_TRUE(changed.Contains(">xysecond")) << changed;
            EXPECT_TRUE(m_tab->CanUndo());
            // A new command leaves nothing to redo.
            EXPECT_FALSE(m_tab->CanRedo());

            // Each step must reach the page it names; after a wrong one the
            // rest of the case says nothing more.
            const auto reaches = [&](const std::function<void()>& step, const wxString& page) {
                step();
                const bool reached = TestSupport::WaitFor([&] { return content() == page; });
                EXPECT_TRUE(reached) << content() << "\nexpected " << page;
                return reached;
            };
            // The first undo must remove only the command and leave the typing in place.
            if (!reaches(undo, typed)) {
                continue;
            }
            EXPECT_TRUE(m_tab->CanRedo());
            if (!reaches(redo, changed)) {
                continue;
            }
            // Back past the command, the typing before it is undone in turn.
            if (reaches(undo, typed)) {
                // A second undo must then remove the typing, giving back the page as it was at the
                // start.
                reaches(undo, start);
            }
        }
    }
}

TEST_F(ChapterCommands, BlockCommandsInARowAreUndoneOneByOneAndRedoneInOrder)
{
    const auto content = [this] {
        return Evaluate("document.querySelector('div.content').innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')");
    };
    Evaluate(wxString("document.body.innerHTML = '") + LinkedParagraphs + "'; 'ok';");
    const wxString start = content();
    SelectBlocks("o70", "o70");
    Send(CommandId::IncreaseIndent, wxEVT_RIBBONTOOLBAR_CLICKED);
    const wxString indented = content();
    SelectBlocks("o68", "o69");
    Send(CommandId::NumberedList, wxEVT_RIBBONTOOLBAR_CLICKED);
    const wxString listed = content();
    ASSERT_NE(indented, start);
    ASSERT_NE(listed, indented);

    // The steps hold references to the page strings above, which outlive the loop.
    const struct
    {
        int command;
        const wxString& page;
    } steps[] = {{CommandId::Undo, indented}, {CommandId::Undo, start}, {CommandId::Redo, indented},
                 {CommandId::Redo, listed}};
    for (const auto& step : steps) {
        Send(step.command, wxEVT_RIBBONBUTTONBAR_CLICKED);
        // Checked at once with no polling, so each ribbon undo or redo must be finished when Send
        // returns.
        ASSERT_EQ(content(), step.page);
    }
    // Once both commands are redone, nothing is left to redo.
    EXPECT_FALSE(m_tab->CanRedo());
}

TEST_F(ChapterCommands, UndoAfterTypingThatFollowedABlockCommandUndoesTheTypingOnly)
{
    const auto content = [this] {
        return Evaluate("document.querySelector('div.content').innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')");
    };
    Evaluate(wxString("document.body.innerHTML = '") + LinkedParagraphs + "'; 'ok';");
    SelectBlocks("o68", "o69");
    Send(CommandId::NumberedList, wxEVT_RIBBONTOOLBAR_CLICKED);
    const wxString listed = content();
    ASSERT_TRUE(listed.StartsWith("<ol>")) << listed;

    // The caret goes to the start of o70, outside the new list, so the typing is a separate step.
    Evaluate("var r = document.createRange(); r.setStart(document.getElementById('o70').firstChild, 0);"
             " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';");
    PressKey(m_tab->GetWebView(), GDK_KEY_q);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return content().Contains(">qthird"); })) << content();
    Send(CommandId::Undo, wxEVT_RIBBONBUTTONBAR_CLICKED);
    // One undo must leave the list that the command made.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return content() == listed; })) << content();
}

TEST_F(ChapterCommands, ALinkOverFormattedTextWrapsTheNodesAsTheyAreAndPlainTextStaysPlain)
{
    Evaluate("document.body.innerHTML = '<p id=\"m\">see <b>bold</b> and <img src=\"../Images/a.png\" alt=\"a\"/>"
             " here</p><p id=\"t\">plain words</p>'; 'ok';");
    SelectBlocks("m", "m");
    // The URL is passed straight to the tab, so no dialog is opened.
    ASSERT_TRUE(m_tab->InsertHyperlink("x.xhtml"));
    // The link wraps the b and img nodes unchanged; the img is written back with " />".
    EXPECT_EQ(Evaluate("document.getElementById('m').innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')"),
              "<a href=\"x.xhtml\">see <b>bold</b> and <img src=\"../Images/a.png\" alt=\"a\" /> here</a>");

    SelectBlocks("t", "t");
    ASSERT_TRUE(m_tab->InsertHyperlink("y.xhtml"));
    // Only the start of the paragraph is checked.
    EXPECT_TRUE(Evaluate("document.getElementById('t').innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')")
                    .StartsWith("<a href=\"y.xhtml\">plain words</a>"));
    const wxString stored = Stored();
    EXPECT_TRUE(stored.Contains("<b>bold</b>")) << stored;
    EXPECT_TRUE(stored.Contains("<img")) << stored;
}

TEST_F(ChapterCommands, AClickOnCutRightAfterTheSelectionChangedCutsTheSelection)
{
    wxRibbonButtonBar* bar = nullptr;
    // Walks the whole window tree recursively; the last button bar found that has a Cut item is
    // kept, and bar stays null if none has one.
    std::function<void(wxWindow*)> find = [&](wxWindow* window) {
        for (wxWindow* child : window->GetChildren()) {
            auto* buttons = dynamic_cast<wxRibbonButtonBar*>(child);
            if (buttons && buttons->GetItemById(CommandId::Cut)) {
                bar = buttons;
            }
            find(child);
        }
    };
    find(m_frame);
    ASSERT_NE(bar, nullptr);
    const wxRect rect = bar->GetItemRect(CommandId::Cut);
    // The centre of the Cut button, in the bar's own coordinates.
    const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);

    Evaluate("document.body.innerHTML = '<p id=\"t\">cut me</p><p id=\"u\">stays</p>'; 'ok';");
    // Nothing selected: the ribbon shows Cut disabled, as the user last saw it.
    Evaluate("window.getSelection().removeAllRanges(); 'ok';");
    // The tab must first report Cut as unavailable; UpdateWindowUI then pushes that state to the
    // ribbon.
    ASSERT_TRUE(TestSupport::WaitFor([this] { return !m_tab->CanCut(); }));
    m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);

    // A double click selects a word, and the click on Cut follows at once,
    // before the ribbon has heard of the selection.
    Evaluate("var r = document.createRange(); r.selectNodeContents(document.getElementById('t'));"
             " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';");
    // Motion, press and release are sent straight to the bar's handler, with no
    // RefreshSelectionState before them, so the ribbon has not yet heard of the new selection.
    for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition(centre);
        event.SetEventObject(bar);
        // The left button reads as down only for the press event, so the release event reports it
        // up.
        event.SetLeftDown(type == wxEVT_LEFT_DOWN);
        bar->GetEventHandler()->ProcessEvent(event);
    }
    // "stays" alone means the whole first paragraph was cut.
    EXPECT_TRUE(TestSupport::WaitFor([this] { return Evaluate("document.body.textContent") == "stays"; }))
        << Evaluate("document.body.textContent");
}
