#include <functional>
#include <vector>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/toolbar.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

#include "Exporters/EpubCheckRunner.h"
#include "MainUI/CommandIds.h"
#include "MainUI/FrameFixture.h"
#include "ResourceObjects/HTMLResource.h"
#include "Tabs/FlowTab.h"
#include "Util/SessionToken.h"
#include "ViewEditors/PvoWebView.h"
#include "support/EngineWait.h"
#include "support/KeyPress.h"
#include "support/RealPointer.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::WaitFor;

/// A new book's first chapter in the main frame, its body set by the test,
/// selections put by the page's own range calls and the window's commands
/// sent to it.
class CoveredMarkupKept : public FirstChapterFixture
{
protected:
    void SetBody(const wxString& body)
    {
        Evaluate("document.body.innerHTML = " + Quoted(body) + "; 'ok';");
    }

    /// The live body's markup, the namespace declarations left out.
    wxString Body() { return Evaluate("document.body.innerHTML.replace(/ xmlns=\"[^\"]*\"/g, '')"); }

    /// Selects from a place in the first text of one element to a place in
    /// the last text of another (-1 is that text's end); the ribbon reads
    /// the selection's state from what the page reported.
    void Select(const wxString& from, int start, const wxString& to, int end)
    {
        EXPECT_EQ(Evaluate(wxString::Format(
                      "var text = function (id, last) { var w = document.createTreeWalker(document.getElementById(id),"
                      " NodeFilter.SHOW_TEXT); var t = w.nextNode(); for (var n = t; last && n; n = w.nextNode()) {"
                      " t = n; } return t; };"
                      " var at = function (t, o) { return o < 0 ? t.data.length : o; };"
                      " var a = text(%s, false); var b = text(%s, true); var r = document.createRange();"
                      " r.setStart(a, at(a, %d)); r.setEnd(b, at(b, %d)); var s = window.getSelection();"
                      " s.removeAllRanges(); s.addRange(r); 'ok';",
                      Quoted(from), Quoted(to), start, end)),
                  "ok");
        EXPECT_TRUE(m_tab->GetWebView()->RefreshSelectionState());
    }

    /// The selection a triple click makes of the blocks from one to another:
    /// from the start of the first to the start of the block after the last.
    void SelectWhole(const wxString& first, const wxString& next)
    {
        EXPECT_EQ(Evaluate("var r = document.createRange();"
                           " r.setStart(document.getElementById(" + Quoted(first) + ").firstChild, 0);"
                           " r.setEnd(document.getElementById(" + Quoted(next) + ").firstChild, 0);"
                           " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';"),
                  "ok");
        EXPECT_TRUE(m_tab->GetWebView()->RefreshSelectionState());
    }

    /// The ids that the live page holds more than once, comma-separated.
    wxString RepeatedIds()
    {
        return Evaluate("var ids = Array.prototype.map.call(document.querySelectorAll('[id]'),"
                        " function (e) { return e.id; }); String(ids.filter(function (id, i) {"
                        " return ids.indexOf(id) !== i; }))");
    }

    /// The chapter's stored body after the tab stored its page, the
    /// cleaner's line breaks between tags left out.
    wxString StoredBody()
    {
        if (!m_tab->SaveContent()) {
            return "(not stored)";
        }
        m_stored = dynamic_cast<HTMLResource*>(m_tab->GetResource())->GetText();
        wxString stored = m_stored;
        wxRegEx("^.*<body>", wxRE_ADVANCED).Replace(&stored, "");
        wxRegEx("</body>.*$", wxRE_ADVANCED).Replace(&stored, "");
        wxRegEx(">[ \t]*\n[ \t\n]*<", wxRE_ADVANCED).Replace(&stored, "><");
        return stored.Trim().Trim(false);
    }

    /// Undo through the ribbon gives the page back as it was.
    void ExpectUndoGivesBack(const wxString& page)
    {
        Send(CommandId::Undo, wxEVT_RIBBONBUTTONBAR_CLICKED);
        EXPECT_TRUE(WaitFor([&] { return Body() == page; })) << Body() << "\nexpected " << page;
    }

