// Small books whose files lie in folders other than the book's own, each
// opened and saved as the File commands do: every reference that resolved in
// the source resolves in the saved book, whatever file kind holds it and
// whatever file kind it names, and epubcheck finds no more errors than in
// the source.
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::kDcNamespace;
using EpubTest::kOpfNamespace;
using EpubTest::kPng;

namespace {

// The XML declaration that every generated package, NCX, chapter and SVG page here begins with;
// Xhtml and SvgPage prepend it themselves.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string XhtmlNs = "http://www.w3.org/1999/xhtml";
// SvgPage declares the xlink namespace on its root so that pictures can name images and chapters
// with xlink:href.
const std::string SvgNs = "http://www.w3.org/2000/svg";
const std::string XlinkNs = "http://www.w3.org/1999/xlink";
// Not a font a reader could draw with, but a file of its kind and name.
const std::string FakeWoff("wOFF\0\1\0\0 font bytes", 20);

using Item = EpubTest::ManifestItem;

/// A book under OEBPS whose package lists the items, reads the spine's ids in
/// order and ends with `afterSpine` (a guide, a collection); EPUB 3 when
/// `epub3`. The files themselves are set by the caller.
BookFiles SmallBook(bool epub3, const std::vector<Item>& items, const std::vector<std::string>& spine,
               const std::string& afterSpine = std::string())
{
    // Only mimetype, the container and the package are set here. The caller must Set every file
    // the manifest lists under OEBPS, each at a path relative to the package.
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("OEBPS/content.opf"));
    // The shared helpers turn the item list and spine ids into markup, which is spliced into the
    // package text below.
    const std::string manifest = EpubTest::ManifestItems(items);
    const std::string itemrefs = EpubTest::SpineItemrefs(spine);
    // unique-identifier points at the dc:identifier with id uid, and the NCX helpers below are
    // given the same urn:uuid value. The epub3 flag switches both the version attribute and the
    // dcterms:modified meta. The spine always names ncx as its toc, so every caller lists an item
    // with id ncx.
    files.Set("OEBPS/content.opf",
              Declaration + "<package xmlns=\"" + kOpfNamespace + "\" version=\"" + (epub3 ? "3.0" : "2.0") +
                  "\" unique-identifier=\"uid\">\n  <metadata xmlns:dc=\"" + kDcNamespace +
                  "\">\n    <dc:identifier id=\"uid\">urn:uuid:" + EpubTest::kUuid +
                  "</dc:identifier>\n    <dc:title>References</dc:title>\n    <dc:language>en</dc:language>\n" +
                  (epub3 ? "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n" : "") +
                  "  </metadata>\n  <manifest>\n" + manifest + "  </manifest>\n  <spine toc=\"ncx\">\n" + itemrefs +
                  "  </spine>\n" + afterSpine + "</package>\n");
    return files;
}

