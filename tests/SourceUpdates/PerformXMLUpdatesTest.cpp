/*
 * Checks the DOM-based updaters for XHTML, NCX, OPF and SVG. Each takes the document text, the map
 * from old absolute paths to new values, the file's old path and its new folder. Execute parses
 * the text with Xerces, rewrites references in place, and returns the document, or a null pointer
 * when the text is not well-formed. The HTML rows find the first element by local name and check
 * one attribute, plus a neighbour that must keep its value. The other tests collect one attribute
 * from every matching element in document order. CSS in style elements, style attributes and SVG
 * styles is rewritten the same way as in a style sheet.
 */
#include <gtest/gtest.h>
#include <vector>
#include <xercesc/dom/DOM.hpp>

#include "SourceUpdates/PerformHTMLUpdates.h"
#include "SourceUpdates/PerformNCXUpdates.h"
#include "SourceUpdates/PerformOPFUpdates.h"
#include "SourceUpdates/PerformSVGUpdates.h"
#include "Util/Utf16.h"
#include "support/TestSupport.h"

namespace {

const wxString ChapterPath = "/src/OEBPS/text/ch1.html";

const ReferenceUpdateMap& Updates()
{
    // Old absolute paths mapped to values for a file in a sibling folder such as Text or Images.
    // The NCX and OPF tests expect "Text/ch2.html" for the same entry, so those updaters do not
    // write these values as given.
    static const ReferenceUpdateMap updates = {
        {"/src/OEBPS/text/ch2.html", "../Text/ch2.html"},
        {"/src/OEBPS/text/ch 1.html", "../Text/ch 1.html"},
        {"/src/OEBPS/images/cover.jpg", "../Images/cover.jpg"},
        {"/src/OEBPS/styles/main.css", "../Styles/main.css"},
        {"/src/OEBPS/js/x.js", "../Misc/x.js"},
        {"/src/OEBPS/media/a.mp3", "../Audio/a.mp3"},
        {"/src/OEBPS/media/v.mp4", "../Video/v.mp4"},
        {"/src/OEBPS/fonts/a.ttf", "../Fonts/a.ttf"},
        {"/src/OEBPS/fonts/b.woff", "../Misc/b.woff"},
        {"/src/OEBPS/images/page.svg", "../Images/page.svg"},
        {"/src/OEBPS/index.xhtml", "../Text/index.xhtml"},
    };
    return updates;
}

wxString Xhtml(const wxString& head, const wxString& body)
{
    // The root declares the svg and xlink prefixes, so bodies using svg:svg and xlink:href parse.
    return "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:svg=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><head><title>t</title>" +
           head + "</head><body>" + body + "</body></html>";
}

DomDocumentPtr UpdateChapter(const wxString& head, const wxString& body)
{
    // The chapter lies at ChapterPath with Text as its new folder; a null result means the markup
    // did not parse.
    PerformHTMLUpdates updater(Xhtml(head, body), Updates(), ChapterPath, "Text");
    return updater.Execute();
}

xercesc::DOMElement* FirstElement(const DomDocumentPtr& document, const wxString& localName)
{
    const std::vector<xercesc::DOMElement*> found = DomUtil::GetElementsByLocalNameAnyNs(*document, localName);
    // Returns null when no element has that local name; callers assert on it before dereferencing.
    return found.empty() ? nullptr : found.front();
}

wxString Attribute(const xercesc::DOMElement& element, const wxString& qualifiedName)
{
    // Looks the attribute up by qualified name, so "xlink:href" must carry its prefix; an absent
    // attribute reads as an empty string.
    return FromUtf16(element.getAttribute(ToUtf16(qualifiedName).c_str()));
}

wxString Text(const xercesc::DOMElement& element)
{
    // Text content joins every descendant text node, CDATA included, without the section markers.
    return FromUtf16(element.getTextContent());
}

struct AttributeCase
{
    const char* element;
    const char* markup;
    const char* attribute;
    // When otherAttribute is set, otherValue is the value it must still hold after the update.
    const char* expected;
    const char* otherAttribute; // a second attribute that must keep its value, or null
    const char* otherValue;
};

} // namespace