    /// The book saved under the name in the test's folder, as Save As does.
    wxString SaveBookAs(const wxString& name)
    {
        const wxString path = m_folder.Join(name);
        m_paths.push_back(path);
        Send(CommandId::MenuSaveAs, wxEVT_MENU);
        EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "EPUB saved.") << name;
        return path;
    }

    /// Each saved book has no more epubcheck errors than the source book.
    void ExpectNoWorseThan(const wxString& source, const wxArrayString& saved)
    {
        wxString why;
        if (!EpubCheckRunner::Available(why)) {
            GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
        }
        wxArrayString books = saved;
        books.Add(source);
        auto reports = EpubCheckRunner::CheckAll(books);
        ASSERT_TRUE(reports[source].checked);
        for (const wxString& book : saved) {
            ASSERT_TRUE(reports[book].checked) << book;
            EXPECT_LE(reports[book].errors, reports[source].errors) << reports[book].output.utf8_string();
        }
    }

    /// The middle of the text from one place of an element's text child
    /// (its first by default) to another (a place alone: its caret
    /// position), in the view's coordinates.
    wxPoint PlaceOf(const wxString& selector, int start, int end, int child = 0)
    {
        const wxString at = Evaluate("var t = document.querySelector(" + Quoted(selector) + ").childNodes[" +
                                     wxString::Format("%d", child) + "];"
                                     " var r = document.createRange(); r.setStart(t, " + wxString::Format("%d", start) +
                                     "); r.setEnd(t, " + wxString::Format("%d", end) + ");"
                                     " var b = r.getBoundingClientRect();"
                                     " Math.round(b.left + b.width / 2) + ',' + Math.round(b.top + b.height / 2)");
        long x = 0;
        long y = 0;
        EXPECT_TRUE(at.BeforeFirst(',').ToLong(&x) && at.AfterFirst(',').ToLong(&y)) << at;
        return wxPoint(static_cast<int>(x), static_cast<int>(y));
    }

    /// Selects the whole first text of the element, as a double click on a word does.
    void SelectText(const wxString& selector)
    {
        EXPECT_EQ(Evaluate("var t = document.querySelector(" + Quoted(selector) + ").firstChild;"
                           " var r = document.createRange(); r.setStart(t, 0); r.setEnd(t, t.data.length);"
                           " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';"),
                  "ok");
    }

    /// Starts noting the page's pointer and drag events (type and place);
    /// Seen tells whether one of the type has reached the place.
    void WatchPointer()
    {
        Evaluate("window.testSeen = []; if (!window.testWatching) { window.testWatching = true;"
                 " ['mousemove', 'mousedown', 'mouseup', 'dragstart', 'dragover', 'drop', 'dragend'].forEach(function (t) {"
                 "   document.addEventListener(t, function (e) {"
                 "     window.testSeen.push(t + '@' + e.clientX + ',' + e.clientY); }, true); }); } 'ok';");
    }

    bool Seen(const wxString& type, const wxPoint& at = wxDefaultPosition, int near = 1)
    {
        const wxString seen = Evaluate("String(window.testSeen)");
        if (at == wxDefaultPosition) {
            return seen.Contains(type + "@");
        }
        for (int dx = -near; dx <= near; ++dx) {
            for (int dy = -near; dy <= near; ++dy) {
                if (seen.Contains(wxString::Format("%s@%d,%d", type, at.x + dx, at.y + dy))) {
                    return true;
                }
            }
        }
        return false;
    }

    static int Occurrences(const wxString& text, const wxString& part)
    {
        wxString rest = text;
        return static_cast<int>(rest.Replace(part, wxString()));
    }

    static wxString Quoted(const wxString& text)
    {
        wxString quoted = text;
        quoted.Replace("\\", "\\\\");
        quoted.Replace("'", "\\'");
        return "'" + quoted + "'";
    }

    wxString m_stored; // the chapter's whole text when the tab last stored it
    TestSupport::ScopedTempDir m_folder;
};

struct StrikeCase
{
    const char* what;
    const char* body;
    const char* from; // the selection: from this place of this element's first text
    int start;
    const char* to; // to this place of this one's last text (-1: its end)
    int end;
    const char* stored; // the stored body
    std::vector<const char*> rules; // the stored style rules that strike its runs
};

// The cleaner turns each strike element into a class of its own element,
// or of the element whose whole text it held, that strikes through.
const char* const SpanStruck = "span.vgc-1 {text-decoration: line-through}";

const StrikeCase StrikeCases[] = {
    {"across a link", "<p id=\"a\" class=\"k\">see <a href=\"ch2.xhtml#x\">there</a> and here</p>", "a", 0, "a", -1,
     "<p id=\"a\" class=\"k\"><span class=\"vgc-1\">see <a href=\"ch2.xhtml#x\">there</a> and here</span></p>",
     {SpanStruck}},
    {"across two cells", "<table><tr><td id=\"c1\">one cell</td><td id=\"c2\" class=\"k\">two</td></tr></table>",
     "c1", 4, "c2", -1,
     "<table><tr><td id=\"c1\">one <span class=\"vgc-1\">cell</span></td><td id=\"c2\" class=\"k vgc-2\">two</td>"
     "</tr></table>",
     {SpanStruck, "td.vgc-2 {text-decoration: line-through}"}},
    {"across two paragraphs with ids",
     "<p id=\"p1\">first words</p><p id=\"p2\" class=\"k\">second <a href=\"#p1\">link</a> end</p>", "p1", 6, "p2",
     2,
     "<p id=\"p1\">first <span class=\"vgc-1\">words</span></p><p id=\"p2\" class=\"k\"><span class=\"vgc-1\">second "
     "<a href=\"#p1\">link</a> e</span>nd</p>",
     {SpanStruck}},
    {"inside one word", "<p id=\"w\">a stretch here</p>", "w", 3, "w", 6,
     "<p id=\"w\">a s<span class=\"vgc-1\">tre</span>tch here</p>", {SpanStruck}},
};

} // namespace

TEST_F(CoveredMarkupKept, StrikeThroughStrikesEachCoveredRunWhereItStandsAndUndoGivesThePageBack)
{
    for (const StrikeCase& c : StrikeCases) {
        SCOPED_TRACE(c.what);
        SetBody(c.body);
        const wxString page = Body();
        Select(c.from, c.start, c.to, c.end);
        Send(CommandId::Strikethrough, wxEVT_RIBBONTOOLBAR_CLICKED);
        EXPECT_EQ(RepeatedIds(), "");
        EXPECT_EQ(StoredBody(), c.stored);
        for (const char* rule : c.rules) {
            EXPECT_TRUE(m_stored.Contains(rule)) << rule << "\n" << m_stored;
        }
        ExpectUndoGivesBack(page);
        EXPECT_EQ(StoredBody(), wxString(c.body));
    }
}

