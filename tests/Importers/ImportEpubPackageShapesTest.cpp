// Books whose package document or files come in shapes the import has to
// repair or rebuild, each opened and saved as the File commands do: what a
// reader sees survives (every chapter's text, the metadata, the reading order
// where the source has one), every reference of the saved book names a file
// it holds, epubcheck finds no more errors than in the source, and the user
// is told when the package had to be repaired or made anew.
#include <functional>
#include <regex>
#include <gtest/gtest.h>

#include "Exporters/EpubPackageView.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::kDcNamespace;
using EpubTest::kOpfNamespace;
using EpubTest::kPng;
using EpubTest::Names;

namespace {

// Takes a loose EPUB 2 or EPUB 3 book, changes it in one way per Shape, and checks what the
// open-and-save round trip keeps. Loose builds the book, Shape::change alters it, and OpenAndSave
// yields a RoundTrip whose entries and parsed package the checks read. For each shape the test
// checks the spine against the shape's expected order, each chapter's visible text, that every
// manifest file is in the archive, that no reference is left unresolved, and the metadata and main
// identifier. It also checks the warnings against Shape::told and Shape::rebuilt. The comparison
// with epubcheck runs once, after every shape has been added.
const std::string Isbn = "9780306406157";

const std::string Svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"10\" height=\"10\">"
                        "<rect width=\"10\" height=\"10\"/></svg>\n";

// epub3 chooses the HTML5 or the XHTML 1.1 doctype. htmlAttributes is added only for EPUB 3; its
// default declares the epub prefix, and passing "" leaves that prefix undeclared. Each page links
// style/main.css relative to its own folder.
std::string Page(bool epub3, const std::string& title, const std::string& body,
                 const std::string& htmlAttributes = " xmlns:epub=\"http://www.idpf.org/2007/ops\"")
{
    const std::string doctype = epub3 ? "<!DOCTYPE html>\n"
                                      : "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                                        "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "<html xmlns=\"http://www.w3.org/1999/xhtml\"" +
        (epub3 ? htmlAttributes : std::string()) + ">\n<head>\n<title>" + title +
        "</title>\n<link href=\"style/main.css\" rel=\"stylesheet\" type=\"text/css\"/>\n</head>\n<body>\n" + body +
        "\n</body>\n</html>\n";
}

// The link's fragment "#two" resolves to the h1 id that ch2.xhtml holds, and "t1" is the target of
// the media overlay shape.
const std::string ChapterOneBody =
    "<h1>One</h1>\n<p id=\"t1\">First, <a href=\"ch2.xhtml#two\">then two</a>.</p>\n"
    "<p><img src=\"pics/pic.png\" alt=\"a picture\"/></p>";

// Two chapters whose reading order is the reverse of their names', with a
// style sheet and a picture in folders of their own beside the package
// document, so that the import moves every file and every reference with it.
BookFiles Loose(bool epub3)
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("OEBPS/content.opf"));
    files.Set("OEBPS/ch1.xhtml", Page(epub3, "One", ChapterOneBody));
    files.Set("OEBPS/ch2.xhtml", Page(epub3, "Two", "<h1 id=\"two\">Two</h1>\n<p>Second and last.</p>"));
    files.Set("OEBPS/style/main.css", "p { background-image: url(../pics/pic.png); }\n");
    files.Set("OEBPS/pics/pic.png", kPng);
    // The NCX lists Two before One, the same order as the spine.
    files.Set("OEBPS/toc.ncx",
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
                          "  <head><meta name=\"dtb:uid\" content=\"") +
                  EpubTest::kUuid +
                  "\"/></head>\n  <docTitle><text>Shapes</text></docTitle>\n  <navMap>\n"
                  "    <navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>Two</text></navLabel>"
                  "<content src=\"ch2.xhtml\"/></navPoint>\n"
                  "    <navPoint id=\"n2\" playOrder=\"2\"><navLabel><text>One</text></navLabel>"
                  "<content src=\"ch1.xhtml\"/></navPoint>\n"
                  "  </navMap>\n</ncx>\n");
    std::string metadata;
    std::string navItem;
    // EPUB 3 adds the navigation document and a dcterms:modified meta. EPUB 2 instead uses
    // opf:scheme and opf:role attributes, which is why metadata declares the opf prefix.
    if (epub3) {
        files.Set("OEBPS/nav.xhtml",
                  Page(true, "Contents",
                       "<nav epub:type=\"toc\"><ol><li><a href=\"ch2.xhtml\">Two</a></li>"
                       "<li><a href=\"ch1.xhtml\">One</a></li></ol></nav>"));
        metadata = std::string("    <dc:identifier id=\"BookId\">") + EpubTest::kUuid +
            "</dc:identifier>\n"
            "    <dc:identifier>" +
            Isbn +
            "</dc:identifier>\n"
            "    <dc:title>Shapes of Packages</dc:title>\n"
            "    <dc:creator>Ada Author</dc:creator>\n"
            "    <dc:creator>Bob Writer</dc:creator>\n"
            "    <dc:language>fr</dc:language>\n"
            "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n";
        navItem = "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n";
    } else {
        metadata = std::string("    <dc:identifier id=\"BookId\" opf:scheme=\"UUID\">") + EpubTest::kUuid +
            "</dc:identifier>\n"
            "    <dc:identifier opf:scheme=\"ISBN\">" +
            Isbn +
            "</dc:identifier>\n"
            "    <dc:title>Shapes of Packages</dc:title>\n"
            "    <dc:creator opf:role=\"aut\">Ada Author</dc:creator>\n"
            "    <dc:creator opf:role=\"aut\">Bob Writer</dc:creator>\n"
            "    <dc:language>fr</dc:language>\n";
    }
    // unique-identifier names BookId, the UUID identifier, which is why MainIdentifierOf must
    // return kUuid. The spine order ch2, ch1 is the sourceOrder that the test expects.
    files.Set("OEBPS/content.opf",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"" + kOpfNamespace + "\" version=\"" +
                  (epub3 ? "3.0" : "2.0") + "\" unique-identifier=\"BookId\">\n  <metadata xmlns:dc=\"" + kDcNamespace +
                  "\" xmlns:opf=\"" + kOpfNamespace + "\">\n" + metadata +
                  "  </metadata>\n  <manifest>\n"
                  "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n" +
                  navItem +
                  "    <item id=\"ch1\" href=\"ch1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"ch2\" href=\"ch2.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"css\" href=\"style/main.css\" media-type=\"text/css\"/>\n"
                  "    <item id=\"pic\" href=\"pics/pic.png\" media-type=\"image/png\"/>\n"
                  "  </manifest>\n  <spine toc=\"ncx\">\n"
                  "    <itemref idref=\"ch2\"/>\n    <itemref idref=\"ch1\"/>\n  </spine>\n</package>\n");
    return files;
}