TEST(PerformHTMLUpdatesTest, EveryAttributeThatNamesAFileIsRewritten)
{
    // From /src/OEBPS/text, "ch2.html", "./ch2.html" and "../text/ch2.html" all name the same
    // mapped file. The fragment is kept, "%20" is decoded for the lookup and stays encoded in the
    // output, and attribute-name case does not matter.
    const AttributeCase cases[] = {
        {"a", "<a href=\"ch2.html\">x</a>", "href", "../Text/ch2.html", nullptr, nullptr},
        {"a", "<a href=\"./ch2.html#note4\">x</a>", "href", "../Text/ch2.html#note4", nullptr, nullptr},
        {"a", "<a href=\"../text/ch2.html\">x</a>", "href", "../Text/ch2.html", nullptr, nullptr},
        {"a", "<a href=\"ch%201.html\">x</a>", "href", "../Text/ch%201.html", nullptr, nullptr},
        {"a", "<a HREF=\"ch2.html\">x</a>", "HREF", "../Text/ch2.html", nullptr, nullptr},
        {"img", "<img Src=\"../images/cover.jpg\" alt=\"\"/>", "Src", "../Images/cover.jpg", "alt", ""},
        {"IMG", "<IMG SRC=\"../images/cover.jpg\"/>", "SRC", "../Images/cover.jpg", nullptr, nullptr},
        {"link", "<link rel=\"stylesheet\" href=\"../styles/main.css\"/>", "href", "../Styles/main.css", "rel",
         "stylesheet"},
        {"script", "<script src=\"../js/x.js\"></script>", "src", "../Misc/x.js", nullptr, nullptr},
        {"audio", "<audio src=\"../media/a.mp3\"></audio>", "src", "../Audio/a.mp3", nullptr, nullptr},
        {"video", "<video src=\"../media/v.mp4\"></video>", "src", "../Video/v.mp4", nullptr, nullptr},
        {"image", "<svg:svg><svg:image xlink:href=\"../images/cover.jpg\"/></svg:svg>", "xlink:href",
         "../Images/cover.jpg", nullptr, nullptr},
        // Left alone: not a reference to a file of the map.
        {"a", "<a href=\"#top\">x</a>", "href", "#top", nullptr, nullptr},
        {"a", "<a href=\"http://example.com/text/ch2.html\">x</a>", "href", "http://example.com/text/ch2.html",
         nullptr, nullptr},
        {"a", "<a href=\"/text/ch2.html\">x</a>", "href", "/text/ch2.html", nullptr, nullptr},
        {"a", "<a href=\"ch3.html\">x</a>", "href", "ch3.html", nullptr, nullptr},
        // A link to a font follows it as any other file does.
        {"a", "<a href=\"../fonts/a.ttf\">x</a>", "href", "../Fonts/a.ttf", nullptr, nullptr},
        // Every element that names a file follows it: media sources, tracks,
        // embedded content, image buttons and map areas, a quotation's
        // source, a formula's stand-in image, inline drawings.
        {"source", "<video><source src=\"../media/v.mp4\" type=\"video/mp4\"/></video>", "src", "../Video/v.mp4",
         "type", "video/mp4"},
        {"track", "<video><track kind=\"captions\" src=\"../images/page.svg\"/></video>", "src",
         "../Images/page.svg", "kind", "captions"},
        {"embed", "<embed src=\"../images/page.svg\" type=\"image/svg+xml\"/>", "src", "../Images/page.svg", nullptr,
         nullptr},
        {"input", "<input type=\"image\" src=\"../images/cover.jpg\" alt=\"go\"/>", "src", "../Images/cover.jpg",
         "alt", "go"},
        {"iframe", "<iframe src=\"ch2.html#p\"></iframe>", "src", "../Text/ch2.html#p", nullptr, nullptr},
        {"area", "<map name=\"m\"><area shape=\"rect\" coords=\"0,0,1,1\" href=\"ch2.html\"/></map>", "href",
         "../Text/ch2.html", "coords", "0,0,1,1"},
        {"blockquote", "<blockquote cite=\"ch2.html\"><p>q</p></blockquote>", "cite", "../Text/ch2.html", nullptr,
         nullptr},
        {"img", "<img longdesc=\"ch2.html\" src=\"x.png\"/>", "longdesc", "../Text/ch2.html", "src", "x.png"},
        {"math", "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" altimg=\"../images/cover.jpg\"><mi>x</mi></math>",
         "altimg", "../Images/cover.jpg", nullptr, nullptr},
        {"use", "<svg:svg><svg:use xlink:href=\"../images/page.svg#leaf\"/></svg:svg>", "xlink:href",
         "../Images/page.svg#leaf", nullptr, nullptr},
        {"span", "<span href=\"ch2.html\">x</span>", "href", "../Text/ch2.html", nullptr, nullptr},
        // Left alone: attributes that hold text, not references, even a file's name.
        {"img", "<img src=\"x.png\" alt=\"../images/cover.jpg\" title=\"ch2.html\"/>", "alt",
         "../images/cover.jpg", "title", "ch2.html"},
        {"img", "<img src=\"x.png\" data-src=\"../images/cover.jpg\"/>", "data-src", "../images/cover.jpg", nullptr,
         nullptr},
        // Every attribute that names a file of the map changes, wherever it
        // stands among the element's attributes.
        {"a", "<a href=\"ch2.html\" src=\"../images/cover.jpg\">x</a>", "href", "../Text/ch2.html", "src",
         "../Images/cover.jpg"},
        {"img", "<img src=\"../images/cover.jpg\" href=\"ch2.html\"/>", "href", "../Text/ch2.html", "src",
         "../Images/cover.jpg"},
        {"video", "<video src=\"../media/v.mp4\" poster=\"../images/cover.jpg\"></video>", "poster",
         "../Images/cover.jpg", "src", "../Video/v.mp4"},
        {"object", "<object data=\"../media/v.mp4\" type=\"video/mp4\">x</object>", "data", "../Video/v.mp4",
         "type", "video/mp4"},
        // A source list: every URL follows its file, each descriptor and the
        // blanks and commas between them stay; a URL naming no file stays.
        {"img", "<img src=\"../images/cover.jpg\" srcset=\"../images/cover.jpg 1x, ../images/page.svg  2x\"/>",
         "srcset", "../Images/cover.jpg 1x, ../Images/page.svg  2x", "src", "../Images/cover.jpg"},
        {"source", "<picture><source srcset=\"../images/page.svg 600w,gone.png 1200w\" sizes=\"50vw\"/></picture>",
         "srcset", "../Images/page.svg 600w,gone.png 1200w", "sizes", "50vw"},
        {"source", "<picture><source srcset=\"../images/cover.jpg, ../images/page.svg 2x\"/></picture>", "srcset",
         "../Images/cover.jpg, ../Images/page.svg 2x", nullptr, nullptr},
        {"source", "<picture><source srcset=\"../images/cover.jpg 1x,../images/page.svg 2x\"/></picture>", "srcset",
         "../Images/cover.jpg 1x,../Images/page.svg 2x", nullptr, nullptr},
        // A comma inside a URL is part of it: this list names one file, "cover.jpg,x.png".
        {"img", "<img srcset=\"../images/cover.jpg,x.png 2x\"/>", "srcset", "../images/cover.jpg,x.png 2x", nullptr,
         nullptr},
        {"img", "<img srcset=\" ../images/cover.jpg \"/>", "srcset", " ../Images/cover.jpg ", nullptr, nullptr},
        {"a", "<a href=\"http://example.com/\" src=\"../images/cover.jpg\">x</a>", "src", "../Images/cover.jpg",
         "href", "http://example.com/"},
        {"a", "<a href=\"missing.html\" src=\"../images/cover.jpg\">x</a>", "src", "../Images/cover.jpg", "href",
         "missing.html"},
    };
    for (const AttributeCase& row : cases) {
        // Each row parses its own document, so a rewrite in one row cannot reach another.
        const DomDocumentPtr document = UpdateChapter("", row.markup);
        // ASSERT ends the test at the first row whose markup does not parse, naming that markup.
        ASSERT_TRUE(document) << row.markup;
        const xercesc::DOMElement* element = FirstElement(document, row.element);
        ASSERT_NE(element, nullptr) << row.markup;
        // Attribute reads the name as the row spells it, so "HREF" or "Src" must match the
        // markup's own spelling.
        EXPECT_EQ(Attribute(*element, row.attribute), row.expected) << row.markup;
        if (row.otherAttribute != nullptr) {
            EXPECT_EQ(Attribute(*element, row.otherAttribute), row.otherValue) << row.markup;
        }
    }
}

