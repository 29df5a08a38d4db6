#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>
#include <wx/filename.h>
#include <wx/regex.h>
#include <vector>

#include "ResourceObjects/HTMLResource.h"
#include "Tabs/FlowTab.h"
#include "Tabs/TabsFixture.h"
#include "ViewEditors/PvoWebView.h"
#include "support/EngineWait.h"
#include "support/KeyPress.h"
#include "support/TestSupport.h"

namespace {

using TestSupport::WaitFor;

/// A listener on the loopback that records the first line of every request
/// it hears, so a test sees whether a page reached out, and answers each with
/// "not found" so that no page waits for it.
class LoopbackListener
{
public:
    // The address is zero-initialised, so its port is 0 and the system picks a free port, which
    // getsockname reads back. If any step fails, the constructor returns early and m_port stays 0,
    // which the tests check through Port().
    LoopbackListener()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The same length serves bind as input and getsockname as input and output.
        socklen_t length = sizeof address;
        if (m_socket < 0 || bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_socket, 16) != 0 ||
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        // Non-blocking, so accept in Heard returns at once when no connection waits.
        fcntl(m_socket, F_SETFL, O_NONBLOCK);
        m_port = ntohs(address.sin_port);
    }
    // Closes the clients still open (a closed one is marked -1) and then the listening socket.
    ~LoopbackListener()
    {
        for (int client : m_clients) {
            if (client >= 0) {
                close(client);
            }
        }
        if (m_socket >= 0) {
            close(m_socket);
        }
    }
    // Copying is deleted because two copies would close the same descriptors twice.
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int Port() const { return m_port; }
    wxString Url(const wxString& path) const { return wxString::Format("http://127.0.0.1:%d/", m_port) + path; }