void AddItem(BookFiles& files, const std::string& item)
{
    // The new item goes just before the "  </manifest>" text. No shape that adds items also splits
    // the manifest.
    files.Replace("OEBPS/content.opf", "  </manifest>", "    " + item + "\n  </manifest>");
}

// What a reader reads of a chapter: the text of its body, blanks left out
// (the cleaner may lay out the markup anew). Read from the text, not parsed:
// a source chapter here may use a prefix it never declares.
std::string VisibleText(const std::string& page)
{
    // The text runs from the first "<body" to the last "</body>". A missing or reversed pair gives
    // "(no body)", so two pages without a body still compare equal.
    const size_t body = page.find("<body");
    const size_t end = page.rfind("</body>");
    if (body == std::string::npos || end == std::string::npos || end < body) {
        return "(no body)";
    }
    // Stripping every tag leaves the text. For example, "<p>First, <a href=...>then two</a>.</p>"
    // becomes "First, then two.".
    std::string text = std::regex_replace(page.substr(body, end - body), std::regex("<[^>]*>"), "");
    // Entity and literal no-break spaces all become "~". The entity and literal forms then compare
    // equal, and they survive the removal of blanks that follows.
    text = std::regex_replace(text, std::regex("&#160;|&nbsp;|\xc2\xa0"), "~");
    text = std::regex_replace(text, std::regex("&amp;"), "&");
    // Removing every run of blanks makes "First, then two." into "First,thentwo.", so changes in
    // layout do not count as changes in text.
    return std::regex_replace(text, std::regex("[ \t\r\n]+"), "");
}