TEST(PerformHTMLUpdatesTest, StyleElementsAndStyleAttributesFollowEveryFileOfTheBook)
{
    // The first style element wraps CSS in a CDATA section guarded by CSS comments; the second
    // wraps it in an XML comment. The rewrite must reach into both kinds of node.
    const wxString head = "<style type=\"text/css\">/*<![CDATA[*/\n"
                          "@font-face { font-family: A; src: url(../fonts/a.ttf) }\n"
                          "@font-face { font-family: B; src: url(../fonts/b.woff) }\n"
                          "p { background: url(\"../images/cover.jpg\") }\n/*]]>*/</style>"
                          "<style type=\"text/css\"><!-- @import \"../styles/main.css\"; --></style>";
    const wxString body = "<p style=\"background: url(../images/cover.jpg)\">It's url(../images/cover.jpg)</p>";
    const DomDocumentPtr document = UpdateChapter(head, body);
    ASSERT_TRUE(document);

    const std::vector<xercesc::DOMElement*> styles = DomUtil::GetElementsByLocalNameAnyNs(*document, "style");
    // Exactly two style elements, in document order.
    ASSERT_EQ(styles.size(), 2u);
    // The text content of the first is its text, CDATA section and text
    // joined, without the section's own markers.
    EXPECT_EQ(Text(*styles[0]), "/**/\n"
                                "@font-face { font-family: A; src: url(../Fonts/a.ttf) }\n"
                                "@font-face { font-family: B; src: url(../Misc/b.woff) }\n"
                                "p { background: url(\"../Images/cover.jpg\") }\n/**/");
    // The second style's first child is the comment itself, and the import inside it is rewritten.
    const xercesc::DOMNode* comment = styles[1]->getFirstChild();
    ASSERT_EQ(comment->getNodeType(), xercesc::DOMNode::COMMENT_NODE);
    EXPECT_EQ(FromUtf16(comment->getNodeValue()), " @import \"../Styles/main.css\"; ");

    const xercesc::DOMElement* paragraph = FirstElement(document, "p");
    EXPECT_EQ(Attribute(*paragraph, "style"), "background: url(../Images/cover.jpg)");
    // The paragraph's text contains a url() but is not CSS, so only its style attribute changes.
    EXPECT_EQ(Text(*paragraph), "It's url(../images/cover.jpg)") << "prose is not CSS";
}

