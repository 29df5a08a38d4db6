// Markup the cleaner must mend without losing what Tidy does not know: a
// foreign element whose own markup is HTML rather than XML, and a style
// attribute whose value holds character references.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "Xml/HtmlCleaner.h"
#include "support/MarkupOutline.h"

namespace {

const char* const Xhtml = "http://www.w3.org/1999/xhtml";
const char* const Ops = "http://www.idpf.org/2007/ops";
const char* const Notes = "urn:example:notes";
const char* const Svg = "http://www.w3.org/2000/svg";
const char* const MathMl = "http://www.w3.org/1998/Math/MathML";

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

wxString ChapterWithBody(const std::string& body)
{
    return wxString::FromUTF8("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
                              "xmlns:n=\"urn:example:notes\"><head><title>t</title></head><body>" +
                              body + "</body></html>");
}

struct Named
{
    const char* ns;
    const char* name;
    size_t count;
};

/// How often the word stands in the document's text.
size_t TimesInText(const xercesc::DOMDocument& document, const std::string& word)
{
    const std::string text = Utf8(FromUtf16(document.getDocumentElement()->getTextContent()));
    size_t times = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
        ++times;
    }
    return times;
}

/// The text of every element of that name, in document order.
std::vector<std::string> TextsOf(const xercesc::DOMDocument& document, const char* ns, const char* name)
{
    std::vector<std::string> texts;
    for (xercesc::DOMElement* element : DomUtil::GetElementsByLocalName(document, name, ns)) {
        texts.push_back(Utf8(FromUtf16(element->getTextContent())));
    }
    return texts;
}

} // namespace