namespace {

/// Paragraphs other places link to by id, the second linking to the third.
const char* const Linked = "<p id=\"p5\">five</p><p id=\"p6\" class=\"k\">six <a href=\"#p7\">to seven</a></p>"
                           "<p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>";

enum class Action { Cut, DeleteKey, Backspace, Type, ViewDelete, Enter };

struct WholeBlocksCase
{
    const char* what;
    const char* body;
    const char* first; // the triple click's selection: from the start of this block
    const char* next;  // to the start of this one
    Action action;
    const char* page; // the body afterwards
};

const WholeBlocksCase WholeBlocksCases[] = {
    {"a paragraph cut", Linked, "p6", "p7", Action::Cut,
     "<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"two paragraphs cut", Linked, "p5", "p7", Action::Cut,
     "<p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a paragraph deleted", Linked, "p6", "p7", Action::DeleteKey,
     "<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a paragraph taken back", Linked, "p6", "p7", Action::Backspace,
     "<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a paragraph typed over", Linked, "p6", "p7", Action::Type,
     "<p id=\"p5\">five</p><p id=\"p6\" class=\"k\">x</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p>"
     "<p id=\"p8\">eight</p>"},
    {"two paragraphs typed over", Linked, "p5", "p7", Action::Type,
     "<p id=\"p5\">x</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a paragraph deleted by the view", Linked, "p6", "p7", Action::ViewDelete,
     "<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a paragraph replaced by Enter", Linked, "p6", "p7", Action::Enter,
     "<p id=\"p5\">five</p><p id=\"p6\" class=\"k\"><br /></p><p class=\"k\"><br /></p>"
     "<p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>"},
    {"a list item cut", "<ul id=\"l\"><li id=\"i1\">one</li><li id=\"i2\" class=\"k\">two</li></ul><p id=\"a\">after</p>",
     "i1", "i2", Action::Cut, "<ul id=\"l\"><li id=\"i2\" class=\"k\">two</li></ul><p id=\"a\">after</p>"},
    // A container left empty that carries attributes stays, as links and
    // rules may name it; a bare one goes with its only block.
    {"the only paragraph of a div with an id cut", "<div id=\"sec2\"><p id=\"o\">Only</p></div><p id=\"n\">next</p>", "o",
     "n", Action::Cut, "<div id=\"sec2\"></div><p id=\"n\">next</p>"},
    {"the only paragraph of a div with an id deleted",
     "<div id=\"sec2\"><p id=\"o\">Only</p></div><p id=\"n\">next</p>", "o", "n", Action::DeleteKey,
     "<div id=\"sec2\"></div><p id=\"n\">next</p>"},
    {"the only paragraph of a section with an id cut",
     "<section id=\"s\"><p id=\"o\">Only</p></section><p id=\"n\">next</p>", "o", "n", Action::Cut,
     "<section id=\"s\"></section><p id=\"n\">next</p>"},
    {"the only paragraph of a section with an id deleted",
     "<section id=\"s\"><p id=\"o\">Only</p></section><p id=\"n\">next</p>", "o", "n", Action::DeleteKey,
     "<section id=\"s\"></section><p id=\"n\">next</p>"},
    {"the only paragraph of a quote with a class cut",
     "<blockquote class=\"q\"><p id=\"o\">Only</p></blockquote><p id=\"n\">next</p>", "o", "n", Action::Cut,
     "<blockquote class=\"q\"></blockquote><p id=\"n\">next</p>"},
    {"the only paragraph of a quote with a class deleted",
     "<blockquote class=\"q\"><p id=\"o\">Only</p></blockquote><p id=\"n\">next</p>", "o", "n", Action::DeleteKey,
     "<blockquote class=\"q\"></blockquote><p id=\"n\">next</p>"},
    {"the only paragraph of an item with an id cut",
     "<ul><li id=\"i\"><p id=\"o\">Only</p></li></ul><p id=\"n\">next</p>", "o", "n", Action::Cut,
     "<ul><li id=\"i\"></li></ul><p id=\"n\">next</p>"},
    {"the only paragraph of an item with an id deleted",
     "<ul><li id=\"i\"><p id=\"o\">Only</p></li></ul><p id=\"n\">next</p>", "o", "n", Action::DeleteKey,
     "<ul><li id=\"i\"></li></ul><p id=\"n\">next</p>"},
    {"the only paragraph of a bare div cut", "<div><p id=\"o\">Only</p></div><p id=\"n\">next</p>", "o", "n",
     Action::Cut, "<p id=\"n\">next</p>"},
};

} // namespace

TEST_F(CoveredMarkupKept, WholeBlocksCutDeletedOrTypedOverGoAndTheNextBlockStaysAsItWas)
{
    for (const WholeBlocksCase& c : WholeBlocksCases) {
        SCOPED_TRACE(c.what);
        SetBody(c.body);
        const wxString page = Body();
        SelectWhole(c.first, c.next);
        switch (c.action) {
        case Action::Cut: Send(CommandId::Cut, wxEVT_RIBBONBUTTONBAR_CLICKED); break;
        case Action::DeleteKey: TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_Delete); break;
        case Action::Backspace: TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_BackSpace); break;
        case Action::Type: TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_x); break;
        case Action::ViewDelete: m_tab->GetWebView()->DeleteSelection(); break;
        case Action::Enter: TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_Return); break;
        }
        EXPECT_TRUE(WaitFor([&] { return Body() != page; })) << Body();
        EXPECT_EQ(Body(), c.page);
        EXPECT_EQ(RepeatedIds(), "");
        EXPECT_EQ(StoredBody(), c.page);
        ExpectUndoGivesBack(page);
    }
}