TEST(PerformHTMLUpdatesTest, WithoutAnOldPathNothingChanges)
{
    PerformHTMLUpdates updater(Xhtml("", "<a href=\"ch2.html\" style=\"background: url(../images/cover.jpg)\">x</a>"),
                               Updates(), wxString(), "Text");
    const DomDocumentPtr document = updater.Execute();
    ASSERT_TRUE(document);
    const xercesc::DOMElement* link = FirstElement(document, "a");
    // With an empty old path the document still parses and comes back, but the href and the style
    // keep their old values.
    EXPECT_EQ(Attribute(*link, "href"), "ch2.html");
    EXPECT_EQ(Attribute(*link, "style"), "background: url(../images/cover.jpg)");
}

TEST(PerformHTMLUpdatesTest, MalformedTextGivesNoDocument)
{
    PerformHTMLUpdates updater("<html><body><p>unclosed</body></html>", Updates(), ChapterPath, "Text");
    // The unclosed p makes the text not well-formed, so Execute returns a null pointer.
    EXPECT_FALSE(updater.Execute());
}

namespace {

// Nested navPoints show the rewrite reaches content elements at any depth. ch2.html keeps its
// "#p1", the "%20" path finds "ch 1.html", and gone.html, absent from the map, keeps its
// lower-case folder.
const wxString NcxText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\"><head/>"
                         "<docTitle><text>T</text></docTitle><navMap>"
                         "<navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>One</text></navLabel>"
                         "<content src=\"text/ch2.html#p1\"/>"
                         "<navPoint id=\"n2\" playOrder=\"2\"><navLabel><text>Two</text></navLabel>"
                         "<content src=\"text/ch%201.html\"/></navPoint>"
                         "<navPoint id=\"n3\" playOrder=\"3\"><navLabel><text>Three</text></navLabel>"
                         "<content src=\"text/gone.html\"/></navPoint>"
                         "</navPoint></navMap></ncx>";

wxString OpfText(const wxString& prefix)
{
    // prefix goes in front of each book file, so the same files can be named from a package
    // document in OEBPS or one folder below it; toc.ncx is not in the map, and the record link
    // points outside the book.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"id\">"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:identifier id=\"id\">x</dc:identifier>"
           "<link rel=\"record\" href=\"http://example.com/record.xml\"/></metadata><manifest>"
           "<item id=\"c\" href=\"" + prefix + "images/cover.jpg\" media-type=\"image/jpeg\"/>"
           "<item id=\"t\" href=\"" + prefix + "text/ch2.html\" media-type=\"application/xhtml+xml\"/>"
           "<item id=\"f\" href=\"" + prefix + "fonts/a.ttf\" media-type=\"application/x-font-ttf\"/>"
           "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>"
           "</manifest><spine toc=\"ncx\"><itemref idref=\"t\"/></spine>"
           "<guide><reference type=\"text\" title=\"Start\" href=\"" + prefix + "text/ch2.html#start\"/></guide>"
           "<collection role=\"index\"><metadata/><link href=\"" + prefix + "index.xhtml\"/></collection>"
           "</package>";
}

// For each element with the given local name, in document order, the value of one attribute; an
// element without it adds an empty string, which keeps positions aligned.
std::vector<wxString> Attributes(const DomDocumentPtr& document, const wxString& element, const wxString& name)
{
    std::vector<wxString> values;
    for (const xercesc::DOMElement* found : DomUtil::GetElementsByLocalNameAnyNs(*document, element)) {
        values.push_back(Attribute(*found, name));
    }
    return values;
}

} // namespace