    /// Takes the connections and request lines that arrived so far.
    const std::vector<std::string>& Heard()
    {
        // This accepts every pending connection. On the non-blocking socket, accept returns -1
        // when none is left, which ends the loop. Each new client gets an empty string at the same
        // index, so m_lines[i] always belongs to m_clients[i].
        for (int client = accept(m_socket, nullptr, nullptr); client >= 0;
             client = accept(m_socket, nullptr, nullptr)) {
            fcntl(client, F_SETFL, O_NONBLOCK);
            m_clients.push_back(client);
            m_lines.emplace_back();
        }
        // Each call does at most one read per client, and partial requests build up across calls,
        // so callers poll Heard repeatedly through WaitFor.
        for (size_t i = 0; i < m_clients.size(); ++i) {
            char buffer[512];
            // A closed client keeps its slot and its text, so requests heard earlier are still
            // found later.
            if (m_clients[i] < 0) {
                continue;
            }
            // With nothing to read, read returns -1 on the non-blocking client; only a positive
            // count adds text.
            const ssize_t got = read(m_clients[i], buffer, sizeof buffer);
            if (got > 0) {
                m_lines[i].append(buffer, static_cast<size_t>(got));
            }
            // A blank line ends the request headers. The request is answered with an empty 404 and
            // closed, so the page's load of that URL ends in an error instead of waiting.
            if (m_lines[i].find("\r\n\r\n") != std::string::npos) {
                static const char NotFound[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
                // The minus one leaves out the string's terminating NUL.
                if (write(m_clients[i], NotFound, sizeof NotFound - 1) < 0) {
                    ADD_FAILURE() << "the listener could not answer";
                }
                close(m_clients[i]);
                m_clients[i] = -1;
            }
        }
        return m_lines;
    }

    // The trailing space in the match makes "ran3" match "GET /ran3 HTTP/1.1" but not "GET /ran30
    // ...".
    bool HeardPath(const std::string& path)
    {
        for (const std::string& line : Heard()) {
            if (line.find("GET /" + path + " ") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

private:
    // -1 until socket() succeeds; both the destructor and Heard rely on that value.
    int m_socket = -1;
    // 0 marks a listener whose setup failed.
    int m_port = 0;
    std::vector<int> m_clients;
    std::vector<std::string> m_lines;
};

// The head declares the xlink and svg namespaces so that prefixed SVG shapes parse. Its first line
// is the XML declaration alone, which the transform test drops with AfterFirst('\n').
const char* const XhtmlHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                              "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                              " xmlns:svg=\"http://www.w3.org/2000/svg\"><head><title>Quiet</title></head>\n<body>";
// Both tails end the body with the paragraph "edit", which the tests select and make bold.
const char* const XhtmlTail = "<p id=\"edit\">Words to edit</p></body></html>\n";
const char* const HtmlHead = "<html><head><title>Quiet</title></head>\n<body>";
const char* const HtmlTail = "<p id=\"edit\">Words to edit</p></body></html>\n";

// A label for the trace, whether the chapter is XHTML (choosing the head and tail and the expected
// extension), and the markup.
struct Shape
{
    const char* what;
    bool xhtml;
    const char* markup; // "RUN" stands for the script that would set the markers
};

// Each shape slipped past the copy's script neutralising once.
const Shape Shapes[] = {
    {"a '>' in a quoted value (XHTML)", true, "<p><img alt=\"a>b\" src=\"missing.png\" onerror=\"RUN\"/></p>"},
    {"a '>' in a quoted value (HTML)", false, "<p><img alt=\"a>b\" src=\"missing.png\" onerror=\"RUN\"></p>"},
    {"a '/' before the attributes (HTML)", false, "<p><img/src=\"missing.png\"/onerror=\"RUN\"></p>"},
    {"no blank after a quoted value (HTML)", false, "<p><img src=\"missing.png\"onerror=\"RUN\"></p>"},
    {"a prefixed SVG script (XHTML)", true,
     "<svg:svg width=\"10\" height=\"10\"><svg:script type=\"text/javascript\">RUN</svg:script></svg:svg>"},
    {"a script inside inline SVG (XHTML)", true,
     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><script type=\"text/javascript\">RUN</script></svg>"},
    {"a script inside inline SVG (HTML)", false, "<svg width=\"10\" height=\"10\"><script>RUN</script></svg>"},
    {"an SVG handler after a '>' in a quoted value (XHTML)", true,
     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
     "<image class=\"a>b\" width=\"10\" height=\"10\" xlink:href=\"missing.png\" onerror=\"RUN\"/></svg>"},
    {"capital letters (HTML)", false, "<p><IMG SRC=\"missing.png\" ONERROR=\"RUN\"></p>"},
    {"a capital script name (HTML)", false, "<SCRIPT>RUN</SCRIPT>"},
    {"tabs, line and form feeds between attributes (HTML)", false,
     "<p><img\tsrc=\"missing.png\"\nonerror\f=\"RUN\"></p>"},
    {"blanks around '=' (XHTML)", true, "<p><img src=\"missing.png\" onerror\n = \"RUN\"/></p>"},
    {"a handler on inline SVG itself (HTML)", false, "<svg onload=\"RUN\" width=\"10\" height=\"10\"></svg>"},
    {"a script written as '<script/>' with its text after (HTML)", false, "<script/>RUN</script>"},
};

// The script each shape carries: it would add an element, change the title
// and call the listener.
wxString MarkerScript(const LoopbackListener& listener, size_t index)
{
    // The script has three effects, each checked separately: the title becomes 'ran', an ins
    // element with id ranN is added, and path ranN is requested from the listener. The index keeps
    // each shape's request distinct, so one shape's request is never credited to another. The same
    // text is what the stored chapter must contain again.
    return wxString::Format("document.title='ran';document.documentElement.appendChild("
                            "document.createElementNS('http://www.w3.org/1999/xhtml','ins')).id='ran%zu';"
                            "new Image().src='%s';",
                            index, listener.Url(wxString::Format("ran%zu", index)));
}

// Adds and opens chapters for the script tests, with a listener that lives as long as the fixture.
class ChapterScriptsTest : public TabsFixture
{
protected:
    // A blank chapter is added to the book and its text replaced by the test's markup.
    HTMLResource* AddChapter(const wxString& text)
    {
        HTMLResource* chapter = m_book->AddNewBlankHtmlFile();
        chapter->SetText(text);
        return chapter;
    }

    // Returns the current tab only once its page has loaded, or nullptr after recording a failure.
    FlowTab* OpenAndWait(HTMLResource* chapter)
    {
        m_tabs->OpenResource(chapter, false);
        auto* tab = dynamic_cast<FlowTab*>(m_tabs->GetCurrentTab());
        // The listener is polled during the wait, so requests made while loading are accepted and
        // answered and cannot hold the load up.
        if (!tab || !WaitFor([this, tab] {
                m_listener.Heard();
                return tab->IsPageLoaded();
            })) {
            ADD_FAILURE() << "the chapter never loaded";
            return nullptr;
        }
        return tab;
    }

    // The page asks the listener itself after everything the chapter would
    // do at load time: once that request arrives, anything earlier has too.
    void WaitForControlRequest(FlowTab* tab, const wxString& name)
    {
        // The request is made after the chapter's own load-time work; the trailing 'sent' gives
        // the evaluation a plain string result.
        Evaluate(tab, "new Image().src='" + m_listener.Url(name) + "'; 'sent';");
        // If even this request never arrives, the marker checks that follow would prove nothing,
        // so that is reported on its own.
        EXPECT_TRUE(WaitFor([&] { return m_listener.HeardPath(name.ToStdString()); }))
            << "the page could not reach the listener at all";
    }

    // Constructed with the fixture, so its port is known before any chapter opens.
    LoopbackListener m_listener;
};

} // namespace

TEST_F(ChapterScriptsTest, NoShapeOfScriptRunsInTheTabAndStoringGivesEveryScriptBack)
{
    // With no listener, a marker request that never arrives would mean nothing.
    ASSERT_GT(m_listener.Port(), 0);
    for (size_t i = 0; i < sizeof Shapes / sizeof *Shapes; ++i) {
        const Shape& shape = Shapes[i];
        SCOPED_TRACE(shape.what);
        wxString markup = shape.markup;
        const wxString script = MarkerScript(m_listener, i);
        // Every "RUN" in the markup is replaced with the same marker script.
        markup.Replace("RUN", script);
        HTMLResource* chapter = AddChapter(wxString(shape.xhtml ? XhtmlHead : HtmlHead) + markup +
                                           (shape.xhtml ? XhtmlTail : HtmlTail));
        FlowTab* tab = OpenAndWait(chapter);
        // A chapter that fails to load still closes its tabs, and the loop moves on to the next
        // shape.
        if (!tab) {
            m_tabs->CloseAllTabs();
            continue;
        }
        // The display path ends in ".xhtml" exactly when the shape is XHTML, so each shape runs as
        // the kind of document it claims.
        EXPECT_EQ(tab->GetDisplayPath().EndsWith(".xhtml"), shape.xhtml);
        // A control name per shape, so the request awaited is this shape's own.
        WaitForControlRequest(tab, wxString::Format("control%zu", i));

        // None of the script's three effects may appear: title, inserted element, request.
        EXPECT_EQ(Evaluate(tab, "document.title"), "Quiet");
        EXPECT_EQ(Evaluate(tab, "String(document.getElementsByTagName('ins').length)"), "0");
        EXPECT_FALSE(m_listener.HeardPath(wxString::Format("ran%zu", i).ToStdString()));

        // An edit, then the store: the script comes back as the chapter had it.
        Evaluate(tab, "var r = document.createRange(); r.selectNodeContents(document.getElementById('edit'));"
                      " var s = window.getSelection(); s.removeAllRanges(); s.addRange(r); 'ok';");
        // Bolding the selected "edit" paragraph gives the store a change the page made.
        tab->ExecBold();
        ASSERT_TRUE(tab->SaveContent());
        const wxString stored = chapter->GetText();
        // The marker script must come back exactly as it was put into the chapter.
        EXPECT_TRUE(stored.Contains(script)) << stored;
        // The engine may write bold as either b or strong; both are accepted.
        EXPECT_TRUE(stored.Contains("<b>Words to edit</b>") || stored.Contains("<strong>Words to edit</strong>"))
            << stored;
        // The stored text must hold no "quillery" at all.
        EXPECT_FALSE(stored.Contains("quillery")) << stored;
        // Tabs are closed before the next shape opens its own chapter.
        m_tabs->CloseAllTabs();
    }
}

TEST_F(ChapterScriptsTest, ScriptUrlsReachTheViewWithAnotherSchemeAndComeBackWhole)
{
    // One javascript: URL used in three places: a plain href, an href with a leading blank, and an
    // SVG xlink:href.
    const wxString url = "javascript:document.title='ran';void(0)";
    for (bool xhtml : {true, false}) {
        SCOPED_TRACE(xhtml ? "XHTML" : "HTML");
        const wxString links = "<p><a id=\"plain\" href=\"" + url + "\">plain</a>"
                               "<a id=\"blank\" href=\" " + url + "\">blank</a></p>"
                               "<svg xmlns=\"http://www.w3.org/2000/svg\""
                               " xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" height=\"10\">"
                               "<a id=\"svg\" xlink:href=\"" + url + "\"><rect width=\"5\" height=\"5\"/></a></svg>";
        HTMLResource* chapter = AddChapter(wxString(xhtml ? XhtmlHead : HtmlHead) + links +
                                           (xhtml ? XhtmlTail : HtmlTail));
        FlowTab* tab = OpenAndWait(chapter);
        ASSERT_NE(tab, nullptr);

        // What a click would follow: the scheme the engine resolves each link to.
        for (const char* id : {"plain", "blank", "svg"}) {
            SCOPED_TRACE(id);
            // The URL is resolved against the page's base the way a click would, so the check sees
            // the scheme the engine would follow, not the attribute text. A URL parser drops
            // leading spaces, so the blank variant is checked as well.
            const wxString protocol = Evaluate(
                tab, wxString::Format("(function () { var a = document.getElementById('%s');"
                                      " var h = a.getAttribute('href') || a.getAttributeNS('http://www.w3.org/1999/xlink', 'href');"
                                      " return new URL(h, document.baseURI).protocol; })()",
                                      id));
            // An empty protocol would mean the evaluation failed, which the next check catches.
            EXPECT_NE(protocol, "javascript:");
            EXPECT_FALSE(protocol.empty());
        }
        // A click in the read-only preview follows the link.
        ASSERT_TRUE(tab->SetViewState(FlowTab::PreviewState));
        ASSERT_TRUE(WaitFor([tab] { return tab->IsPreviewLoaded(); }));
        // After the click, the control request proves the page had time to act; the title then
        // shows the link's script did not run.
        Evaluate(tab, "document.getElementById('plain').click(); 'clicked';");
        WaitForControlRequest(tab, xhtml ? "after-click-xhtml" : "after-click-html");
        EXPECT_EQ(Evaluate(tab, "document.title"), "Quiet");
        // The tab goes back to editing and reloads before the store, which reads from the edit
        // page.
        ASSERT_TRUE(tab->SetViewState(FlowTab::EditState));
        ASSERT_TRUE(WaitFor([tab] { return tab->IsPageLoaded(); }));

        ASSERT_TRUE(tab->SaveContent());
        const wxString stored = chapter->GetText();
        // The plain href is stored with its URL whole.
        EXPECT_TRUE(stored.Contains("href=\"" + url + "\"")) << stored;
        // The cleaner trims the blank; the URL itself is kept.
        EXPECT_TRUE(wxRegEx("id=\"blank\" href=\" ?javascript:document").Matches(stored)) << stored;
        // The SVG link keeps its xlink:href URL whole as well.
        EXPECT_TRUE(stored.Contains("xlink:href=\"" + url + "\"")) << stored;
        EXPECT_FALSE(stored.Contains("quillery")) << stored;
        m_tabs->CloseAllTabs();
    }
}

TEST_F(ChapterScriptsTest, AChapterNamingATransformIsShownAndStoredAsItself)
{
    // The chapter is the XML declaration, a processing instruction naming transform.xsl, and the
    // XhtmlHead markup after its own declaration line.
    const wxString chapterText = wxString("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                          "<?xml-stylesheet type=\"text/xsl\" href=\"transform.xsl\"?>\n") +
                                 wxString(XhtmlHead).AfterFirst('\n') + XhtmlTail;
    HTMLResource* chapter = AddChapter(chapterText);
    // The transform would put a page with a script of its own in the chapter's place.
    wxFileName transform(chapter->GetFullPath());
    // SetFullName keeps the chapter's folder, so the relative href in the processing instruction
    // names this file.
    transform.SetFullName("transform.xsl");
    // Had the transform applied, the page would show "Transformed" and its script would set the
    // title to 'ran'.
    TestSupport::WriteBytes(transform.GetFullPath(),
                            "<?xml version=\"1.0\"?><xsl:stylesheet version=\"1.0\""
                            " xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" xmlns=\"http://www.w3.org/1999/xhtml\">"
                            "<xsl:template match=\"/\"><html><head><title>Quiet</title></head><body>"
                            "<script>document.title='ran';</script><p id=\"edit\">Transformed</p></body></html>"
                            "</xsl:template></xsl:stylesheet>");
    FlowTab* tab = OpenAndWait(chapter);
    ASSERT_NE(tab, nullptr);
    WaitForControlRequest(tab, "control-transform");

    // The title "Quiet" alone does not tell the two pages apart; the "edit" paragraph's text shows
    // the untransformed chapter.
    EXPECT_EQ(Evaluate(tab, "document.title"), "Quiet");
    EXPECT_EQ(Evaluate(tab, "document.getElementById('edit') ? document.getElementById('edit').textContent : ''"),
              "Words to edit");
    ASSERT_TRUE(tab->SaveContent());
    // The stored chapter still holds its own text, not the transform's.
    EXPECT_TRUE(chapter->GetText().Contains("Words to edit")) << chapter->GetText();
    EXPECT_FALSE(chapter->GetText().Contains("quillery")) << chapter->GetText();
}

namespace {

/// A chapter of the test's body in a tab, the selection put by the page's
/// own range calls, and the text the tab stores.
class ChapterStructuresTest : public TabsFixture
{
protected:
    // The body is wrapped in an XHTML document titled Structures. The tab is returned only once
    // its page has loaded, or nullptr after recording a failure.
    FlowTab* Open(const wxString& body)
    {
        HTMLResource* chapter = m_book->AddNewBlankHtmlFile();
        chapter->SetText("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Structures</title></head>\n"
                         "<body>" + body + "</body></html>\n");
        m_tabs->OpenResource(chapter, false);
        auto* tab = dynamic_cast<FlowTab*>(m_tabs->GetCurrentTab());
        // No listener is involved here, so the wait only checks the load flag.
        if (!tab || !WaitFor([tab] { return tab->IsPageLoaded(); })) {
            ADD_FAILURE() << "the chapter never loaded";
            return nullptr;
        }
        return tab;
    }

    /// From the start of one element to the end of another.
    void SelectBlocks(FlowTab* tab, const wxString& from, const wxString& to)
    {
        // The range runs from offset 0 of one element to after the last child of the other. The
        // trailing 'ok' lets the check confirm that the script ran without error.
        EXPECT_EQ(Evaluate(tab, "var r = document.createRange(); r.setStart(document.getElementById('" + from +
                                    "'), 0); var e = document.getElementById('" + to +
                                    "'); r.setEnd(e, e.childNodes.length); var s = window.getSelection();"
                                    " s.removeAllRanges(); s.addRange(r); 'ok';"),
                  "ok");
    }

    /// Between two places of the element's first text (a caret when they
    /// are the same; -1 is the text's end).
    void SelectText(FlowTab* tab, const wxString& id, int start, int end)
    {
        // A tree walker finds the element's first text node, and at() turns any negative offset
        // into the text's length. For example, 6 and 6 in "Some words here" put a caret after
        // "Some w".
        EXPECT_EQ(Evaluate(tab, wxString::Format(
                                    "var t = document.createTreeWalker(document.getElementById('%s'),"
                                    " NodeFilter.SHOW_TEXT).nextNode(); var r = document.createRange();"
                                    " var at = function (o) { return o < 0 ? t.data.length : o; };"
                                    " r.setStart(t, at(%d)); r.setEnd(t, at(%d)); var s = window.getSelection();"
                                    " s.removeAllRanges(); s.addRange(r); 'ok';",
                                    id, start, end)),
                  "ok");
    }

    /// The stored chapter's body, the cleaner's line breaks between tags left out.
    static wxString StoredBody(FlowTab* tab)
    {
        // A failed store returns a text that no expected body equals, so the comparison fails and
        // shows it.
        if (!tab->SaveContent()) {
            return "(not stored)";
        }
        wxString stored = dynamic_cast<HTMLResource*>(tab->GetResource())->GetText();
        // Everything up to and including <body>, and everything from </body> on, is removed.
        wxRegEx("^.*<body>", wxRE_ADVANCED).Replace(&stored, "");
        wxRegEx("</body>.*$", wxRE_ADVANCED).Replace(&stored, "");
        // Only breaks that contain a newline are removed, so ">\n  <" becomes "><" while a space
        // alone between tags stays.
        wxRegEx(">[ \t]*\n[ \t\n]*<", wxRE_ADVANCED).Replace(&stored, "><");
        return stored.Trim().Trim(false);
    }
};

// Chooses the command each case applies after selecting.
enum class Press { Heading2, Bullets, Numbers, Link, Enter };

struct StructureCase
{
    const char* what;
    const char* body;
    const char* from; // the selection: from the start of this element ("*": the whole page, as Ctrl+A)
    const char* to;   // to the end of this one; null: inside from's first text, start to end
    // start and end are used only when to is null; -1 stands for the end of the text.
    int start;
    int end;
    Press press;
    const char* stored; // the stored body
};

// Substituted for "%TABLE%" in both a case's body and its expected result.
const char* const Table = "<table><tr><td id=\"c1\">x</td><td><p id=\"c2\">y</p></td></tr></table>";

// Traced Enter cases: the id stays on one of the two paragraphs while the class goes to both. At
// the start, the new empty paragraph comes first without the id; in the middle, the first half
// keeps the id; at the end, the new paragraph after it has no id.
const StructureCase StructureCases[] = {
    {"a paragraph in an item made a heading", "<ul><li id=\"i\"><p id=\"p\" class=\"k\">one <b>b</b></p><p id=\"q\">two</p></li></ul>",
     "p", "p", 0, 0, Press::Heading2,
     "<ul><li id=\"i\"><h2 id=\"p\" class=\"k\">one <b>b</b></h2><p id=\"q\">two</p></li></ul>"},
    {"a paragraph in a cell made a heading", "<table><tr><td id=\"c\"><p id=\"p\" class=\"k\">cell</p></td><td>other</td></tr></table>",
     "p", "p", 0, 0, Press::Heading2,
     "<table><tr><td id=\"c\"><h2 id=\"p\" class=\"k\">cell</h2></td><td>other</td></tr></table>"},
    {"a paragraph in a definition made a heading", "<dl><dt>term</dt><dd id=\"d\"><p id=\"p\">meaning</p></dd></dl>",
     "p", "p", 0, 0, Press::Heading2,
     "<dl><dt>term</dt><dd id=\"d\"><h2 id=\"p\">meaning</h2></dd></dl>"},
    {"loose text in a quote made a heading", "<blockquote id=\"q\"><b>loose</b> text<p id=\"p\">kept</p></blockquote>",
     "q", nullptr, 1, 3, Press::Heading2,
     "<blockquote id=\"q\"><h2><b>loose</b> text</h2><p id=\"p\">kept</p></blockquote>"},
    {"a cell's own text made a heading", "<table><tr><td id=\"c\">cell <i>text</i></td></tr></table>",
     "c", nullptr, 0, 2, Press::Heading2, "<table><tr><td id=\"c\"><h2>cell <i>text</i></h2></td></tr></table>"},
    {"a whole item holding a nested list made a heading",
     "<ul><li id=\"o\">one<ul><li id=\"n\">two</li></ul></li></ul>", "o", "o", 0, 0, Press::Heading2,
     "<ul><li id=\"o\"><h2>one</h2><ul><li id=\"n\"><h2>two</h2></li></ul></li></ul>"},
    {"a bare caret made a heading", "<p id=\"p\" class=\"k\">Some words here</p><p id=\"q\">next</p>",
     "p", nullptr, 6, 6, Press::Heading2, "<h2 id=\"p\" class=\"k\">Some words here</h2><p id=\"q\">next</p>"},
    {"two paragraphs in a cell made a list",
     "<table><tr><td id=\"c\"><p id=\"a\" class=\"k\">one</p><p id=\"b\">two</p></td></tr></table>", "a", "b", 0, 0,
     Press::Bullets, "<table><tr><td id=\"c\"><ul><li id=\"a\" class=\"k\">one</li><li id=\"b\">two</li></ul></td></tr></table>"},
    {"the text of two cells made lists",
     "<table><tr><td id=\"c\">one</td><td><p id=\"p\" class=\"k\">two</p></td></tr></table>", "c", "p", 0, 0,
     Press::Bullets,
     "<table><tr><td id=\"c\"><ul><li>one</li></ul></td><td><ul><li id=\"p\" class=\"k\">two</li></ul></td></tr></table>"},
    {"items taken out of their list",
     "<ul class=\"u\"><li id=\"a\" class=\"k\">one <i>i</i></li><li id=\"b\">two</li><li id=\"c\">three</li></ul>", "a",
     "b", 0, 0, Press::Bullets,
     "<p id=\"a\" class=\"k\">one <i>i</i></p><p id=\"b\">two</p><ul class=\"u\"><li id=\"c\">three</li></ul>"},
    {"an item holding blocks taken out of its list",
     "<ol id=\"l\"><li id=\"a\">one</li><li id=\"b\">loose<p id=\"p\">block</p><ul><li id=\"n\">nested</li></ul></li></ol>",
     "b", nullptr, 0, 2, Press::Numbers,
     "<ol id=\"l\"><li id=\"a\">one</li></ol><p id=\"b\">loose</p><p id=\"p\">block</p><ul><li id=\"n\">nested</li></ul>"},
    {"a bulleted list switched to numbers", "<ul id=\"l\" class=\"u\"><li id=\"a\">one</li><li id=\"b\">two</li></ul>", "a",
     nullptr, 0, 0, Press::Numbers, "<ol id=\"l\" class=\"u\"><li id=\"a\">one</li><li id=\"b\">two</li></ol>"},
    {"a selection across a table made a list", "<p id=\"a\" class=\"k\">before</p>%TABLE%<p id=\"b\">after</p>", "*",
     nullptr, 0, 0, Press::Bullets,
     "<ul><li id=\"a\" class=\"k\">before</li></ul>%TABLE%<ul><li id=\"b\">after</li></ul>"},
    {"a word inside bold text linked", "<p id=\"p\">a <b id=\"b\">stretch</b> here</p>", "b", nullptr, 0, -1, Press::Link,
     "<p id=\"p\">a <b id=\"b\"><a href=\"x.xhtml\">stretch</a></b> here</p>"},
    {"Enter at the start of a paragraph with an id", "<p id=\"p\" class=\"k\">First words</p>", "p", nullptr, 0, 0,
     Press::Enter, "<p class=\"k\"><br /></p><p id=\"p\" class=\"k\">First words</p>"},
    {"Enter in the middle of a paragraph with an id", "<p id=\"p\" class=\"k\">First words</p>", "p", nullptr, 5, 5,
     Press::Enter, "<p id=\"p\" class=\"k\">First</p><p class=\"k\">&nbsp;words</p>"},
    {"Enter at the end of a paragraph with an id", "<p id=\"p\" class=\"k\">First words</p>", "p", nullptr, -1, -1,
     Press::Enter, "<p id=\"p\" class=\"k\">First words</p><p class=\"k\"><br /></p>"},
};

} // namespace

TEST_F(ChapterStructuresTest, EachCommandChangesTheSelectedBlocksOnlyAndTheStoredChapterKeepsEveryIdOnce)
{
    for (const StructureCase& c : StructureCases) {
        SCOPED_TRACE(c.what);
        wxString body = c.body;
        wxString stored = c.stored;
        // The same table text is put into both the body and the expectation, so they match where
        // the table is left alone.
        body.Replace("%TABLE%", Table);
        stored.Replace("%TABLE%", Table);
        FlowTab* tab = Open(body);
        ASSERT_NE(tab, nullptr);
        // A snapshot of the page before the command, for the Undo check.
        const wxString page = Evaluate(tab, "document.body.innerHTML");
        // "*" selects the whole page as Ctrl+A would; otherwise the selection is either element to
        // element or within one text.
        if (wxString(c.from) == "*") {
            tab->GetWebView()->SelectAll();
        } else if (c.to) {
            SelectBlocks(tab, c.from, c.to);
        } else {
            SelectText(tab, c.from, c.start, c.end);
        }
        switch (c.press) {
        // FormatHeading and InsertHyperlink report success; the list commands give no result here.
        case Press::Heading2: EXPECT_TRUE(tab->FormatHeading(2)); break;
        case Press::Bullets: tab->ExecInsertUnorderedList(); break;
        case Press::Numbers: tab->ExecInsertOrderedList(); break;
        case Press::Link: EXPECT_TRUE(tab->InsertHyperlink("x.xhtml")); break;
        case Press::Enter:
            // The key press is handled asynchronously, so the test waits for the split to show as
            // two body children.
            TestSupport::PressKey(tab->GetWebView(), GDK_KEY_Return);
            EXPECT_TRUE(WaitFor([&] { return Evaluate(tab, "String(document.body.children.length)") == "2"; }));
            break;
        }
        // The page itself, not only the stored text, names each place once.
        EXPECT_EQ(Evaluate(tab, "var ids = Array.prototype.map.call(document.querySelectorAll('[id]'),"
                                " function (e) { return e.id; }); String(ids.filter(function (id, i) {"
                                " return ids.indexOf(id) !== i; }))"),
                  "");
        EXPECT_EQ(StoredBody(tab), stored);
        // One Undo gives the page back as it was.
        tab->Undo();
        // Undo may take effect after the call returns, so the page is polled until it matches the
        // snapshot.
        EXPECT_TRUE(WaitFor([&] { return Evaluate(tab, "document.body.innerHTML") == page; }))
            << Evaluate(tab, "document.body.innerHTML");
        // Tabs are closed so each case opens a fresh chapter.
        m_tabs->CloseAllTabs();
    }
}

TEST_F(ChapterStructuresTest, AnIdTheChapterHoldsTwiceIsStoredOnceOnTheFirstElementWithText)
{
    // Id "d" appears three times: first on a paragraph holding only a line break, then on "one",
    // then on "two".
    FlowTab* tab = Open("<p id=\"d\"><br/></p><p id=\"d\" class=\"k\">one</p><p id=\"d\">two</p><p id=\"e\">three</p>");
    ASSERT_NE(tab, nullptr);
    // The id moves to "one", the first of its elements with text, and the other two copies drop
    // it; id "e" is untouched.
    EXPECT_EQ(StoredBody(tab), "<p><br /></p><p id=\"d\" class=\"k\">one</p><p>two</p><p id=\"e\">three</p>");
}
