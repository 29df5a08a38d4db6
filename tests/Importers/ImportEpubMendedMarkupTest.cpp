// Chapters whose markup only the cleaner can mend, each in a book opened and
// saved as the File commands do, with every file in a folder the import
// moves: a foreign element holding HTML-only markup, and style attributes
// holding quoted values. The saved chapter parses, reads as the source
// meant, keeps its foreign elements, names its files at their new places,
// and epubcheck finds no problem that the source written as meant lacks.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include "Exporters/EpubCheckRunner.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "support/MarkupOutline.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::RoundTrip;

namespace {

const char* const Xhtml = "http://www.w3.org/1999/xhtml";
const char* const Ops = "http://www.idpf.org/2007/ops";
const char* const Notes = "urn:example:notes";
const char* const Svg = "http://www.w3.org/2000/svg";

/// The standard book with its image, a second image and its style sheet in
/// folders the import renames (img/, css/), and its first chapter with the
/// body given, in the book's version.
BookFiles BookOf(const std::string& body, bool epub3)
{
    BookFiles files = BookFiles::Standard();
    files.Remove("OEBPS/Images/pic.png").Set("OEBPS/img/pic.png", EpubTest::kPng).Set("OEBPS/img/q.png", EpubTest::kPng);
    files.Remove("OEBPS/Styles/style.css").Set("OEBPS/css/style.css", "body { background-image: url(../img/pic.png); }\n");
    files.Replace("OEBPS/content.opf", "href=\"Images/pic.png\" media-type=\"image/png\"/>",
                  "href=\"img/pic.png\" media-type=\"image/png\"/>\n"
                  "    <item id=\"q\" href=\"img/q.png\" media-type=\"image/png\"/>");
    files.Replace("OEBPS/content.opf", "href=\"Styles/style.css\"", "href=\"css/style.css\"");
    files.Set("OEBPS/Text/ch1.xhtml", EpubTest::Chapter("One", body));
    for (const char* chapter : {"OEBPS/Text/ch1.xhtml", "OEBPS/Text/ch2.xhtml"}) {
        files.Replace(chapter, "../Styles/style.css", "../css/style.css");
    }
    if (!epub3) {
        return files;
    }
    const std::string html =
        std::string("<html xmlns=\"") + Xhtml + "\" xmlns:epub=\"" + Ops + "\" xmlns:n=\"" + Notes + "\">";
    files.Replace("OEBPS/Text/ch1.xhtml", std::string("<html xmlns=\"") + Xhtml + "\">", html);
    files.AsEpub3(html);
    return files;
}

struct Named
{
    const char* ns;
    const char* name;
};

struct Case
{
    const char* what;
    bool epub3;
    std::string body;  ///< as the book holds it
    std::string meant; ///< the same written as well-formed XML: what a reader should see
    std::vector<Named> kept;            ///< as many in the saved chapter as in `meant`, and some
    std::vector<std::string> inStyles;  ///< what the saved chapter's style elements hold
    /// The saved body holds every element of `meant` around what it holds
    /// there, in its place.
    bool outlineAsMeant = false;
};

std::string StyleTexts(const xercesc::DOMDocument& document)
{
    std::string texts;
    for (xercesc::DOMElement* style : DomUtil::GetElementsByLocalName(document, "style", Xhtml)) {
        texts += FromUtf16(style->getTextContent()).utf8_string();
    }
    return texts;
}

} // namespace