TEST_F(CoveredMarkupKept, AParagraphCutAndPastedElsewhereLeavesEveryOtherBlockAndIdAsItWas)
{
    SetBody(Linked);
    ASSERT_TRUE(m_tab->SaveContent());
    const wxString before = SaveBookAs("before.epub");

    SelectWhole("p6", "p7");
    Send(CommandId::Cut, wxEVT_RIBBONBUTTONBAR_CLICKED);
    ASSERT_TRUE(WaitFor([&] { return !Body().Contains("six"); })) << Body();
    // Pasted at the start of the last paragraph, the cut one stands before
    // it, with its own id, and takes no other.
    Select("p8", 0, "p8", 0);
    Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED);
    ASSERT_TRUE(WaitFor([&] { return Body().Contains("six"); })) << Body();
    EXPECT_EQ(RepeatedIds(), "");
    wxString page = Body();
    page.Replace(wxString::FromUTF8("\u00a0"), " ");
    EXPECT_EQ(page, "<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p>"
                    "<p id=\"p6\" class=\"k\">six <a href=\"#p7\">to seven</a></p><p id=\"p8\">eight</p>");

    const wxString stored = StoredBody();
    EXPECT_TRUE(stored.StartsWith("<p id=\"p5\">five</p><p id=\"p7\" class=\"k\">seven <b>bold</b></p>")) << stored;
    EXPECT_TRUE(stored.EndsWith("<a href=\"#p7\">to seven</a></p><p id=\"p8\">eight</p>")) << stored;
    for (const char* id : {"p5", "p6", "p7", "p8"}) {
        EXPECT_EQ(Occurrences(stored, wxString::Format("id=\"%s\"", id)), 1) << id << " " << stored;
    }

    wxArrayString after;
    after.Add(SaveBookAs("after.epub"));
    ExpectNoWorseThan(before, after);
}

TEST_F(CoveredMarkupKept, APasteOverAWholeParagraphLandsInItAndTheNextParagraphStaysAsItWas)
{
    const struct
    {
        const char* what;
        std::function<void()> paste;
    } cases[] = {
        {"ribbon", [this] { Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED); }},
        {"keys", [this] { TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_v, GDK_CONTROL_MASK); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetBody(Linked);
        Select("p8", 0, "p8", -1);
        Send(CommandId::Copy, wxEVT_RIBBONBUTTONBAR_CLICKED);
        SelectWhole("p6", "p7");
        c.paste();
        ASSERT_TRUE(WaitFor([&] { return !Body().Contains("six"); })) << Body();
        const wxString page = Body();
        EXPECT_TRUE(page.StartsWith("<p id=\"p5\">five</p>")) << page;
        EXPECT_TRUE(page.EndsWith("<p id=\"p7\" class=\"k\">seven <b>bold</b></p><p id=\"p8\">eight</p>")) << page;
        EXPECT_EQ(Occurrences(page, "eight"), 2) << page;
        EXPECT_EQ(RepeatedIds(), "");
    }
}

namespace {

/// A paragraph, a paragraph inside a div with a class, and two more; the
/// page's rules give them margins, a width and a line height, which the
/// engine writes out as the copied elements' style.
const char* const Sources = "<p id=\"p1\" class=\"k\">first <b>para</b></p><div class=\"substance\"><p id=\"p2\">second"
                            " para</p></div><p id=\"p3\">third para</p><p id=\"p4\">fourth</p>";
const char* const SourceRules = "p { margin: 0.3em 0; line-height: 1.33; } div.substance { width: 80%; font-size: 14px; }";

struct PasteCase
{
    const char* what;
    std::function<void()> copy; // selects what is copied
    const char* stored;         // the stored body after the paste
    std::function<void()> over = nullptr; // selects what is pasted over; the third paragraph whole by default
};

} // namespace