// With epub3 the page gets the HTML5 doctype and the epub namespace prefix, which Nav and the
// index page need for epub:type. Otherwise it gets the XHTML 1.1 doctype and no epub prefix.
std::string Xhtml(const std::string& title, const std::string& head, const std::string& body, bool epub3)
{
    return Declaration +
           (epub3 ? "<!DOCTYPE html>\n"
                  : "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                    "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n") +
           "<html xmlns=\"" + XhtmlNs + "\"" + (epub3 ? " xmlns:epub=\"http://www.idpf.org/2007/ops\"" : "") +
           "><head><title>" + title + "</title>" + head + "</head><body>" + body + "</body></html>\n";
}

// Every page is a fixed 600 by 800 canvas; callers supply only what goes inside the svg element.
std::string SvgPage(const std::string& inside)
{
    return Declaration + "<svg xmlns=\"" + SvgNs + "\" xmlns:xlink=\"" + XlinkNs +
           "\" version=\"1.1\" width=\"600\" height=\"800\" viewBox=\"0 0 600 800\">" + inside + "</svg>\n";
}

// Each pair is a label, then an href relative to nav.xhtml in OEBPS, written in order as list
// items of a toc nav. The page is always EPUB 3 so that epub:type is declared.
std::string Nav(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string items;
    for (const auto& [label, href] : entries) {
        items += "<li><a href=\"" + href + "\">" + label + "</a></li>";
    }
    return Xhtml("Contents", "", "<nav epub:type=\"toc\"><ol>" + items + "</ol></nav>", true);
}

/// Style sheets, a chapter's style element and style attribute naming a web
/// font, another sheet and an image, from folders the book does not have.
BookFiles StyleReferences()
{
    // Each file lies in a folder of its own kind, so every reference climbs with ../ except the
    // @import, which names a sibling sheet. The expected list for the saved book puts the sheets
    // in Styles, the font in Misc and the image in Images.
    BookFiles files = SmallBook(false,
                                {{"ncx", "toc.ncx", "application/x-dtbncx+xml", ""},
                                 {"ch1", "xhtml/ch1.xhtml", "application/xhtml+xml", ""},
                                 {"css", "css/style.css", "text/css", ""},
                                 {"more", "css/more.css", "text/css", ""},
                                 {"font", "fonts/serif-regular.woff", "application/font-woff", ""},
                                 {"bg", "images/bg.png", "image/png", ""}},
                                {"ch1"});
    files.Set("OEBPS/toc.ncx", EpubTest::Ncx(std::string("urn:uuid:") + EpubTest::kUuid, {{"One", "xhtml/ch1.xhtml"}}));
    // One sheet holds three forms of CSS reference: a quoted @import url, an unquoted url in
    // @font-face, and a single-quoted url in a background.
    files.Set("OEBPS/css/style.css", "@import url(\"more.css\");\n"
                                     "@font-face { font-family: \"Serif\"; src: url(../fonts/serif-regular.woff); }\n"
                                     "body { font-family: \"Serif\", serif; background: url('../images/bg.png'); }\n");
    files.Set("OEBPS/css/more.css", "p { margin: 0; }\n");
    files.Set("OEBPS/fonts/serif-regular.woff", FakeWoff);
    files.Set("OEBPS/images/bg.png", kPng);
    // The chapter names the font from a style element and the image from a style attribute, so
    // both inline forms are tested alongside the linked sheet.
    files.Set("OEBPS/xhtml/ch1.xhtml",
              Xhtml("One",
                    "<link href=\"../css/style.css\" rel=\"stylesheet\" type=\"text/css\"/>"
                    "<style type=\"text/css\">@font-face { font-family: \"Inline\"; "
                    "src: url(../fonts/serif-regular.woff); }</style>",
                    "<p style=\"background-image: url(../images/bg.png)\">One</p>", false));
    return files;
}

/// An SVG picture, shown by a chapter, that names an image, a style sheet, a
/// font and a chapter from its own folder.
BookFiles SvgReferences()
{
    // The SVG lies in svg/ and the PNG in raster/. After the save both are expected in Images, so
    // the picture's ../raster paths must come to name a file in its own folder.
    BookFiles files = SmallBook(false,
                                {{"ncx", "toc.ncx", "application/x-dtbncx+xml", ""},
                                 {"ch1", "xhtml/ch1.xhtml", "application/xhtml+xml", ""},
                                 {"pic", "svg/plate.svg", "image/svg+xml", ""},
                                 {"p3", "raster/p3.png", "image/png", ""},
                                 {"css", "css/plate.css", "text/css", ""},
                                 {"font", "fonts/serif-regular.woff", "application/font-woff", ""}},
                                {"ch1"});
    files.Set("OEBPS/toc.ncx", EpubTest::Ncx(std::string("urn:uuid:") + EpubTest::kUuid, {{"One", "xhtml/ch1.xhtml"}}));
    files.Set("OEBPS/xhtml/ch1.xhtml", Xhtml("One", "", "<p><img src=\"../svg/plate.svg\" alt=\"plate\"/></p>", false));
    // The CDATA style holds an @import and an @font-face. The rect's style pairs url(#g), which
    // names no file, with a url to the PNG. The link leads back to the chapter, so an SVG is
    // tested as a referrer of every kind.
    files.Set("OEBPS/svg/plate.svg",
              SvgPage("<style type=\"text/css\"><![CDATA[@import url(../css/plate.css);\n"
                      "@font-face { font-family: \"Serif\"; src: url(\"../fonts/serif-regular.woff\"); }]]></style>"
                      "<image xlink:href=\"../raster/p3.png\" x=\"0\" y=\"0\" width=\"600\" height=\"800\"/>"
                      "<rect width=\"10\" height=\"10\" style=\"fill: url(#g); mask: url(../raster/p3.png)\"/>"
                      "<a xlink:href=\"../xhtml/ch1.xhtml\"><text x=\"10\" y=\"20\">Plate</text></a>"));
    files.Set("OEBPS/raster/p3.png", kPng);
    files.Set("OEBPS/css/plate.css", "text { font-family: \"Serif\"; }\n");
    files.Set("OEBPS/fonts/serif-regular.woff", FakeWoff);
    return files;
}

/// A fixed-layout book of SVG pages and a picture page, whose NCX names only
/// those pages, in its navMap and in its pageList.
BookFiles FixedLayoutPages()
{
    // The spine holds only SVG pages and no XHTML. The expected list moves both pages and art.png
    // into Images and still wants the package to name page1.svg.
    BookFiles files = SmallBook(true,
                                {{"ncx", "toc.ncx", "application/x-dtbncx+xml", ""},
                                 {"nav", "nav.xhtml", "application/xhtml+xml", "nav"},
                                 {"page1", "pages/page1.svg", "image/svg+xml", ""},
                                 {"page2", "pages/page2.svg", "image/svg+xml", ""},
                                 {"art", "pages/art.png", "image/png", ""}},
                                {"page1", "page2"});
    files.Set("OEBPS/nav.xhtml", Nav({{"Cover", "pages/page1.svg"}, {"Plate", "pages/page2.svg"}}));
    files.Set("OEBPS/pages/page1.svg", SvgPage("<text x=\"10\" y=\"20\">Cover</text>"));
    // art.png is named from the page's own folder, so after both move into Images the same
    // relative name must still resolve.
    files.Set("OEBPS/pages/page2.svg",
              SvgPage("<image xlink:href=\"art.png\" x=\"0\" y=\"0\" width=\"600\" height=\"800\"/>"));
    files.Set("OEBPS/pages/art.png", kPng);
    // The NCX is written out in full because it carries a pageList besides the navMap. Both name
    // the same two pages with playOrder 1 and 2, so each page is referenced from two places in one
    // file.
    files.Set("OEBPS/toc.ncx",
              Declaration + "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
                            "  <head><meta name=\"dtb:uid\" content=\"urn:uuid:" + EpubTest::kUuid +
                  "\"/></head>\n  <docTitle><text>Pages</text></docTitle>\n  <navMap>\n"
                  "    <navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>Cover</text></navLabel>"
                  "<content src=\"pages/page1.svg\"/></navPoint>\n"
                  "    <navPoint id=\"n2\" playOrder=\"2\"><navLabel><text>Plate</text></navLabel>"
                  "<content src=\"pages/page2.svg\"/></navPoint>\n"
                  "  </navMap>\n  <pageList>\n"
                  "    <pageTarget id=\"pg1\" type=\"normal\" value=\"1\" playOrder=\"1\"><navLabel><text>1</text>"
                  "</navLabel><content src=\"pages/page1.svg\"/></pageTarget>\n"
                  "    <pageTarget id=\"pg2\" type=\"normal\" value=\"2\" playOrder=\"2\"><navLabel><text>2</text>"
                  "</navLabel><content src=\"pages/page2.svg\"/></pageTarget>\n"
                  "  </pageList>\n</ncx>\n");
    return files;
}

/// An EPUB 3 book with an index collection, whose link names the index.
BookFiles IndexCollection()
{
    // The collection is passed as afterSpine, so it follows the spine. Its link href is relative
    // to the package, and the save is expected to turn it into a reference from content.opf to
    // OEBPS/Text/index.xhtml.
    BookFiles files = SmallBook(true,
                                {{"ncx", "toc.ncx", "application/x-dtbncx+xml", ""},
                                 {"nav", "nav.xhtml", "application/xhtml+xml", "nav"},
                                 {"ch1", "xhtml/ch1.xhtml", "application/xhtml+xml", ""},
                                 {"index", "xhtml/index.xhtml", "application/xhtml+xml", ""}},
                                {"ch1", "index"},
                                "  <collection role=\"index\">\n    <link href=\"xhtml/index.xhtml\"/>\n"
                                "  </collection>\n");
    files.Set("OEBPS/toc.ncx", EpubTest::Ncx(std::string("urn:uuid:") + EpubTest::kUuid,
                                             {{"One", "xhtml/ch1.xhtml"}, {"Index", "xhtml/index.xhtml"}}));
    files.Set("OEBPS/nav.xhtml", Nav({{"One", "xhtml/ch1.xhtml"}, {"Index", "xhtml/index.xhtml"}}));
    files.Set("OEBPS/xhtml/ch1.xhtml", Xhtml("One", "", "<p id=\"apple\">Apples.</p>", true));
    // The index locator names ch1.xhtml#apple as a sibling. The expected reference is the bare
    // file, index.xhtml -> ch1.xhtml, because ResolvedReferences matches targets against entry
    // names.
    files.Set("OEBPS/xhtml/index.xhtml",
              Xhtml("Index", "",
                    "<section epub:type=\"index\"><ol><li epub:type=\"index-entry\">apple, "
                    "<a epub:type=\"index-locator\" href=\"ch1.xhtml#apple\">1</a></li></ol></section>",
                    true));
    return files;
}

std::set<wxString> ResolvedReferences(const EpubTest::Entries& entries)
{
    std::set<wxString> resolved;
    for (const EpubTest::BookReference& reference : EpubTest::InternalReferences(entries)) {
        if (entries.count(reference.target) != 0) {
            resolved.insert(wxString::FromUTF8(reference.referrer) + " -> " + wxString::FromUTF8(reference.target));
        }
    }
    return resolved;
}

} // namespace