TEST(PerformNCXUpdatesTest, ContentSourcesGetTheBookRelativePathWithTheirFragment)
{
    // The NCX lies in /src/OEBPS with an empty new folder, and each content source is written
    // relative to the book's top: "text/ch2.html#p1" becomes "Text/ch2.html#p1".
    PerformNCXUpdates updater(NcxText, Updates(), "/src/OEBPS/toc.ncx", "");
    const DomDocumentPtr document = updater.Execute();
    ASSERT_TRUE(document);
    // The third source names no mapped file and keeps its old lower-case folder.
    EXPECT_EQ(Attributes(document, "content", "src"),
              (std::vector<wxString>{"Text/ch2.html#p1", "Text/ch%201.html", "text/gone.html"}));
}

TEST(PerformNCXUpdatesTest, TheHeadsLinksAndTheLabelsImagesFollowTheirFiles)
{
    wxString text = NcxText;
    // A head link and an image inside a label are added to the same NCX, and both resolve from
    // OEBPS.
    text.Replace("<head/>", "<head><link rel=\"stylesheet\" type=\"text/css\" href=\"styles/main.css\"/></head>");
    text.Replace("<text>One</text>", "<text>One</text><img src=\"images/cover.jpg\"/>");
    PerformNCXUpdates updater(text, Updates(), "/src/OEBPS/toc.ncx", "");
    const DomDocumentPtr document = updater.Execute();
    ASSERT_TRUE(document);
    EXPECT_EQ(Attributes(document, "link", "href"), std::vector<wxString>{"Styles/main.css"});
    EXPECT_EQ(Attributes(document, "img", "src"), std::vector<wxString>{"Images/cover.jpg"});
    // The content sources are still rewritten alongside the new link and image.
    EXPECT_EQ(Attributes(document, "content", "src").front(), "Text/ch2.html#p1");
}

TEST(PerformNCXUpdatesTest, MalformedTextGivesNoDocument)
{
    PerformNCXUpdates updater("<ncx><navMap>", Updates(), "/src/OEBPS/toc.ncx", "");
    // The navMap is never closed, so parsing fails and Execute gives a null pointer.
    EXPECT_FALSE(updater.Execute());
}