TEST_F(CoveredMarkupKept, APasteOfWhatWasCopiedFromThePageGivesTheCopiedNodesAndNothingElse)
{
    Evaluate("var st = document.createElementNS('http://www.w3.org/1999/xhtml', 'style');"
             " st.textContent = " + Quoted(SourceRules) + "; document.head.appendChild(st); 'ok';");
    SetBody(Sources);
    ASSERT_TRUE(m_tab->SaveContent());
    const wxString source = SaveBookAs("source.epub");
    wxArrayString saved;

    const PasteCase cases[] = {
        // The copy keeps its class; the id stays with the paragraph that had it.
        {"a plain paragraph", [this] { SelectWhole("p1", "p2"); },
         "<p id=\"p1\" class=\"k\">first <b>para</b></p><div class=\"substance\"><p id=\"p2\">second para</p></div>"
         "<p class=\"k\">first <b>para</b></p><p id=\"p4\">fourth</p>"},
        // The paragraph alone, not a copy of the div around it.
        {"a paragraph in a div with a class", [this] { SelectWhole("p2", "p3"); },
         "<p id=\"p1\" class=\"k\">first <b>para</b></p><div class=\"substance\"><p id=\"p2\">second para</p></div>"
         "<p>second para</p><p id=\"p4\">fourth</p>"},
        // Text goes into the paragraph pasted over, which keeps its element and id.
        {"text only", [this] { Select("p2", 0, "p2", 6); },
         "<p id=\"p1\" class=\"k\">first <b>para</b></p><div class=\"substance\"><p id=\"p2\">second para</p></div>"
         "<p id=\"p3\">second</p><p id=\"p4\">fourth</p>"},
        {"text with a bold word", [this] { Select("p1", 0, "p1", -1); },
         "<p id=\"p1\" class=\"k\">first <b>para</b></p><div class=\"substance\"><p id=\"p2\">second para</p></div>"
         "<p id=\"p3\">first <b>para</b></p><p id=\"p4\">fourth</p>"},
        // The engine's removal across the two blocks and the paste are one step.
        {"text over parts of two paragraphs", [this] { Select("p2", 0, "p2", 6); },
         "<p id=\"p1\" class=\"k\">first <b>para</b></p><div class=\"substance\"><p id=\"p2\">second para</p></div>"
         "<p id=\"p3\">third secondrth</p>",
         [this] { Select("p3", 6, "p4", 3); }},
        {"a paragraph over parts of two paragraphs", [this] { SelectWhole("p1", "p2"); },
         "<p id=\"p1\" class=\"k\">first <b>para</b></p><div class=\"substance\"><p id=\"p2\">second para</p></div>"
         "<p id=\"p3\">third</p><p class=\"k\">first <b>para</b></p><p>rth</p>",
         [this] { Select("p3", 6, "p4", 3); }},
    };
    const struct
    {
        const char* what;
        std::function<void()> paste;
    } ways[] = {
        {"ribbon", [this] { Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED); }},
        {"keys", [this] { TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_v, GDK_CONTROL_MASK); }},
    };
    for (const PasteCase& c : cases) {
        for (const auto& way : ways) {
            SCOPED_TRACE(wxString(c.what) + ", " + way.what);
            SetBody(Sources);
            const wxString page = Body();
            c.copy();
            Send(CommandId::Copy, wxEVT_RIBBONBUTTONBAR_CLICKED);
            if (c.over) {
                c.over();
            } else {
                SelectWhole("p3", "p4");
            }
            way.paste();
            ASSERT_TRUE(WaitFor([&] { return Body() != page; })) << Body();
            EXPECT_EQ(RepeatedIds(), "");
            EXPECT_EQ(StoredBody(), c.stored);
            EXPECT_FALSE(m_stored.Contains("vgc-")) << m_stored;
            if (&way == &ways[0]) {
                saved.Add(SaveBookAs(wxString::Format("pasted-%zu.epub", saved.size())));
            }
            ExpectUndoGivesBack(page);
        }
    }
    ExpectNoWorseThan(source, saved);
}

TEST_F(CoveredMarkupKept, AListItemCopiedWholeIsPastedInACopyOfItsListWithoutTheId)
{
    SetBody("<ol id=\"l\" class=\"steps\"><li id=\"i1\">one</li><li id=\"i2\">two</li></ol><p id=\"p\">para</p>"
            "<p id=\"q\">next</p>");
    SelectWhole("i1", "i2");
    Send(CommandId::Copy, wxEVT_RIBBONBUTTONBAR_CLICKED);
    SelectWhole("p", "q");
    Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED);
    ASSERT_TRUE(WaitFor([&] { return !Body().Contains("para"); })) << Body();
    EXPECT_EQ(StoredBody(), "<ol id=\"l\" class=\"steps\"><li id=\"i1\">one</li><li id=\"i2\">two</li></ol>"
                            "<ol class=\"steps\"><li>one</li></ol><p id=\"q\">next</p>");
}

TEST_F(CoveredMarkupKept, MarkupThatOnlyLooksLikeThePagesOwnCopyBringsNothingLiveIn)
{
    SetBody(Sources);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxHTMLDataObject(
        "<meta name=\"quillery-copy\" content=\"1\"/><p onclick=\"document.title='run'\">live"
        " <a href=\"javascript:void(document.title='run')\">link</a><script>document.title='run';</script></p>"));
    wxTheClipboard->Close();
    SelectWhole("p3", "p4");
    Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED);
    ASSERT_TRUE(WaitFor([&] { return !Body().Contains("third"); })) << Body();
    const wxString page = Body();
    EXPECT_TRUE(page.Contains("<p>live <a")) << page;
    EXPECT_TRUE(page.EndsWith("<p id=\"p4\">fourth</p>")) << page;
    for (const char* live : {"onclick", "<script", "href=\"javascript:"}) {
        EXPECT_FALSE(page.Contains(live)) << live << " in " << page;
    }
    EXPECT_NE(Evaluate("document.title"), "run");
}

namespace {

void PutOnClipboard(const wxString& html)
{
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxHTMLDataObject(html));
    wxTheClipboard->Close();
}

/// Markup as the display copy of this run shows it: "quillery-" carries the run's token.
wxString AsShown(const char* text)
{
    wxString shown(text);
    shown.Replace("quillery-", "quillery-" + SessionToken() + "-");
    return shown;
}

} // namespace

TEST_F(CoveredMarkupKept, PastedLookAlikesOfTheShownPagesInertFormsAreStoredAsInertAsTheyCame)
{
    const char* const pasted =
        "<p>x <a href=\"x-quillery-inert:javascript:void(0)\">u</a> <span data-quillery-onclick=\"alert(1)\">h</span></p>";
    for (const wxString& marker : {wxString(), wxString("<meta name=\"quillery-copy\" content=\"1\"/>")}) {
        SCOPED_TRACE(marker);
        SetBody("<p id=\"p3\">third</p><p id=\"p4\">fourth</p>");
        PutOnClipboard(marker + pasted);
        SelectWhole("p3", "p4");
        Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED);
        ASSERT_TRUE(WaitFor([&] { return !Body().Contains("third"); })) << Body();
        const wxString stored = StoredBody();
        EXPECT_TRUE(stored.Contains("u</a>") && stored.Contains("h</span>")) << stored;
        for (const char* live : {"href=\"javascript:", " onclick="}) {
            EXPECT_FALSE(stored.Contains(live)) << live << " in " << stored;
        }
    }
    // Text that spells those forms is the user's: the store keeps it.
    const char* const typed = "<p id=\"t\">type x-quillery-inert:javascript:go() and data-quillery-onclick here</p>";
    SetBody(typed);
    EXPECT_EQ(StoredBody(), typed);
}

