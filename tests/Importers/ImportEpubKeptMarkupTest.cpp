// Books whose chapters hold markup that Tidy alone would rearrange, opened
// and saved as the File commands do: SVG and MathML written with a prefix
// (as DocBook and publishers' XML workflows write them), a picture, an
// object with fallback content. The saved chapter holds every element,
// attribute and text where the source had it, reads as the source, and
// epubcheck finds no problem in it that the source did not have.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "Exporters/EpubCheckRunner.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "Xml/DomUtil.h"
#include "support/MarkupOutline.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::RoundTrip;

namespace {

const char* const Drawing =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></svg>\n";

/// The standard book with a real image and a drawing, its first chapter
/// of the body given, the root binding the prefixes of MathML and SVG.
/// An EPUB 3 book gets the HTML5 DOCTYPE, a navigation document and the
/// chapter's manifest properties.
BookFiles BookWith(bool epub3, const std::string& body, const std::string& properties = std::string())
{
    BookFiles files = BookFiles::Standard();
    files.Set("OEBPS/Images/pic.png", EpubTest::kPng).Set("OEBPS/Images/drawing.svg", Drawing);
    files.Replace("OEBPS/content.opf", "    <item id=\"img\"",
                  "    <item id=\"drawing\" href=\"Images/drawing.svg\" media-type=\"image/svg+xml\"/>\n"
                  "    <item id=\"img\"");
    files.Set("OEBPS/Text/ch1.xhtml", EpubTest::Chapter("One", body));
    files.Replace("OEBPS/Text/ch1.xhtml", "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
                  "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:mml=\"http://www.w3.org/1998/Math/MathML\" "
                  "xmlns:m=\"http://www.w3.org/1998/Math/MathML\" xmlns:svg=\"http://www.w3.org/2000/svg\" "
                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\">");
    if (!epub3) {
        return files;
    }
    files.AsEpub3("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">");
    if (!properties.empty()) {
        files.Replace("OEBPS/content.opf", "href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"",
                      "href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\" properties=\"" + properties +
                          "\"");
    }
    return files;
}

const std::string PrefixedMathMl =
    "<p>Then <mml:math><mml:mi>x</mml:mi><mml:mo>=</mml:mo><mml:mfrac><mml:mn>1</mml:mn><mml:mn>2</mml:mn>"
    "</mml:mfrac></mml:math>, read as a half.</p>";

const std::string OtherPrefixMathMl =
    "<p>Growth: <m:math display=\"block\"><m:msup><m:mi>e</m:mi><m:mrow><m:mi>k</m:mi><m:mi>t</m:mi></m:mrow>"
    "</m:msup></m:math></p><p>after</p>";

const std::string PrefixedSvg =
    "<p>Look <svg:svg width=\"10\" height=\"10\" viewBox=\"0 0 10 10\"><svg:rect width=\"5\" height=\"5\"/>"
    "</svg:svg> and the sentence after the drawing.</p>"
    "<div><svg:svg width=\"20\" height=\"20\"><svg:switch><svg:foreignObject width=\"20\" height=\"20\" "
    "requiredExtensions=\"http://www.idpf.org/2007/ops\"><p>In XHTML.</p></svg:foreignObject>"
    "<svg:text x=\"1\" y=\"10\">The fallback.</svg:text></svg:switch>"
    "<svg:image width=\"4\" height=\"4\" xlink:href=\"../Images/pic.png\"/></svg:svg></div>";

const std::string Picture =
    "<p>A <picture><source srcset=\"../Images/drawing.svg\" type=\"image/svg+xml\"></source>"
    "<img src=\"../Images/pic.png\" alt=\"a picture\"/></picture> inline.</p>";

const std::string ObjectWithFallback =
    "<object data=\"../Images/drawing.svg\" type=\"image/svg+xml\"><p>The drawing, as an image: "
    "<img src=\"../Images/pic.png\" alt=\"drawing\"/></p></object><p>after</p>";

// XHTML written with a prefix, and one prefix bound to MathML in one place
// and to another vocabulary in the next.
const std::string PrefixedXhtml =
    "<h:p xmlns:h=\"http://www.w3.org/1999/xhtml\" class=\"x\">Prefixed <h:em>XHTML</h:em> text.</h:p>"
    "<p>after</p>";

const std::string PrefixBoundTwice =
    "<p><k:math xmlns:k=\"http://www.w3.org/1998/Math/MathML\"><k:mi>x</k:mi></k:math> is "
    "<k:unit xmlns:k=\"urn:example:units\">3 m</k:unit> long.</p>";

// The prefix the root binds to MathML, bound to another namespace on one
// element inside and meaning MathML again after it.
const std::string PrefixReboundInside =
    "<p>The beam is <m:unit xmlns:m=\"urn:example:units\">3 m</m:unit> long, and "
    "<m:math><m:mi>x</m:mi></m:math> holds.</p>";

// Markup that only spells prefixed SVG tags, beside a drawing that has them.
const std::string SpelledSvgTags =
    "<p>Look <svg:svg width=\"10\" height=\"10\"><svg:rect width=\"5\" height=\"5\"/></svg:svg> here.</p>"
    "<!-- <svg:svg> stood here -->"
    "<script type=\"text/javascript\">//<![CDATA[\nvar s = \"<svg:rect/>\";\n//]]></script>";

struct Case
{
    const char* what;
    BookFiles files;
    std::string kept = std::string(); ///< markup the saved chapter holds as the source wrote it
};

} // namespace

TEST(ImportEpubKeptMarkupTest, EachChapterKeepsItsElementsAttributesAndTextInPlace)
{
    const Case cases[] = {
        {"EPUB 3: prefixed MathML in a paragraph", BookWith(true, PrefixedMathMl, "mathml")},
        {"EPUB 3: MathML under another prefix", BookWith(true, OtherPrefixMathMl, "mathml")},
        {"EPUB 2: prefixed SVG, a self-closed child and a switch", BookWith(false, PrefixedSvg)},
        {"EPUB 3: prefixed SVG, a self-closed child and a switch", BookWith(true, PrefixedSvg, "svg")},
        {"EPUB 3: a picture whose source has an end tag", BookWith(true, Picture)},
        {"EPUB 3: an object in the body with fallback content", BookWith(true, ObjectWithFallback)},
        {"EPUB 3: XHTML under a prefix", BookWith(true, PrefixedXhtml)},
        {"EPUB 3: a prefix bound to MathML, then to another namespace", BookWith(true, PrefixBoundTwice, "mathml")},
        {"EPUB 3: a prefix bound to MathML on the root and to another namespace inside",
         BookWith(true, PrefixReboundInside, "mathml"), "<m:unit xmlns:m=\"urn:example:units\">3 m</m:unit>"},
        {"EPUB 3: a comment and a script that spell prefixed SVG tags", BookWith(true, SpelledSvgTags, "svg scripted"),
         "<!-- <svg:svg> stood here -->"},
    };

    TestSupport::ScopedTempDir dir;
    std::vector<std::pair<RoundTrip, std::string>> books;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoundTrip saved = EpubTest::OpenAndSave(c.files, dir.Path(), wxString::Format("book%d", ++number));
        ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '|').utf8_string();
        EXPECT_TRUE(saved.told.empty()) << wxJoin(saved.told, '|').utf8_string();
        ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();