TEST(HtmlCleanerMendedIslandsTest, ForeignElementHoldingHtmlOnlyMarkupComesOutWellFormedWithItsElements)
{
    struct Case
    {
        const char* what;
        std::string body;
        std::vector<Named> elements; ///< how many of each the cleaned chapter holds
        std::vector<std::string> present;
        std::vector<std::string> words = {}; ///< each once in the cleaned chapter's text
        /// Cleaned again, only the blanks that indentation adds move, once:
        /// a foreign element never closed inside SVG is laid out anew when
        /// it first comes to the cleaner closed.
        bool laidOutAnew = false;
    };
    const std::string kase = "<epub:case required-namespace=\"urn:example:notes\"><n:note n:kind=\"a\">x y</n:note>"
                             "</epub:case>";
    const std::string svg = std::string("<svg xmlns=\"") + Svg + "\">";
    const std::string sound = "<epub:switch id=\"s\">" + kase + "<epub:default><p>x</p></epub:default></epub:switch>";
    const Case cases[] = {
        {"an unclosed br in the default of a switch",
         "<epub:switch id=\"s\">" + kase + "<epub:default><p>x<br>y</p></epub:default></epub:switch><p>after</p>",
         {{Ops, "switch", 1}, {Ops, "case", 1}, {Ops, "default", 1}, {Notes, "note", 1}, {Xhtml, "br", 1}},
         {kase, "<epub:switch id=\"s\">"}},
        {"a stray end tag of a paragraph in the default",
         "<p>before</p><epub:switch id=\"s\">" + kase +
             "<epub:default>x</p>y</epub:default></epub:switch><p>after</p>",
         {{Ops, "switch", 1}, {Ops, "case", 1}, {Ops, "default", 1}, {Notes, "note", 1}},
         {kase}},
        {"a script comparing with < in the default",
         "<epub:switch id=\"s\">" + kase +
             "<epub:default><script type=\"text/javascript\">if (a<b) go();</script><p>z</p></epub:default>"
             "</epub:switch>",
         {{Ops, "switch", 1}, {Ops, "default", 1}, {Xhtml, "script", 1}},
         {"if (a<b) go();"}},
        {"an element of another namespace holding a br, inside a paragraph",
         "<p>See <n:note n:kind=\"b\">a<br>b</n:note> here.</p>",
         {{Notes, "note", 1}, {Xhtml, "br", 1}},
         {"<n:note n:kind=\"b\">a<br />"}},
        // The paragraphs are split where the note's tags stood: the text
        // outside it stays outside.
        {"an element of another namespace that ends in the next paragraph",
         "<p>a<n:note>b</p><p>c</n:note>d</p>",
         {{Notes, "note", 1}, {Xhtml, "p", 4}},
         {"<p>a</p><n:note><p>b</p>"}},
        // The tags of these notes are no XML even as rewritten, so the note
        // is left to Tidy; the sound switch beside it is kept as written.
        {"a switch beside a foreign element whose attribute has an unbound prefix",
         sound + "<p>See <n:note x:kind=\"b\">a<br>b</n:note> here.</p>",
         {{Ops, "switch", 1}, {Ops, "case", 1}, {Ops, "default", 1}, {Notes, "note", 1}, {Xhtml, "br", 1}},
         {sound, "See a<br />"}},
        {"a switch beside a foreign element whose attribute names an unknown entity",
         sound + "<p>See <n:note title=\"Q&A;\">a<br>b</n:note> here.</p>",
         {{Ops, "switch", 1}, {Ops, "case", 1}, {Ops, "default", 1}, {Notes, "note", 1}, {Xhtml, "br", 1}},
         {sound, "See a<br />"}},
        {"a foreign start tag with an unquoted value and a bare ampersand",
         "<epub:switch id=s title=\"R&D\"><epub:default><p>x</p></epub:default></epub:switch>",
         {{Ops, "switch", 1}, {Ops, "default", 1}},
         {"<epub:switch id=\"s\" title=\"R&amp;D\">"}},
        // Tidy reads what SVG and MathML hold as XML: a start tag of an
        // element HTML holds empty, left open, must not take in what follows.
        {"an unclosed br in an element of another namespace inside SVG, neither ever closed",
         svg + "<n:note><br> w4q ", {{Svg, "svg", 1}, {Notes, "note", 1}}, {}, {"w4q"}, true},
        {"an unclosed br in an SVG group, neither ever closed", svg + "<g><br> w4q ", {{Svg, "g", 1}}, {}, {"w4q"}},
        {"a self-closed br in an element of another namespace inside SVG",
         svg + "<n:note><br/> w4q </n:note></svg>", {{Notes, "note", 1}}, {"<n:note><br/> w4q </n:note>"},
         {"w4q"}},
        {"an unclosed br in an element of another namespace inside a paragraph",
         "<p><n:note><br> w4q </n:note></p>", {{Notes, "note", 1}, {Xhtml, "br", 1}}, {}, {"w4q"}},
        {"an unclosed br in an element of another namespace inside SVG, a paragraph after",
         svg + "<n:note><br> w4q </n:note></svg><p>after</p>", {{Notes, "note", 1}, {Xhtml, "p", 1}}, {},
         {"w4q", "after"}},
        {"HTML's empty elements left open in SVG, its foreignObject and MathML",
         svg + "<g><hr> w4q <img src=a.png> z9z <wbr> v8v </g><foreignObject><p>k7k<br> j5j </p></foreignObject>"
             "</svg><math xmlns=\"" + MathMl + "\"><mi>x<br> m3m </mi></math>",
         {{Svg, "g", 1}, {Svg, "foreignObject", 1}, {MathMl, "mi", 1}}, {},
         {"w4q", "z9z", "v8v", "k7k", "j5j", "m3m"}},
        {"a br in SVG ended by an end tag, and one cut short by the next tag",
         svg + "<g><br> w4q </br> z9z <br<b>k7k</b></g></svg>", {{Svg, "g", 1}}, {}, {"w4q", "z9z", "k7k"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cleaned = Utf8(HtmlCleaner::Clean(ChapterWithBody(c.body)));
        ASSERT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(cleaned))) << cleaned;
        const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(cleaned));
        for (const Named& named : c.elements) {
            EXPECT_EQ(DomUtil::GetElementsByLocalName(*document, named.name, named.ns).size(), named.count)
                << named.ns << " " << named.name << "\n" << cleaned;
        }
        for (const std::string& part : c.present) {
            EXPECT_NE(cleaned.find(part), std::string::npos) << part << "\n" << cleaned;
        }
        for (const std::string& word : c.words) {
            EXPECT_EQ(TimesInText(*document, word), 1u) << word << "\n" << cleaned;
        }
        EXPECT_EQ(cleaned.find("quillery"), std::string::npos) << cleaned;
        // Cleaned again, the chapter stays as it is.
        const std::string again = Utf8(HtmlCleaner::Clean(wxString::FromUTF8(cleaned)));
        if (!c.laidOutAnew) {
            EXPECT_EQ(again, cleaned);
            continue;
        }
        EXPECT_EQ(MarkupOutline::OfBody(again), MarkupOutline::OfBody(cleaned)) << again;
        EXPECT_EQ(Utf8(HtmlCleaner::Clean(wxString::FromUTF8(again))), again);
    }
}