TEST_F(CoveredMarkupKept, TheChaptersOwnHandlersAndScriptLinksCopiedAndPastedComeBackWhole)
{
    // Shown inert, stored live again as the chapter had them, the pasted copy too.
    SetBody(AsShown("<p id=\"h\" data-quillery-onclick=\"go()\">hand <a href=\"x-quillery-inert:javascript:go()\">link</a>"
                    "</p><p id=\"p\">para</p><p id=\"q\">next</p>"));
    SelectWhole("h", "p");
    Send(CommandId::Copy, wxEVT_RIBBONBUTTONBAR_CLICKED);
    SelectWhole("p", "q");
    Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED);
    ASSERT_TRUE(WaitFor([&] { return !Body().Contains("para"); })) << Body();
    EXPECT_FALSE(Body().Contains(" onclick=")) << Body();
    EXPECT_EQ(StoredBody(), "<p id=\"h\" onclick=\"go()\">hand <a href=\"javascript:go()\">link</a></p>"
                            "<p onclick=\"go()\">hand <a href=\"javascript:go()\">link</a></p><p id=\"q\">next</p>");
}

TEST_F(CoveredMarkupKept, AFramesPageIsShownInertAndStoredAsTheChapterHadIt)
{
    // A frame's srcdoc is a page of the view's own origin, its scripts live.
    SetBody(AsShown("<p>x<iframe data-quillery-srcdoc=\"&lt;script&gt;parent.document.title='run'&lt;/script&gt;\">"
                    "</iframe></p>"));
    EXPECT_FALSE(Body().Contains(" srcdoc=")) << Body();
    EXPECT_EQ(StoredBody(), "<p>x<iframe srcdoc=\"&lt;script&gt;parent.document.title='run'&lt;/script&gt;\"></iframe></p>");
    EXPECT_NE(Evaluate("document.title"), "run");
}

TEST_F(CoveredMarkupKept, APasteOfMarkupWithNothingToShowLeavesTheSelectionAsItWas)
{
    const char* const body = "<p id=\"p3\">third</p><p id=\"p4\">fourth</p>";
    SetBody(body);
    Evaluate("window.testPastes = 0; document.addEventListener('paste', function () { window.testPastes += 1; });"
             " 'ok';");
    // The engine hands the page another program's markup without its head and styles.
    PutOnClipboard("<meta name=\"quillery-copy\" content=\"" + SessionToken() + "\"/><style>p{}</style>");
    SelectWhole("p3", "p4");
    Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED);
    ASSERT_TRUE(WaitFor([&] { return Evaluate("String(window.testPastes)") == "1"; }));
    EXPECT_EQ(Body(), body);
    EXPECT_EQ(StoredBody(), body);
}

namespace {

struct PartCopyCase
{
    const char* what;
    const char* body;
    const char* from;
    int start;
    const char* to;
    int end;
    const char* stored; // after the paste over the space of "para graph"
};

const char* const Cells = "<table><tr><td id=\"c1\">one a</td><td id=\"c2\">two b</td></tr><tr><td id=\"c3\">three c</td>"
                          "</tr></table><p id=\"p\">para graph</p><p id=\"q\">next</p>";
const char* const Items = "<ul id=\"l\"><li id=\"i1\">one two</li><li id=\"i2\">three four</li></ul>"
                          "<p id=\"p\">para graph</p><p id=\"q\">next</p>";

const PartCopyCase PartCopyCases[] = {
    {"two cells of a row", Cells, "c1", 4, "c2", 3,
     "<table><tr><td id=\"c1\">one a</td><td id=\"c2\">two b</td></tr><tr><td id=\"c3\">three c</td></tr></table>"
     "<p id=\"p\">para</p><table><tr><td>a</td><td>two</td></tr></table><p>graph</p><p id=\"q\">next</p>"},
    {"cells of two rows", Cells, "c1", 4, "c3", 3,
     "<table><tr><td id=\"c1\">one a</td><td id=\"c2\">two b</td></tr><tr><td id=\"c3\">three c</td></tr></table>"
     "<p id=\"p\">para</p><table><tr><td>a</td><td>two b</td></tr><tr><td>thr</td></tr></table><p>graph</p>"
     "<p id=\"q\">next</p>"},
    {"parts of two items", Items, "i1", 4, "i2", 5,
     "<ul id=\"l\"><li id=\"i1\">one two</li><li id=\"i2\">three four</li></ul><p id=\"p\">para</p>"
     "<ul><li>two</li><li>three</li></ul><p>graph</p><p id=\"q\">next</p>"},
};

} // namespace