        const std::string source = c.files.Get("OEBPS/Text/ch1.xhtml");
        const std::string chapter = saved.entries.at("OEBPS/Text/ch1.xhtml");
        ASSERT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(chapter))) << chapter;
        EXPECT_EQ(MarkupOutline::OfBody(chapter), MarkupOutline::OfBody(source)) << chapter;
        EXPECT_EQ(EpubTest::VisibleText(chapter), EpubTest::VisibleText(source)) << chapter;
        EXPECT_NE(chapter.find(c.kept), std::string::npos) << chapter;
        EXPECT_EQ(wxJoin(EpubTest::ReferencesBrokenBySave(saved.sourceEntries, saved.entries), '\n').utf8_string(),
                  "");
        books.emplace_back(std::move(saved), c.what);
    }

    wxString why;
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    wxArrayString paths;
    for (const auto& [book, what] : books) {
        paths.Add(book.sourcePath);
        paths.Add(book.path);
    }
    std::map<wxString, EpubCheckRunner::Report> reports = EpubCheckRunner::CheckAll(paths);
    for (const auto& [book, what] : books) {
        SCOPED_TRACE(what);
        const EpubCheckRunner::Report& source = reports[book.sourcePath];
        const EpubCheckRunner::Report& saved = reports[book.path];
        ASSERT_TRUE(source.checked && saved.checked) << saved.output.utf8_string();
        const wxArrayString sourceCodes = EpubCheckRunner::ProblemCodes(source);
        const std::set<wxString> known(sourceCodes.begin(), sourceCodes.end());
        for (const wxString& code : EpubCheckRunner::ProblemCodes(saved)) {
            EXPECT_EQ(known.count(code), 1u) << code.utf8_string() << "\nsource:\n"
                                             << wxJoin(source.problems, '\n').utf8_string() << "\nsaved:\n"
                                             << wxJoin(saved.problems, '\n').utf8_string();
        }
        EXPECT_LE(saved.errors, source.errors) << wxJoin(saved.problems, '\n').utf8_string();
    }
}