TEST(PerformOPFUpdatesTest, EveryHrefNamingAFileOfTheBookIsWrittenFromTheTop)
{
    const struct
    {
        const char* opfPath;
        const char* prefix;
    } cases[] = {
        {"/src/OEBPS/content.opf", ""},
        {"/src/OEBPS/package/content.opf", "../"}, // hrefs resolved against the package document's own folder
    };
    // From OEBPS the hrefs carry no prefix, and from OEBPS/package each carries "../". Both must
    // give the same top-relative values, so the package document's folder is used to resolve the
    // hrefs but not to write them.
    for (const auto& row : cases) {
        PerformOPFUpdates updater(OpfText(row.prefix), Updates(), row.opfPath, "");
        const DomDocumentPtr document = updater.Execute();
        ASSERT_TRUE(document) << row.opfPath;
        // toc.ncx keeps its href because the map lacks it.
        EXPECT_EQ(Attributes(document, "item", "href"),
                  (std::vector<wxString>{"Images/cover.jpg", "Text/ch2.html", "Fonts/a.ttf", "toc.ncx"}))
            << row.opfPath;
        EXPECT_EQ(Attributes(document, "reference", "href"), std::vector<wxString>{"Text/ch2.html#start"})
            << row.opfPath;
        // The metadata link to an outside record stays, and the collection link to index.xhtml
        // follows its file.
        EXPECT_EQ(Attributes(document, "link", "href"),
                  (std::vector<wxString>{"http://example.com/record.xml", "Text/index.xhtml"}))
            << row.opfPath;
        // idref holds an id, not a path, so it stays "t".
        EXPECT_EQ(Attributes(document, "itemref", "idref"), std::vector<wxString>{"t"}) << row.opfPath;
    }
}

TEST(PerformSVGUpdatesTest, ImagesLinksAndStylesAreWrittenFromTheSvgFilesNewFolder)
{
    // The CDATA style, the image's style attribute and both xlink:href links are rewritten, while
    // a web address and the same-document "#local" stay as written.
    const wxString svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                         "<style type=\"text/css\"><![CDATA[@import url(../styles/main.css);"
                         " @font-face { src: url(../fonts/b.woff) }]]></style>"
                         "<defs><g id=\"local\"/></defs>"
                         "<image xlink:href=\"cover.jpg\" style=\"mask: url(cover.jpg)\"/>"
                         "<image href=\"http://example.com/x.png\"/>"
                         "<a xlink:href=\"../text/ch2.html#n\"><text>on</text></a>"
                         "<use xlink:href=\"#local\"/></svg>";
    // From /src/OEBPS/images with Images as the new folder, cover.jpg, which sits beside page.svg,
    // becomes "../Images/cover.jpg".
    PerformSVGUpdates updater(svg, Updates(), "/src/OEBPS/images/page.svg", "Images");
    const DomDocumentPtr document = updater.Execute();
    ASSERT_TRUE(document);
    // Changed is true here because at least one reference was rewritten.
    EXPECT_TRUE(updater.Changed());
    // The second image has no xlink:href, so its slot reads empty; the plain-href check reads the
    // first image's slot the same way.
    EXPECT_EQ(Attributes(document, "image", "xlink:href"), (std::vector<wxString>{"../Images/cover.jpg", ""}));
    EXPECT_EQ(Attributes(document, "image", "href"), (std::vector<wxString>{"", "http://example.com/x.png"}));
    EXPECT_EQ(Attributes(document, "image", "style"), (std::vector<wxString>{"mask: url(../Images/cover.jpg)", ""}));
    EXPECT_EQ(Attributes(document, "a", "xlink:href"), std::vector<wxString>{"../Text/ch2.html#n"});
    EXPECT_EQ(Attributes(document, "use", "xlink:href"), std::vector<wxString>{"#local"});
    const xercesc::DOMElement* style = FirstElement(document, "style");
    ASSERT_NE(style, nullptr);
    // The style's CSS inside CDATA is rewritten like a style sheet: both the import and the font
    // url follow their files.
    EXPECT_EQ(Text(*style), "@import url(../Styles/main.css); @font-face { src: url(../Misc/b.woff) }");
}

TEST(PerformSVGUpdatesTest, AnSvgNamingNoMovedFileIsUnchanged)
{
    PerformSVGUpdates updater("<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"gone.png\"/></svg>", Updates(),
                              "/src/OEBPS/images/page.svg", "Images");
    // gone.png is not in the map; Execute still returns a document, and Changed stays false
    // because nothing was rewritten.
    EXPECT_TRUE(updater.Execute());
    EXPECT_FALSE(updater.Changed());
}
