// Chapters whose markup the cleaner (HTML Tidy) once dropped or broke, each
// in a book opened and saved as the File commands do: the saved chapter holds
// every element of the source it names, with its attributes, reads as the
// source, names its files at their new places, and epubcheck finds no more
// errors than in the source.
#include <gtest/gtest.h>
#include <xercesc/dom/DOM.hpp>

#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::RoundTrip;

namespace {

// Namespace URIs that the Elements rows below match against; Cml is also the value the switch
// case's required-namespace attribute is checked for, and it is declared on the chemistry elements
// in the bodies.
const char* const Xhtml = "http://www.w3.org/1999/xhtml";
const char* const Ops = "http://www.idpf.org/2007/ops";
const char* const Svg = "http://www.w3.org/2000/svg";
const char* const Cml = "http://www.xml-cml.org/schema";

/// The standard EPUB 2 book whose first chapter has the body given.
BookFiles Epub2(const std::string& body)
{
    // Set puts a picture into the book so that a body referring to ../Images/pic.png, such as the
    // inline SVG case, points at a file that exists; the first chapter is then overwritten with
    // the given body.
    BookFiles files = BookFiles::Standard();
    files.Set("OEBPS/Images/pic.png", EpubTest::kPng);
    files.Set("OEBPS/Text/ch1.xhtml", EpubTest::Chapter("One", body));
    return files;
}

/// The standard book made EPUB 3, its first chapter with the body given and
/// the EPUB namespace declared, a navigation document outside the spine and
/// the style sheet in a folder of its own, which the import moves.
BookFiles Epub3(const std::string& body)
{
    BookFiles files = Epub2(body);
    // The root tag with the epub prefix declared: it replaces the chapter's plain root tag so that
    // epub:switch and its children parse as elements of the Ops namespace, and the same tag is
    // handed to AsEpub3.
    const std::string html = std::string("<html xmlns=\"") + Xhtml + "\" xmlns:epub=\"" + Ops + "\">";
    files.Replace("OEBPS/Text/ch1.xhtml", std::string("<html xmlns=\"") + Xhtml + "\">", html);
    // The chapter's link, the sheet itself and the manifest href are changed together; if any one
    // kept the Styles path, the source book would name a file it does not hold.
    files.Replace("OEBPS/Text/ch1.xhtml", "../Styles/style.css", "../Style/style.css");
    // Set returns the file set, so Remove chains onto it; the sheet's text is read from the old
    // path before that entry is removed.
    files.Set("OEBPS/Style/style.css", files.Get("OEBPS/Styles/style.css")).Remove("OEBPS/Styles/style.css");
    files.Replace("OEBPS/content.opf", "href=\"Styles/style.css\"", "href=\"Style/style.css\"");
    files.AsEpub3(html);
    return files;
}

/// Elements of a namespace and local name, and with an attribute of that
/// local name and value when one is given.
struct Elements
{
    const char* ns;
    const char* name;
    // A null attribute makes every element of the name count; when attribute is set, value must be
    // set too, because CountOf and Described both read it without a check.
    const char* attribute = nullptr;
    const char* value = nullptr;
};

// Counts the elements found by local name and namespace. With an attribute given, an element
// counts once if any of its attributes has that local name and exactly that value. For example,
// {Cml, "atom", "elementType", "H"} counts one of the two atoms in the switch case.
size_t CountOf(const xercesc::DOMDocument& document, const Elements& wanted)
{
    size_t count = 0;
    for (xercesc::DOMElement* element : DomUtil::GetElementsByLocalName(document, wanted.name, wanted.ns)) {
        if (wanted.attribute == nullptr) {
            ++count;
            continue;
        }
        const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const xercesc::DOMNode* attribute = attributes->item(i);
            // An attribute node without a local name is compared by its node name instead, so such
            // attributes still match.
            const XMLCh* local = attribute->getLocalName() ? attribute->getLocalName() : attribute->getNodeName();
            if (FromUtf16(local) == wanted.attribute && FromUtf16(attribute->getNodeValue()) == wanted.value) {
                ++count;
                // Stops at the first matching attribute, so one element never counts twice.
                break;
            }
        }
    }
    return count;
}

// Label for failure messages: {Ops, "switch", "id", "water"} gives the Ops URI, a space, then
// "switch @id=water".
std::string Described(const Elements& wanted)
{
    std::string text = std::string(wanted.ns) + " " + wanted.name;
    if (wanted.attribute != nullptr) {
        text += std::string(" @") + wanted.attribute + "=" + wanted.value;
    }
    return text;
}

// Empty elements in both the self-closing and the start-and-end form, each beside a non-empty
// sibling, plus an empty span that the link after it targets by id.
const std::string EmptyElements =
    "<dl><dt/><dd>first</dd><dt></dt><dd>second</dd></dl>"
    "<table><tr><th></th><td></td><td>cell</td></tr></table>"
    "<ul><li></li><li>item</li></ul>"
    "<p></p><p>before<span id=\"target\"></span>after <a href=\"#target\">back</a></p>";

// Counts compare the source with the saved chapter, so the non-empty siblings (the second dd, the
// td holding "cell", the li holding "item", the second p) must survive as well. Only the span is
// matched by its attribute.
const std::vector<Elements> EmptyElementsKept = {
    {Xhtml, "dt"}, {Xhtml, "dd"}, {Xhtml, "th"}, {Xhtml, "td"}, {Xhtml, "li"}, {Xhtml, "p"},
    {Xhtml, "span", "id", "target"},
};