TEST(ImportEpubReferencesTest, EveryReferenceOfEachFileKindResolvesAfterOpenAndSave)
{
    // resolved holds paths in the folders the save sorts files into: Text, Styles, Images and
    // Misc. The check is a subset: a resolved reference missing from the list does not fail.
    const struct
    {
        const char* name;
        BookFiles files;
        std::vector<const char*> resolved; ///< references of the saved book, "referrer -> target"
    } books[] = {
        {"style-sheets", StyleReferences(),
         {"OEBPS/Styles/style.css -> OEBPS/Styles/more.css", "OEBPS/Styles/style.css -> OEBPS/Misc/serif-regular.woff",
          "OEBPS/Styles/style.css -> OEBPS/Images/bg.png", "OEBPS/Text/ch1.xhtml -> OEBPS/Misc/serif-regular.woff",
          "OEBPS/Text/ch1.xhtml -> OEBPS/Images/bg.png"}},
        {"svg-file", SvgReferences(),
         {"OEBPS/Images/plate.svg -> OEBPS/Images/p3.png", "OEBPS/Images/plate.svg -> OEBPS/Styles/plate.css",
          "OEBPS/Images/plate.svg -> OEBPS/Misc/serif-regular.woff", "OEBPS/Images/plate.svg -> OEBPS/Text/ch1.xhtml",
          "OEBPS/Text/ch1.xhtml -> OEBPS/Images/plate.svg"}},
        {"fixed-layout", FixedLayoutPages(),
         {"OEBPS/toc.ncx -> OEBPS/Images/page1.svg", "OEBPS/toc.ncx -> OEBPS/Images/page2.svg",
          "OEBPS/Images/page2.svg -> OEBPS/Images/art.png", "OEBPS/content.opf -> OEBPS/Images/page1.svg"}},
        {"index-collection", IndexCollection(),
         {"OEBPS/content.opf -> OEBPS/Text/index.xhtml", "OEBPS/Text/index.xhtml -> OEBPS/Text/ch1.xhtml"}},
    };
    TestSupport::ScopedTempDir dir;
    EpubTest::EpubcheckComparison epubcheck;
    for (const auto& book : books) {
        SCOPED_TRACE(book.name);
        // Each book is saved under its own name in one temporary folder, so the four outputs lie
        // side by side without overwriting one another.
        const EpubTest::RoundTrip saved = EpubTest::OpenAndSave(book.files, dir.Path(), book.name);
        ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '\n').utf8_string();
        ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();
        // Unlike opening alone, the save must also leave the outcome's warnings empty; they are
        // printed joined by line breaks if not.
        EXPECT_TRUE(saved.outcome.warnings.empty()) << wxJoin(saved.outcome.warnings, '\n').utf8_string();

        // An empty join means no reference that resolved in the source entries fails in the saved
        // ones, whichever file holds it.
        EXPECT_EQ(wxJoin(EpubTest::ReferencesBrokenBySave(saved.sourceEntries, saved.entries), '\n').utf8_string(),
                  "");
        const std::set<wxString> resolved = ResolvedReferences(saved.entries);
        // Each listed reference must be among the resolved set exactly once; the set makes a count
        // above 1 impossible, so this tests presence.
        for (const char* reference : book.resolved) {
            EXPECT_EQ(resolved.count(reference), 1u) << reference;
        }
        // Each source and saved pair is collected here and compared only once, after the loop, so
        // a book that fails an earlier assertion is left out of the totals.
        epubcheck.Add(saved, book.name);
    }
    epubcheck.ExpectNoMoreErrorsThanSources();
}

