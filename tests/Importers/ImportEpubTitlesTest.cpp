// Books whose pages come without a title, in the shapes the reading systems'
// own small test books have (fixed-layout pages with a viewport, right to
// left, an inline drawing, a navigation document without title), opened and
// saved as the File commands do: an EPUB 3 page gains no empty title, which
// epubcheck rejects, while an EPUB 2 page gets the title XHTML 1.1 requires;
// every page keeps its text and no saved book has more epubcheck errors
// than its source.
#include <functional>
#include <string>
#include <gtest/gtest.h>

#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::kDcNamespace;
using EpubTest::kOpfNamespace;
using EpubTest::RoundTrip;

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string XhtmlNs = "http://www.w3.org/1999/xhtml";
const std::string Viewport = "<meta name=\"viewport\" content=\"width=600, height=800\"/>";

std::string Html5Page(const std::string& head, const std::string& body)
{
    return Declaration + "<!DOCTYPE html>\n<html xmlns=\"" + XhtmlNs +
        "\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><meta charset=\"utf-8\"/>" + head + "</head><body>" + body +
        "</body></html>\n";
}

/// A fixed-layout EPUB 3 book of two pages and a navigation document, none
/// of them with a title (OEBPS/page1.xhtml, OEBPS/page2.xhtml, OEBPS/nav.xhtml).
BookFiles FixedLayout(const std::string& spineAttributes)
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("OEBPS/package.opf"));
    files.Set("OEBPS/package.opf",
              Declaration + "<package xmlns=\"" + kOpfNamespace +
                  "\" version=\"3.0\" unique-identifier=\"uid\" xml:lang=\"en\">\n  <metadata xmlns:dc=\"" +
                  kDcNamespace + "\">\n    <dc:identifier id=\"uid\">" + EpubTest::kUuid +
                  "</dc:identifier>\n    <dc:title>Tiny</dc:title>\n    <dc:language>en</dc:language>\n"
                  "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n"
                  "    <meta property=\"rendition:layout\">pre-paginated</meta>\n"
                  "  </metadata>\n  <manifest>\n"
                  "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                  "    <item id=\"p1\" href=\"page1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"p2\" href=\"page2.xhtml\" media-type=\"application/xhtml+xml\" properties=\"svg\"/>\n"
                  "    <item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n"
                  "  </manifest>\n  <spine" +
                  spineAttributes +
                  ">\n    <itemref idref=\"p1\"/>\n    <itemref idref=\"p2\"/>\n  </spine>\n</package>\n");
    files.Set("OEBPS/nav.xhtml",
              Html5Page("", "<nav epub:type=\"toc\"><ol><li><a href=\"page1.xhtml\">Page one</a></li>"
                            "<li><a href=\"page2.xhtml\">Page two</a></li></ol></nav>"));
    files.Set("OEBPS/page1.xhtml",
              Html5Page(Viewport + "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>",
                        "<div class=\"page\"><p>The first page.</p></div>"));
    files.Set("OEBPS/page2.xhtml",
              Html5Page(Viewport, "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"600\" "
                                  "height=\"800\" viewBox=\"0 0 600 800\"><rect width=\"600\" height=\"800\" "
                                  "fill=\"#eee\"/><text x=\"10\" y=\"40\">The second page.</text></svg>"));
    files.Set("OEBPS/style.css", "html, body { margin: 0; width: 600px; height: 800px; }\n");
    return files;
}

/// The standard EPUB 2 book whose first chapter has no title.
BookFiles Epub2WithoutTitle()
{
    BookFiles files = BookFiles::Standard();
    files.Set("OEBPS/Text/ch1.xhtml",
              Declaration + "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                            "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n<html xmlns=\"" +
                  XhtmlNs + "\"><head><meta name=\"author\" content=\"A\"/></head><body><h1>One</h1>"
                            "<p>Untitled chapter.</p></body></html>\n");
    return files;
}

class ImportEpubTitlesTest : public ::testing::Test
{
protected:
    TestSupport::ScopedTempDir m_dir;
    EpubTest::RecordingNotifier m_notifier;
};

} // namespace

TEST_F(ImportEpubTitlesTest, PagesWithoutTitleSaveValidInEachVersion)
{
    const struct
    {
        const char* what;
        std::function<BookFiles()> files;
        std::vector<std::string> pages; ///< the pages, by their path in the source
        const char* savedFolder;        ///< where the saved book keeps them
        const char* savedTitle;         ///< the title each saved page has; null for none
    } cases[] = {
        {"fixed layout", [] { return FixedLayout(""); }, {"OEBPS/nav.xhtml", "OEBPS/page1.xhtml", "OEBPS/page2.xhtml"},
         "OEBPS/Text/", nullptr},
        {"fixed layout, right to left", [] { return FixedLayout(" page-progression-direction=\"rtl\""); },
         {"OEBPS/nav.xhtml", "OEBPS/page1.xhtml", "OEBPS/page2.xhtml"}, "OEBPS/Text/", nullptr},
        {"EPUB 2 chapter without title", Epub2WithoutTitle, {"OEBPS/Text/ch1.xhtml"}, "OEBPS/Text/",
         "<title></title>"},
    };
    EpubTest::EpubcheckComparison epubcheck;
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BookFiles files = c.files();
        const RoundTrip book = EpubTest::OpenAndSave(files, m_dir.Path(), wxString::Format("titles%d", number++));
        ASSERT_TRUE(book.outcome.book) << wxJoin(book.told, '\n');
        ASSERT_TRUE(book.exported) << book.failureReason;
        epubcheck.Add(book, c.what);
        for (const std::string& page : c.pages) {
            SCOPED_TRACE(page);
            const std::string saved = c.savedFolder + page.substr(page.rfind('/') + 1);
            ASSERT_EQ(book.entries.count(saved), 1u);
            const wxString text = wxString::FromUTF8(book.entries.at(saved));
            if (c.savedTitle == nullptr) {
                EXPECT_FALSE(text.Contains("<title")) << text;
            } else {
                EXPECT_TRUE(text.Contains(c.savedTitle)) << text;
            }
            EXPECT_EQ(EpubTest::VisibleText(book.entries.at(saved)), EpubTest::VisibleText(files.Get(page)));
        }
    }
    epubcheck.ExpectNoMoreErrorsThanSources();
}