// Where Tidy ends or opens an element between a foreign element's tags (a
// paragraph it may not let hold a div, a stray end tag), the foreign element
// still stands where it stood, around what it held and nothing else. (The
// empty paragraphs are Tidy's, as an HTML parser's, of an end tag "</p>"
// left after the paragraph it already ended.)
TEST(HtmlCleanerMendedIslandsTest, ForeignElementComesBackAroundWhatItHeldInItsPlace)
{
    const std::string kase =
        "<epub:case required-namespace=\"urn:example:notes\"><n:note>x</n:note></epub:case>";
    const std::string caseOutline = "{http://www.idpf.org/2007/ops}case @required-namespace=urn:example:notes"
                                    "({urn:example:notes}note(\"x\"))";
    const struct
    {
        const char* what;
        std::string body;
        std::string outline;
    } cases[] = {
        {"a switch whose default holds a div, inside a paragraph",
         "<p>Text <epub:switch>" + kase + "<epub:default><div>fallback<br></div></epub:default></epub:switch>"
         " more</p>",
         "body(p(\"Text\") {http://www.idpf.org/2007/ops}switch(" + caseOutline +
             " {http://www.idpf.org/2007/ops}default(div(\"fallback\" br))) p(\"more\") p)"},
        {"a switch inside a paragraph whose default ends it",
         "<p id=\"a\" class=\"c\">Text <epub:switch>" + kase +
             "<epub:default>x</p>y</epub:default></epub:switch> more</p>",
         "body(p @class=c @id=a(\"Text\") {http://www.idpf.org/2007/ops}switch(" + caseOutline +
             " {http://www.idpf.org/2007/ops}default(p @class=c(\"x\") p(\"y\"))) p(\"more\") p)"},
        {"a switch opening a paragraph, its default holding a div",
         "<p><epub:switch>" + kase + "<epub:default><div>z<br></div></epub:default></epub:switch></p><p>after</p>",
         "body({http://www.idpf.org/2007/ops}switch(" + caseOutline +
             " {http://www.idpf.org/2007/ops}default(div(\"z\" br))) p p(\"after\"))"},
        {"a note holding the end of one paragraph and the start of the next",
         "<p>a <n:note>b</p><p>c</n:note> d</p>",
         "body(p(\"a\") {urn:example:notes}note(p(\"b\") p(\"c\")) p(\"d\"))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cleaned = Utf8(HtmlCleaner::Clean(ChapterWithBody(c.body)));
        EXPECT_EQ(MarkupOutline::OfBody(cleaned), c.outline) << cleaned;
        EXPECT_EQ(cleaned.find("quillery"), std::string::npos) << cleaned;
        EXPECT_EQ(Utf8(HtmlCleaner::Clean(wxString::FromUTF8(cleaned))), cleaned);
    }
}

TEST(HtmlCleanerMendedIslandsTest, MendedDefaultStillHoldsItsParagraphs)
{
    // Tidy ends the paragraph at the stray end tag and opens another for the
    // text after it: the default holds both, and the text stays in order.
    const std::string cleaned = Utf8(HtmlCleaner::Clean(ChapterWithBody(
        "<p>before</p><epub:switch><epub:default>x</p>y</epub:default></epub:switch><p>after</p>")));
    ASSERT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(cleaned))) << cleaned;
    const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(cleaned));
    const std::vector<std::string> defaults = TextsOf(*document, Ops, "default");
    ASSERT_EQ(defaults.size(), 1u) << cleaned;
    std::string joined;
    for (const char c : defaults[0]) {
        if (c != ' ' && c != '\n') {
            joined += c;
        }
    }
    EXPECT_EQ(joined, "xy") << cleaned;
    const std::vector<std::string> paragraphs = TextsOf(*document, Xhtml, "p");
    ASSERT_GE(paragraphs.size(), 2u);
    EXPECT_EQ(paragraphs.front(), "before");
    EXPECT_EQ(paragraphs.back(), "after");
}

TEST(HtmlCleanerStyleAttributesTest, GeneratedRulesHoldTheCharactersTheAttributeMeant)
{
    struct Case
    {
        const char* style;   ///< as written in the attribute
        const char* meant;   ///< the declarations the generated rule holds
    };
    const Case cases[] = {
        {"font-family:&quot;Times New Roman&quot;, serif", "font-family:\"Times New Roman\", serif"},
        {"background:url(&quot;../img/q.png&quot;)", "background:url(\"../img/q.png\")"},
        {"font-family:&apos;A&amp;B&apos;", "font-family:'A&B'"},
        {"font-family:&#34;Caf&#233;&#x22;", "font-family:\"Caf\xC3\xA9\""},
        {"content:&quot;&lt;&gt;&quot;", "content:\"\\3c \\3e \""},
        {"font-family:\"Plain\"", "font-family:\"Plain\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const std::string cleaned =
            Utf8(HtmlCleaner::Clean(ChapterWithBody(std::string("<p style='") + c.style + "'>x</p>")));
        ASSERT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(cleaned))) << cleaned;
        const DomDocumentPtr document = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(cleaned));
        std::string styles;
        for (const std::string& text : TextsOf(*document, Xhtml, "style")) {
            styles += text;
        }
        EXPECT_NE(styles.find(std::string("p.vgc-1 {") + c.meant + "}"), std::string::npos) << cleaned;
        for (const char* reference : {"&quot;", "&apos;", "&amp;", "&lt;", "&gt;", "&#"}) {
            EXPECT_EQ(styles.find(reference), std::string::npos) << reference << "\n" << cleaned;
        }
    }
}