TEST_F(CoveredMarkupKept, PartOfATableOrListCopiedIsPastedInACopyOfItWhereThePasteWent)
{
    for (const PartCopyCase& c : PartCopyCases) {
        SCOPED_TRACE(c.what);
        SetBody(c.body);
        const wxString page = Body();
        Select(c.from, c.start, c.to, c.end);
        Send(CommandId::Copy, wxEVT_RIBBONBUTTONBAR_CLICKED);
        Select("p", 4, "p", 5);
        Send(CommandId::Paste, wxEVT_RIBBONBUTTONBAR_CLICKED);
        ASSERT_TRUE(WaitFor([&] { return !Body().Contains("para graph"); })) << Body();
        EXPECT_EQ(RepeatedIds(), "");
        EXPECT_EQ(StoredBody(), c.stored);
        ExpectUndoGivesBack(page);
    }
}

namespace {

/// A line above a paragraph with a bold word, a paragraph to drop into and a last one.
const char* const DragPage = "<p id=\"a\">Here is a line above the word.</p><p id=\"b\">First <b>boldword</b> plain"
                             " text</p><p id=\"c\">Drop here please</p><p id=\"d\">last</p>";

enum class FirstMove { Outside, Inside };

// What is selected and dragged: the second paragraph's bold word, that
// paragraph as a triple click selects it, or from the bold word to the
// third paragraph's first word.
enum class Dragged { Word, Paragraph, AcrossBlocks };

struct DropCase
{
    const char* what;
    Dragged dragged;
    FirstMove firstMove;   // where the pointer goes first after the press
    const char* dropAt;    // the element whose text the drop lands in
    int dropChild;         // that text's place among the element's children
    int dropOffset;        // the drop's place in it
    const char* page;      // the body after the drop
};

const DropCase DropCases[] = {
    // The engine widened the selection to the line above and took that
    // text with it, and left the dropped word without its space.
    {"a word, first moved to the line above", Dragged::Word, FirstMove::Outside, "#c", 0, 5,
     "<p id=\"a\">Here is a line above the word.</p><p id=\"b\">First plain text</p>"
     "<p id=\"c\">Drop <b>boldword</b> here please</p><p id=\"d\">last</p>"},
    {"a word, first moved within it", Dragged::Word, FirstMove::Inside, "#c", 0, 5,
     "<p id=\"a\">Here is a line above the word.</p><p id=\"b\">First plain text</p>"
     "<p id=\"c\">Drop <b>boldword</b> here please</p><p id=\"d\">last</p>"},
    {"a word, along its own line", Dragged::Word, FirstMove::Inside, "#b", 2, 6,
     "<p id=\"a\">Here is a line above the word.</p><p id=\"b\">First plain <b>boldword</b> text</p>"
     "<p id=\"c\">Drop here please</p><p id=\"d\">last</p>"},
    // The paragraph after it keeps its element and id.
    {"a whole paragraph, first moved to the line above", Dragged::Paragraph, FirstMove::Outside, "#d", 0, 0,
     "<p id=\"a\">Here is a line above the word.</p><p id=\"c\">Drop here please</p>"
     "<p id=\"b\">First <b>boldword</b> plain text</p><p id=\"d\">last</p>"},
    // The engine's removal across the blocks and the drop are one step.
    // The two blocks join as a cut across them joins them, with one space
    // between the words; what moved keeps its blocks.
    {"from a word into the next paragraph", Dragged::AcrossBlocks, FirstMove::Outside, "#d", 0, 0,
     "<p id=\"a\">Here is a line above the word.</p><p id=\"b\">First here please</p><p><b>boldword</b> plain text</p>"
     "<p id=\"c\">Drop</p><p id=\"d\">last</p>"},
};

} // namespace

TEST_F(CoveredMarkupKept, ADropMovesExactlyTheSelectionAndOneUndoGivesThePageBack)
{
    TestSupport::RealPointer pointer(m_tab->GetWebView());
    if (!pointer.Available()) {
        GTEST_SKIP() << "the X server has no test extension";
    }
    SetBody(DragPage);
    ASSERT_TRUE(m_tab->SaveContent());
    const wxString source = SaveBookAs("source.epub");
    wxArrayString saved;
    for (const DropCase& c : DropCases) {
        SCOPED_TRACE(c.what);
        SetBody(DragPage);
        const wxString page = Body();
        switch (c.dragged) {
        case Dragged::Word: SelectText("#b b"); break;
        case Dragged::Paragraph: SelectWhole("b", "c"); break;
        case Dragged::AcrossBlocks: Select("b", 6, "c", 4); break;
        }
        WatchPointer();
        const wxPoint press = PlaceOf("#b b", 0, 8);
        const wxPoint first = c.firstMove == FirstMove::Outside ? PlaceOf("#a", 10, 12) : press + wxPoint(4, 0);
        const wxPoint drop = PlaceOf(c.dropAt, c.dropOffset, c.dropOffset, c.dropChild);

        pointer.MoveTo(press.x, press.y);
        ASSERT_TRUE(WaitFor([&] { return Seen("mousemove", press); }));
        pointer.Press();
        ASSERT_TRUE(WaitFor([&] { return Seen("mousedown", press); }));
        const int drags = pointer.DragsBegun();
        pointer.MoveTo(first.x, first.y);
        ASSERT_TRUE(WaitFor([&] { return Seen("mousemove", first); }));
        // The page starts the drag, and the toolkit takes the pointer for it.
        ASSERT_TRUE(WaitFor([&] { return pointer.DragsBegun() > drags; }));
        // The rest of the way in steps, as a hand moves. The toolkit folds
        // motions that come while the page is busy into one, and tells the
        // page of a place only once the pointer moves on: the pointer goes
        // on nudging at the drop's place until the page has been told.
        for (int step = 1; step <= 4; ++step) {
            const wxPoint at = first + wxPoint((drop.x - first.x) * step / 4, (drop.y - first.y) * step / 4);
            pointer.MoveTo(at.x, at.y);
        }
        bool over = false;
        for (int nudge = 0; nudge < 100 && !over; ++nudge) {
            over = WaitFor([&] { return Seen("dragover", drop, 0); }, 200);
            if (!over) {
                pointer.MoveTo(drop.x, drop.y + 1);
                pointer.MoveTo(drop.x, drop.y);
            }
        }
        ASSERT_TRUE(over);
        ASSERT_TRUE(WaitFor([&] { return pointer.DropTaken(); })) << Evaluate("String(window.testSeen)");
        const int drops = pointer.DragsEnded();
        pointer.Release();
        ASSERT_TRUE(WaitFor([&] { return pointer.DragsEnded() > drops; }));
        ASSERT_TRUE(WaitFor([&] { return Body() != page; })) << Body() << "\n" << Evaluate("String(window.testSeen)");
        EXPECT_EQ(Body(), c.page);
        EXPECT_EQ(RepeatedIds(), "");
        EXPECT_FALSE(StoredBody().Contains("&nbsp;")) << m_stored;
        saved.Add(SaveBookAs(wxString::Format("dropped-%zu.epub", saved.size())));
        ExpectUndoGivesBack(page);
    }
    ExpectNoWorseThan(source, saved);
}