bool AnyContains(const wxArrayString& texts, const wxString& part)
{
    // An empty array gives false.
    for (const wxString& text : texts) {
        if (text.Contains(part)) {
            return true;
        }
    }
    return false;
}

/// One shape of book: how it differs from the loose book, the reading order
/// the saved book has, and what the user is told of its package.
struct Shape
{
    const char* what;
    bool epub3;
    // change edits a fresh copy of the loose book in place.
    std::function<void(BookFiles&)> change;
    // spine holds the file names of the saved reading order.
    wxArrayString spine;
    const char* told; ///< a part of a warning; null when nothing is said of the package
    bool rebuilt;     ///< the package is made anew from the book's files
};

class ImportEpubPackageShapesTest : public ::testing::Test
{
protected:
    TestSupport::ScopedTempDir m_dir;
    EpubTest::RecordingNotifier m_notifier;
};

} // namespace

TEST_F(ImportEpubPackageShapesTest, EveryShapeKeepsTextMetadataOrderAndReferencesAndIsReported)
{
    // The saved spine keeps the source's order when the package is repaired. When it is rebuilt,
    // the order follows the file names.
    const wxArrayString sourceOrder = Names({"ch2.xhtml", "ch1.xhtml"});
    const wxArrayString nameOrder = Names({"ch1.xhtml", "ch2.xhtml"});
    const Shape shapes[] = {
        {"no OPF namespace", false,
         [](BookFiles& files) {
             // Removing the default namespace from the package element leaves every OPF element
             // outside the OPF namespace.
             files.Replace("OEBPS/content.opf", "<package xmlns=\"" + kOpfNamespace + "\" ", "<package ");
         },
         sourceOrder, "moved into the OPF namespace", false},
        {"two manifests", false,
         [](BookFiles& files) {
             // Closing the manifest before ch2 and opening a second one gives two manifest
             // elements, whose items must be joined.
             files.Replace("OEBPS/content.opf", "    <item id=\"ch2\"", "  </manifest>\n  <manifest>\n    <item id=\"ch2\"");
         },
         sourceOrder, "2 manifest elements; their items were joined", false},
        {"no OPF namespace and two manifests", false,
         [](BookFiles& files) {
             files.Replace("OEBPS/content.opf", "<package xmlns=\"" + kOpfNamespace + "\" ", "<package ");
             files.Replace("OEBPS/content.opf", "    <item id=\"css\"", "  </manifest>\n  <manifest>\n    <item id=\"css\"");
         },
         sourceOrder, "joined into the first", false},
        {"empty spine with identifier", false,
         [](BookFiles& files) {
             // Removing both itemrefs leaves an empty spine element, so the package is rebuilt and
             // the spine falls back to nameOrder.
             files.Replace("OEBPS/content.opf", "    <itemref idref=\"ch2\"/>\n    <itemref idref=\"ch1\"/>\n", "");
         },
         nameOrder, "The OPF file does not contain a valid spine.", true},
        {"no spine at all", false,
         [](BookFiles& files) {
             // The whole spine element goes, together with its toc attribute.
             files.Replace("OEBPS/content.opf",
                           "  <spine toc=\"ncx\">\n    <itemref idref=\"ch2\"/>\n    <itemref idref=\"ch1\"/>\n  </spine>\n",
                           "");
         },
         nameOrder, "has no spine element in the OPF namespace, so a new one was made", true},
        {"undeclared epub: prefix", true,
         [](BookFiles& files) {
             // Passing "" as htmlAttributes leaves epub:type on an undeclared prefix. VisibleText
             // reads text rather than parsing, so it still works on this page.
             files.Set("OEBPS/ch1.xhtml",
                       Page(true, "One", "<section epub:type=\"chapter\">" + ChapterOneBody + "</section>", ""));
         },
         sourceOrder, nullptr, false},
        {"object data", false,
         [](BookFiles& files) {
             // The object element refers to an SVG file, which the shape adds both to the archive
             // and to the manifest, so that the reference resolves.
             files.Set("OEBPS/ch1.xhtml",
                       Page(false, "One",
                            ChapterOneBody + "\n<div><object data=\"pics/figure.svg\" type=\"image/svg+xml\" width=\"10\" "
                                             "height=\"10\"><p>A figure.</p></object></div>"));
             files.Set("OEBPS/pics/figure.svg", Svg);
             AddItem(files, "<item id=\"figure\" href=\"pics/figure.svg\" media-type=\"image/svg+xml\"/>");
         },
         sourceOrder, nullptr, false},
        {"video poster and src", true,
         [](BookFiles& files) {
             files.Set("OEBPS/ch1.xhtml",
                       Page(true, "One",
                            ChapterOneBody + "\n<video src=\"media/clip.mp4\" poster=\"pics/pic.png\" "
                                             "controls=\"controls\"><p>No video here.</p></video>"));
             // The explicit length of 12 keeps the embedded zero bytes, which a plain C string
             // would end at. The literal is split so that the hex escape \x18 does not take in the
             // hex digit 'f' after it.
             files.Set("OEBPS/media/clip.mp4", std::string("\0\0\0\x18" "ftypmp42", 12));
             AddItem(files, "<item id=\"clip\" href=\"media/clip.mp4\" media-type=\"video/mp4\"/>");
         },
         sourceOrder, nullptr, false},
        {"page whose name has another ending", false,
         [](BookFiles& files) {
             files.Set("OEBPS/extra.xht", Page(false, "Extra", "<p><a href=\"ch1.xhtml#t1\">back</a></p>\n"
                                                               "<p><img src=\"pics/pic.png\" alt=\"again\"/></p>"));
             AddItem(files, "<item id=\"extra\" href=\"extra.xht\" media-type=\"application/xhtml+xml\"/>");
         },
         sourceOrder, nullptr, false},
        {"media overlay", true,
         [](BookFiles& files) {
             // The overlay's references are relative to overlays/, so "../ch1.xhtml#t1" points at
             // the paragraph with id t1 in the first chapter.
             files.Set("OEBPS/overlays/ch1.smil",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<smil xmlns=\"http://www.w3.org/ns/SMIL\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
                       "version=\"3.0\">\n<body>\n<seq id=\"s1\" epub:textref=\"../ch1.xhtml#t1\">\n"
                       "<par id=\"p1\"><text src=\"../ch1.xhtml#t1\"/>"
                       "<audio src=\"../sound/ch1.mp3\" clipBegin=\"0s\" clipEnd=\"1s\"/></par>\n"
                       "</seq>\n</body>\n</smil>\n");
             // The length 10 keeps the zero bytes, as with the video file.
             files.Set("OEBPS/sound/ch1.mp3", std::string("ID3\x03\0\0\0\0\0\0", 10));
             AddItem(files, "<item id=\"mo1\" href=\"overlays/ch1.smil\" media-type=\"application/smil+xml\"/>");
             AddItem(files, "<item id=\"audio1\" href=\"sound/ch1.mp3\" media-type=\"audio/mpeg\"/>");
             // The overlay is attached to ch1 by a media-overlay attribute on its manifest item.
             files.Replace("OEBPS/content.opf", "<item id=\"ch1\" href=\"ch1.xhtml\"",
                           "<item id=\"ch1\" media-overlay=\"mo1\" href=\"ch1.xhtml\"");
             // Two media:duration metas are added: one refines mo1, and one has no refines.
             files.Replace("OEBPS/content.opf", "  </metadata>",
                           "    <meta property=\"media:duration\" refines=\"#mo1\">0:00:01.000</meta>\n"
                           "    <meta property=\"media:duration\">0:00:01.000</meta>\n  </metadata>");
         },
         sourceOrder, nullptr, false},
    };

    EpubTest::EpubcheckComparison epubcheck;
    int number = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        // Each shape starts from a fresh loose book, so no change carries over to the next.
        BookFiles files = Loose(shape.epub3);
        shape.change(files);
        const EpubTest::RoundTrip book =
            EpubTest::OpenAndSave(files, m_dir.Path(), wxString::Format("shape%d", number++));
        // An ASSERT inside the loop ends the whole test, including the later shapes and the
        // epubcheck comparison.
        ASSERT_TRUE(book.outcome.book) << wxJoin(book.told, '|').utf8_string();
        ASSERT_TRUE(book.exported) << book.failureReason.utf8_string();
        epubcheck.Add(book, shape.what);
        const EpubTest::Outcome& outcome = book.outcome;
        EpubTest::Entries entries = book.entries;
        // The entries are copied so that operator[] can be used: a missing entry reads as an empty
        // string rather than throwing.
        const wxString opf = wxString::FromUTF8(entries["OEBPS/content.opf"]);
        const EpubPackageView::Package& saved = book.package;
        ASSERT_TRUE(saved.problem.empty()) << saved.problem;

        // Reading order, and the text of every chapter.
        EXPECT_EQ(saved.spine, shape.spine) << opf;
        for (const char* chapter : {"ch1.xhtml", "ch2.xhtml"}) {
            // Saved chapters live under OEBPS/Text/, while the sources sit directly in OEBPS/.
            const std::string text = VisibleText(entries["OEBPS/Text/" + std::string(chapter)]);
            EXPECT_EQ(text, VisibleText(files.Get("OEBPS/" + std::string(chapter)))) << chapter;
        }

        // Every reference names a file of the book.
        for (const EpubPackageView::ManifestFile& file : saved.manifest) {
            EXPECT_TRUE(file.inArchive) << file.path.utf8_string();
        }
        EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(entries), '\n').utf8_string(), "");

        // The metadata.
        auto values = [&saved](const char* field) {
            auto found = saved.metadata.find(field);
            return found == saved.metadata.end() ? wxString() : wxJoin(found->second, '|');
        };
        EXPECT_EQ(values("title"), "Shapes of Packages") << opf;
        EXPECT_EQ(values("creator"), "Ada Author|Bob Writer") << opf;
        EXPECT_EQ(values("language"), "fr") << opf;
        EXPECT_EQ(values("identifier"), wxString(EpubTest::kUuid) + "|" + Isbn) << opf;
        EXPECT_EQ(EpubTest::MainIdentifierOf(opf), EpubTest::kUuid) << opf;

        // What the user is told.
        EXPECT_EQ(opf.Contains("forced to create a new one"), shape.rebuilt) << opf;
        if (shape.told != nullptr) {
            EXPECT_TRUE(AnyContains(outcome.warnings, shape.told)) << wxJoin(outcome.warnings, '\n').utf8_string();
            // A repaired or rebuilt book opens as modified.
            EXPECT_TRUE(outcome.book->IsModified());
            // A package made anew is said as the book opens, not only kept among the warnings.
            EXPECT_EQ(AnyContains(book.told, shape.told), shape.rebuilt)
                << wxJoin(book.told, '\n').utf8_string();
        } else {
            // With told null, no warning may mention the package document or markup that is not
            // well formed.
            EXPECT_FALSE(AnyContains(outcome.warnings, "package document")) << wxJoin(outcome.warnings, '\n');
            EXPECT_FALSE(AnyContains(outcome.warnings, "not well formed")) << wxJoin(outcome.warnings, '\n');
        }
    }

    epubcheck.ExpectNoMoreErrorsThanSources();
}