// One book to round trip: what labels the trace and the epubcheck entry, and files is the source
// book.
struct Case
{
    const char* what;
    BookFiles files;
    std::vector<Elements> kept; ///< as many in the saved chapter as in the source, and some
};

} // namespace

TEST(ImportEpubCleanedMarkupTest, EachChapterKeepsItsElementsAttributesAndText)
{
    // In the switch case, atoms are matched on elementType H, so only one of the two matches. The
    // p count includes the fallback paragraph inside epub:default, so the default branch must
    // survive alongside the case. In the second case the two molecules are told apart by title and
    // convention. The second molecule declares Cml as its default namespace, so its unprefixed
    // atom must still be in Cml after the save.
    const Case cases[] = {
        {"EPUB 3: a switch between a chemistry formula and its XHTML fallback",
         Epub3(std::string("<p>Water:</p><epub:switch id=\"water\"><epub:case required-namespace=\"") + Cml +
               "\"><cml:molecule xmlns:cml=\"" + Cml +
               "\" id=\"h2o\"><cml:atomArray><cml:atom id=\"a1\" elementType=\"O\"/><cml:atom id=\"a2\" "
               "elementType=\"H\"/></cml:atomArray><cml:name>dihydrogen oxide</cml:name></cml:molecule>"
               "</epub:case><epub:default><p>H<sub>2</sub>O</p></epub:default></epub:switch>"
               "<p>After the formula.</p>"),
         {{Ops, "switch", "id", "water"},
          {Ops, "case", "required-namespace", Cml},
          {Ops, "default"},
          {Cml, "molecule", "id", "h2o"},
          {Cml, "atomArray"},
          {Cml, "atom", "elementType", "H"},
          {Cml, "name"},
          {Xhtml, "sub"},
          {Xhtml, "p"}}},
        {"EPUB 3: an element of a namespace declared on itself, inside a paragraph",
         Epub3(std::string("<p>See <cml:molecule xmlns:cml=\"") + Cml +
               "\" title=\"Oxygen\"><cml:atom elementType=\"O\"/></cml:molecule> and <molecule xmlns=\"" + Cml +
               "\" convention=\"Nitrogen\"><atom elementType=\"N\"/></molecule> here.</p>"),
         {{Cml, "molecule", "title", "Oxygen"},
          {Cml, "molecule", "convention", "Nitrogen"},
          {Cml, "atom", "elementType", "O"},
          {Cml, "atom", "elementType", "N"}}},
        {"EPUB 3: a fixed-layout page, inline SVG whose style holds CDATA",
         Epub3(std::string("<div><svg xmlns=\"") + Svg +
               "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"100%\" height=\"100%\" "
               "viewBox=\"0 0 600 800\"><style type=\"text/css\"><![CDATA[\ntext > tspan { fill: #333; }\n]]>"
               "</style><image width=\"600\" height=\"800\" xlink:href=\"../Images/pic.png\"/>"
               "<text x=\"10\" y=\"20\"><tspan>Page one</tspan></text></svg></div>"),
         {{Svg, "svg", "viewBox", "0 0 600 800"}, {Svg, "style", "type", "text/css"}, {Svg, "image"}, {Svg, "tspan"}}},
        {"EPUB 3: empty elements", Epub3(EmptyElements), EmptyElementsKept},
        {"EPUB 2: empty elements", Epub2(EmptyElements), EmptyElementsKept},
    };

    // One temporary folder serves every case; the running number names each book book1, book2 and
    // so on, so the saved books do not overwrite one another.
    TestSupport::ScopedTempDir dir;
    // Gathers the saved book of every case so that the epubcheck error counts are compared once,
    // after the loop.
    EpubTest::EpubcheckComparison epubcheck;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RoundTrip saved = EpubTest::OpenAndSave(c.files, dir.Path(), wxString::Format("book%d", ++number));
        // A failed ASSERT here returns from the whole test, so the remaining cases and the final
        // epubcheck comparison are skipped.
        ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '|').utf8_string();
        // Not one message may be shown while the book opens, and the import may give no warning.
        EXPECT_TRUE(saved.told.empty()) << wxJoin(saved.told, '|').utf8_string();
        EXPECT_TRUE(saved.outcome.warnings.empty()) << wxJoin(saved.outcome.warnings, '|').utf8_string();
        ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();

        // The source is read from the files that were fed in, so the counts are compared against
        // the input rather than against anything the import produced.
        const std::string source = c.files.Get("OEBPS/Text/ch1.xhtml");
        const std::string chapter = saved.entries.at("OEBPS/Text/ch1.xhtml");
        // Well-formedness is checked before loading, so a broken saved chapter stops this case
        // here rather than surfacing as wrong counts.
        ASSERT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(chapter))) << chapter;
        DomDocumentPtr sourceDocument = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(source));
        DomDocumentPtr savedDocument = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(chapter));
        for (const Elements& wanted : c.kept) {
            // Requiring a count above zero in the source guards against a mistyped row, which
            // would otherwise pass as 0 equals 0.
            const size_t inSource = CountOf(*sourceDocument, wanted);
            EXPECT_GT(inSource, 0u) << Described(wanted);
            EXPECT_EQ(CountOf(*savedDocument, wanted), inSource) << Described(wanted) << "\n" << chapter;
        }
        EXPECT_EQ(EpubTest::VisibleText(chapter), EpubTest::VisibleText(source)) << chapter;
        // Joining the unresolved references into one string puts each of them into the failure
        // output; an empty string means none.
        EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(saved.entries), '\n').utf8_string(), "");
        epubcheck.Add(saved, c.what);
    }
    // Runs only after every case has been added, comparing all of their errors against those of
    // their sources.
    epubcheck.ExpectNoMoreErrorsThanSources();
}