TEST_F(CoveredMarkupKept, ALinkOverADoubleClickedWordKeepsThePlainSpacesBesideIt)
{
    TestSupport::RealPointer pointer(m_tab->GetWebView());
    if (!pointer.Available()) {
        GTEST_SKIP() << "the X server has no test extension";
    }
    const char* const page = "<p id=\"s\">Run it with superuser privileges only.</p><p id=\"t\">next</p>";
    SetBody(page);
    ASSERT_TRUE(m_tab->SaveContent());
    const wxString source = SaveBookAs("source.epub");
    WatchPointer();
    const wxPoint word = PlaceOf("#s", 12, 21);
    pointer.MoveTo(word.x, word.y);
    ASSERT_TRUE(WaitFor([&] { return Seen("mousemove", word); }));
    for (int click = 0; click < 2; ++click) {
        pointer.Press();
        pointer.Release();
    }
    ASSERT_TRUE(WaitFor([&] { return Evaluate("window.getSelection().toString()") == "superuser"; }))
        << Evaluate("window.getSelection().toString()");

    m_dialogs.QueueInLoop([](wxDialog& dialog) {
        for (wxWindow* child : dialog.GetChildren()) {
            // The other box is the filter (identifier 1).
            if (auto* text = wxDynamicCast(child, wxTextCtrl); text && text->GetId() != 1) {
                text->SetValue("#t");
            }
        }
        TestSupport::Click(dialog, wxID_OK);
    });
    Send(CommandId::InsertHyperlink, wxEVT_RIBBONBUTTONBAR_CLICKED);
    const wxString linked = "<p id=\"s\">Run it with <a href=\"#t\">superuser</a> privileges only.</p>"
                            "<p id=\"t\">next</p>";
    ASSERT_TRUE(WaitFor([&] { return Body().Contains("<a "); })) << Body();
    EXPECT_EQ(Body(), linked);
    EXPECT_EQ(StoredBody(), linked);
    wxArrayString saved;
    saved.Add(SaveBookAs("linked.epub"));
    ExpectUndoGivesBack(page);
    ExpectNoWorseThan(source, saved);
}

TEST_F(CoveredMarkupKept, BoldOrItalicOverAllKeepsTheStrongAndEmElements)
{
    const char* const page = "<p id=\"s\">Some <strong>strong word</strong> and <em>stress</em> here</p>"
                             "<p id=\"t\" class=\"k\">More <b>bold</b> text</p>";
    const struct
    {
        const char* what;
        int command;
        guint key; // the page's own key for it, with Ctrl
        const char* stored;
    } cases[] = {
        {"bold", CommandId::Bold, GDK_KEY_b,
         "<p id=\"s\"><b>Some <strong>strong word</strong> and <em>stress</em> here</b></p>"
         "<p id=\"t\" class=\"k\"><b>More bold text</b></p>"},
        {"italic", CommandId::Italic, GDK_KEY_i,
         "<p id=\"s\"><i>Some <strong>strong word</strong> and <em>stress</em> here</i></p>"
         "<p id=\"t\" class=\"k\"><i>More <b>bold</b> text</i></p>"},
    };
    for (const auto& c : cases) {
        for (bool ribbon : {true, false}) {
            SCOPED_TRACE(wxString(c.what) + (ribbon ? ", ribbon" : ", keys"));
            SetBody(page);
            TestSupport::PressKey(m_tab->GetWebView(), GDK_KEY_a, GDK_CONTROL_MASK);
            ASSERT_TRUE(WaitFor([&] { return Evaluate("window.getSelection().toString()").EndsWith("text"); }));
            ASSERT_TRUE(m_tab->GetWebView()->RefreshSelectionState());
            if (ribbon) {
                Send(c.command, wxEVT_RIBBONTOOLBAR_CLICKED);
            } else {
                TestSupport::PressKey(m_tab->GetWebView(), c.key, GDK_CONTROL_MASK);
            }
            ASSERT_TRUE(WaitFor([&] { return Body() != page; })) << Body();
            EXPECT_EQ(StoredBody(), c.stored);
            ExpectUndoGivesBack(page);
        }
    }
}