TEST(ImportEpubMendedMarkupTest, ChapterComesOutWellFormedUpdatedAndWhole)
{
    const std::string image = "<img src=\"../img/pic.png\" alt=\"\"/>";
    const std::string kase = "<epub:case required-namespace=\"urn:example:notes\"><n:note n:kind=\"a\">x y</n:note>"
                             "</epub:case>";
    const Case cases[] = {
        {"EPUB 3: an unclosed br in the default of a switch", true,
         "<epub:switch id=\"s\">" + kase + "<epub:default><p>x<br>y " + image +
             "</p></epub:default></epub:switch><p><a href=\"ch2.xhtml#two\">next</a></p>",
         "<epub:switch id=\"s\">" + kase + "<epub:default><p>x<br/>y " + image +
             "</p></epub:default></epub:switch><p><a href=\"ch2.xhtml#two\">next</a></p>",
         {{Ops, "switch"}, {Ops, "case"}, {Ops, "default"}, {Notes, "note"}, {Xhtml, "br"}, {Xhtml, "img"}},
         {}},
        {"EPUB 3: a stray end tag of a paragraph in the default of a switch", true,
         "<p>before</p><epub:switch id=\"s\">" + kase + "<epub:default><p>x " + image +
             "</p>y</p></epub:default></epub:switch><p>after</p>",
         "<p>before</p><epub:switch id=\"s\">" + kase + "<epub:default><p>x " + image +
             "</p><p>y</p></epub:default></epub:switch><p>after</p>",
         {{Ops, "switch"}, {Ops, "case"}, {Ops, "default"}, {Notes, "note"}, {Xhtml, "img"}},
         {}},
        {"EPUB 3: a script comparing with < in the default of a switch", true,
         "<epub:switch id=\"s\">" + kase +
             "<epub:default><script type=\"text/javascript\">if (a<b) go();</script><p>z " + image +
             "</p></epub:default></epub:switch>",
         "<epub:switch id=\"s\">" + kase +
             "<epub:default><script type=\"text/javascript\"><![CDATA[if (a<b) go();]]></script><p>z " + image +
             "</p></epub:default></epub:switch>",
         {{Ops, "switch"}, {Ops, "default"}, {Xhtml, "script"}, {Xhtml, "img"}},
         {}},
        {"EPUB 3: an element of another namespace holding a br, inside a paragraph", true,
         "<p>See <n:note n:kind=\"b\">a<br>b</n:note> here " + image + "</p>",
         "<p>See <n:note n:kind=\"b\">a<br/>b</n:note> here " + image + "</p>",
         {{Notes, "note"}, {Xhtml, "br"}, {Xhtml, "img"}},
         {}},
        // Tidy ends the paragraph before the div, or at the end tag inside
        // the note: the foreign element stays where it stood, around what
        // it held, with the paragraph's text outside it. (The empty
        // paragraph is Tidy's, of the end tag left after the one it ended.)
        {"EPUB 3: a switch inside a paragraph, its default holding a div", true,
         "<p>Text <epub:switch id=\"s\">" + kase + "<epub:default><div>fallback<br>" + image +
             "</div></epub:default></epub:switch> more</p>",
         "<p>Text </p><epub:switch id=\"s\">" + kase + "<epub:default><div>fallback<br/>" + image +
             "</div></epub:default></epub:switch><p> more</p><p></p>",
         {{Ops, "switch"}, {Ops, "case"}, {Ops, "default"}, {Notes, "note"}, {Xhtml, "div"}, {Xhtml, "br"},
          {Xhtml, "img"}},
         {},
         true},
        {"EPUB 3: an element of another namespace holding the end of a paragraph", true,
         "<p>a <n:note n:kind=\"a\">b</p><p>c</n:note> d " + image + "</p>",
         "<p>a </p><n:note n:kind=\"a\"><p>b</p><p>c</p></n:note><p> d " + image + "</p>",
         {{Notes, "note"}, {Xhtml, "img"}},
         {},
         true},
        // Tidy reads what SVG holds as XML: a br left open there must not
        // take in the text after it.
        {"EPUB 3: unclosed brs inside inline SVG, one in an element of another namespace", true,
         "<div><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><g><br> w4q </g>"
             "<n:note><br> z9z </n:note></svg></div><p>after " + image + "</p>",
         "<div><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><g><br/> w4q </g>"
             "<n:note><br/> z9z </n:note></svg></div><p>after " + image + "</p>",
         {{Svg, "svg"}, {Svg, "g"}, {Svg, "br"}, {Notes, "note"}, {Xhtml, "img"}},
         {}},
        {"EPUB 2: quoted values in style attributes", false,
         "<p style=\"font-family:&quot;Times New Roman&quot;, serif\">Times</p>"
         "<p style=\"background:url(&quot;../img/q.png&quot;) no-repeat\">Backed</p><p>" + image + "</p>",
         "<p style=\"font-family:&quot;Times New Roman&quot;, serif\">Times</p>"
         "<p style=\"background:url(&quot;../img/q.png&quot;) no-repeat\">Backed</p><p>" + image + "</p>",
         {{Xhtml, "p"}},
         {"font-family:\"Times New Roman\", serif", "background:url(\"../Images/q.png\") no-repeat"}},
        {"EPUB 3: quoted values in style attributes", true,
         "<p style=\"font-family:&quot;Times New Roman&quot;, serif\">Times</p>"
         "<p style=\"background:url(&quot;../img/q.png&quot;)\">Backed " + image + "</p>",
         "<p style=\"font-family:&quot;Times New Roman&quot;, serif\">Times</p>"
         "<p style=\"background:url(&quot;../img/q.png&quot;)\">Backed " + image + "</p>",
         {{Xhtml, "p"}},
         {"font-family:\"Times New Roman\", serif", "background:url(\"../Images/q.png\")"}},
    };

    TestSupport::ScopedTempDir dir;
    wxArrayString books;
    std::vector<std::pair<wxString, wxString>> meantAndSaved;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++number;
        const BookFiles files = BookOf(c.body, c.epub3);
        const RoundTrip saved = EpubTest::OpenAndSave(files, dir.Path(), wxString::Format("book%d", number));
        ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '|').utf8_string();
        // Nothing was left as it came, so there is nothing to tell.
        EXPECT_TRUE(saved.told.empty()) << wxJoin(saved.told, '|').utf8_string();
        EXPECT_TRUE(saved.outcome.warnings.empty()) << wxJoin(saved.outcome.warnings, '|').utf8_string();
        ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();

        const std::string meant = BookOf(c.meant, c.epub3).Get("OEBPS/Text/ch1.xhtml");
        const std::string chapter = saved.entries.at("OEBPS/Text/ch1.xhtml");
        ASSERT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(chapter))) << chapter;
        EXPECT_EQ(EpubTest::VisibleText(chapter), EpubTest::VisibleText(meant)) << chapter;
        if (c.outlineAsMeant) {
            // The pictures are named at their new places.
            std::string moved = meant;
            for (size_t at = moved.find("../img/"); at != std::string::npos; at = moved.find("../img/", at)) {
                moved.replace(at, 7, "../Images/");
            }
            EXPECT_EQ(MarkupOutline::OfBody(chapter), MarkupOutline::OfBody(moved)) << chapter;
        }
        const DomDocumentPtr meantDocument = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(meant));
        const DomDocumentPtr savedDocument = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(chapter));
        for (const Named& named : c.kept) {
            const size_t inMeant = DomUtil::GetElementsByLocalName(*meantDocument, named.name, named.ns).size();
            EXPECT_GT(inMeant, 0u) << named.ns << " " << named.name;
            EXPECT_EQ(DomUtil::GetElementsByLocalName(*savedDocument, named.name, named.ns).size(), inMeant)
                << named.ns << " " << named.name << "\n" << chapter;
        }
        const std::string styles = StyleTexts(*savedDocument);
        for (const std::string& declaration : c.inStyles) {
            EXPECT_NE(styles.find(declaration), std::string::npos) << declaration << "\n" << chapter;
        }
        EXPECT_EQ(styles.find("&quot;"), std::string::npos) << chapter;
        EXPECT_NE(chapter.find("../Images/pic.png"), std::string::npos) << chapter;
        EXPECT_EQ(chapter.find("../img/"), std::string::npos) << chapter;
        EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(saved.entries), '\n').utf8_string(), "");

        const wxString meantBook = dir.Path() + wxString::Format("/meant%d.epub", number);
        BookOf(c.meant, c.epub3).Write(meantBook);
        books.Add(meantBook);
        books.Add(saved.path);
        meantAndSaved.emplace_back(meantBook, saved.path);
    }

    wxString why;
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck comparison skipped: " << why.utf8_string();
    }
    std::map<wxString, EpubCheckRunner::Report> reports = EpubCheckRunner::CheckAll(books);
    for (size_t row = 0; row < meantAndSaved.size(); ++row) {
        SCOPED_TRACE(cases[row].what);
        const EpubCheckRunner::Report& meant = reports[meantAndSaved[row].first];
        const EpubCheckRunner::Report& saved = reports[meantAndSaved[row].second];
        ASSERT_TRUE(meant.checked && saved.checked) << saved.output.utf8_string();
        EXPECT_LE(saved.errors, meant.errors) << "meant:\n" << wxJoin(meant.problems, '\n').utf8_string()
                                              << "\nsaved:\n" << wxJoin(saved.problems, '\n').utf8_string();
        const wxArrayString meantCodes = EpubCheckRunner::ProblemCodes(meant);
        const std::set<wxString> known(meantCodes.begin(), meantCodes.end());
        for (const wxString& code : EpubCheckRunner::ProblemCodes(saved)) {
            EXPECT_EQ(known.count(code), 1u) << code.utf8_string() << "\nmeant:\n"
                                             << wxJoin(meant.problems, '\n').utf8_string() << "\nsaved:\n"
                                             << wxJoin(saved.problems, '\n').utf8_string();
        }
    }
}