// The check itself: a reference the save broke is named, one the source had
// broken already is not, whatever folder the save moved it to.
TEST(ImportEpubReferencesTest, OnlyReferencesThatTheSaveBrokeAreReported)
{
    // The source has a url(gone.png) inside a CSS comment, a url(missing.png) that names no entry,
    // an img that resolves to b/pic.png, an external link and a fragment-only link.
    const EpubTest::Entries source = {
        {"OEBPS/a/ch1.xhtml",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style>/* url(gone.png) */ p { background: "
         "url(missing.png) }</style></head><body><img src=\"../b/pic.png\"/><a href=\"http://x.org/y\">y</a>"
         "<a href=\"#top\">t</a></body></html>"},
        {"OEBPS/b/pic.png", "png"},
        {"OEBPS/b/s.css", "@import 'u.css'; p { background: url(pic.png) }"},
        {"OEBPS/b/u.css", ""},
    };
    // In the saved book missing.png is still unresolved, but it was unresolved in the source, so
    // it is not named. The img still says ../b/pic.png although pic.png now lies in Images, so it
    // is newly broken. s.css was rewritten to ../Images/pic.png and u.css moved beside it, so both
    // still resolve. broken.xml is new; its href and its entity-escaped url name nothing.
    const EpubTest::Entries saved = {
        {"OEBPS/Text/ch1.xhtml",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><style>p { background: url(missing.png) }</style>"
         "</head><body><img src=\"../b/pic.png\"/></body></html>"},
        {"OEBPS/Images/pic.png", "png"},
        {"OEBPS/Styles/s.css", "@import 'u.css'; p { background: url(../Images/pic.png) }"},
        {"OEBPS/Styles/u.css", ""},
        {"OEBPS/Misc/broken.xml", "<?xml version=\"1.0\"?><p href=\"x.html\" style=\"a: url(&quot;y.png&quot;)\">"},
    };
    // Each broken reference is one line of the form path: kind=value, with CSS references labelled
    // url. The url value comes out unescaped, y.png. Here both broken.xml lines precede the one
    // for ch1.xhtml.
    EXPECT_EQ(wxJoin(EpubTest::ReferencesBrokenBySave(source, saved), '\n').utf8_string(),
              "OEBPS/Misc/broken.xml: href=x.html\nOEBPS/Misc/broken.xml: url=y.png\n"
              "OEBPS/Text/ch1.xhtml: src=../b/pic.png");
}
