// EPUB 3 packages that hold more than the editor itself writes (collections
// with metadata of their own) or whose reading order names nothing the
// editor can show, each opened and saved as the File commands do: the
// package is read as it stands, a saved book never has an empty spine, and
// each saved book has no more epubcheck errors than its source.
#include <functional>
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
using EpubTest::RoundTrip;

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string XhtmlNs = "http://www.w3.org/1999/xhtml";

std::string Page(const std::string& title, const std::string& body)
{
    return Declaration + "<!DOCTYPE html>\n<html xmlns=\"" + XhtmlNs + "\"><head><title>" + title +
        "</title></head><body>" + body + "</body></html>\n";
}

/// An EPUB 3 book, its package EPUB/package.opf: two chapters
/// (content_001.xhtml, content_002.xhtml) in the spine, a navigation
/// document and an NCX; its creator refined by a role, a metadata link to a
/// remote record. `afterSpine` goes between the spine and the package's end.
BookFiles KeptBook(const std::string& afterSpine = std::string())
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("EPUB/package.opf"));
    files.Set("EPUB/package.opf",
              Declaration + "<package xmlns=\"" + kOpfNamespace +
                  "\" version=\"3.0\" unique-identifier=\"uid\">\n  <metadata xmlns:dc=\"" + kDcNamespace +
                  "\">\n    <dc:identifier id=\"uid\">" + EpubTest::kUuid +
                  "</dc:identifier>\n    <dc:title>Kept</dc:title>\n    <dc:language>en</dc:language>\n"
                  "    <dc:creator id=\"author\">Ada Author</dc:creator>\n"
                  "    <meta refines=\"#author\" property=\"role\" scheme=\"marc:relators\">aut</meta>\n"
                  "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n"
                  "    <link rel=\"record\" href=\"https://example.org/records/kept.xml\" "
                  "media-type=\"application/marcxml+xml\"/>\n"
                  "  </metadata>\n  <manifest>\n"
                  "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
                  "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                  "    <item id=\"c1\" href=\"content_001.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"c2\" href=\"content_002.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"pic\" href=\"pic.png\" media-type=\"image/png\"/>\n"
                  "  </manifest>\n  <spine toc=\"ncx\">\n"
                  "    <itemref idref=\"c1\"/>\n    <itemref idref=\"c2\"/>\n  </spine>\n" +
                  afterSpine + "</package>\n");
    files.Set("EPUB/toc.ncx", EpubTest::Ncx(EpubTest::kUuid,
                                            {{"One", "content_001.xhtml"}, {"Two", "content_002.xhtml"}}));
    files.Set("EPUB/nav.xhtml",
              Declaration + "<!DOCTYPE html>\n<html xmlns=\"" + XhtmlNs +
                  "\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>Contents</title></head><body>"
                  "<nav epub:type=\"toc\"><ol><li><a href=\"content_001.xhtml\">One</a></li>"
                  "<li><a href=\"content_002.xhtml\">Two</a></li></ol></nav></body></html>\n");
    files.Set("EPUB/content_001.xhtml", Page("One", "<p>First.</p><p><img src=\"pic.png\" alt=\"a picture\"/></p>"));
    files.Set("EPUB/content_002.xhtml", Page("Two", "<p>Second.</p>"));
    files.Set("EPUB/pic.png", kPng);
    return files;
}

bool AnyContains(const wxArrayString& texts, const wxString& part)
{
    for (const wxString& text : texts) {
        if (text.Contains(part)) {
            return true;
        }
    }
    return false;
}

wxString Joined(const wxArrayString& texts)
{
    return wxJoin(texts, '\n', '\0');
}

class ImportEpubPackageKeptTest : public ::testing::Test
{
protected:
    TestSupport::ScopedTempDir m_dir;
    EpubTest::RecordingNotifier m_notifier;
};

} // namespace

TEST_F(ImportEpubPackageKeptTest, ACollectionIsKeptAsWrittenAndTheRestOfThePackageIsReadAsItStands)
{
    const struct
    {
        const char* what;
        std::string collection;
        const char* savedLink; ///< the collection's link as saved, which follows its chapter
        const char* ownMetadata; ///< what the collection's metadata holds, kept there
    } cases[] = {
        {"collection of an unknown role with metadata",
         "  <collection role=\"foo\">\n    <metadata><dc:title xmlns:dc=\"" + kDcNamespace +
             "\">Foo</dc:title></metadata>\n    <link href=\"content_001.xhtml\"/>\n  </collection>\n",
         "<link href=\"Text/content_001.xhtml\"", ">Foo</dc:title>"},
        {"nested index collections, metadata with a meta",
         "  <collection role=\"index\">\n    <metadata><meta property=\"dcterms:modified\">2001-01-01T00:00:00Z"
         "</meta></metadata>\n    <collection role=\"index-group\">\n      <link href=\"content_002.xhtml\"/>\n"
         "    </collection>\n  </collection>\n",
         "<link href=\"Text/content_002.xhtml\"", ">2001-01-01T00:00:00Z</meta>"},
    };
    EpubTest::EpubcheckComparison epubcheck;
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RoundTrip book = EpubTest::OpenAndSave(KeptBook(c.collection), m_dir.Path(),
                                                     wxString::Format("collection%d", number++));
        ASSERT_TRUE(book.outcome.book) << Joined(book.told);
        ASSERT_TRUE(book.exported) << book.failureReason;
        epubcheck.Add(book, c.what);
        const wxString opf = book.Entry("OEBPS/content.opf");
        EXPECT_FALSE(opf.Contains("forced to create a new one")) << opf;
        EXPECT_FALSE(AnyContains(book.outcome.warnings, "package document")) << Joined(book.outcome.warnings);
        EXPECT_TRUE(opf.Contains("version=\"3.0\"")) << opf;
        EXPECT_TRUE(opf.Contains("properties=\"nav\"")) << opf;
        EXPECT_EQ(book.package.spine, EpubTest::Names({"content_001.xhtml", "content_002.xhtml"})) << opf;
        EXPECT_TRUE(opf.Contains("<meta property=\"role\" refines=\"#author\" scheme=\"marc:relators\">aut</meta>") ||
                    opf.Contains("<meta refines=\"#author\" property=\"role\" scheme=\"marc:relators\">aut</meta>"))
            << opf;
        EXPECT_TRUE(opf.Contains("https://example.org/records/kept.xml")) << opf;
        // The collection's metadata describes the collection, not the book.
        auto titles = book.package.metadata.find("title");
        ASSERT_NE(titles, book.package.metadata.end()) << opf;
        EXPECT_EQ(Joined(titles->second), "Kept") << opf;
        EXPECT_TRUE(opf.Contains("<collection role=")) << opf;
        EXPECT_TRUE(opf.Contains(c.savedLink)) << opf;
        EXPECT_TRUE(opf.Mid(opf.find("<collection")).Contains(c.ownMetadata)) << opf;
        // The book's own modification date is the one the save writes, in the book's metadata.
        EXPECT_FALSE(opf.Contains("2020-01-01T00:00:00Z")) << opf;
        EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(book.entries), '\n'), "");
    }
    epubcheck.ExpectNoMoreErrorsThanSources();
}

namespace {

/// The book with a spine of one disk image whose fallback names an item whose file is missing.
BookFiles ForeignSpineItem()
{
    BookFiles files = KeptBook();
    files.Replace("EPUB/package.opf", "    <itemref idref=\"c1\"/>\n    <itemref idref=\"c2\"/>\n",
                  "    <itemref idref=\"dmg\"/>\n");
    files.Replace("EPUB/package.opf", "  </manifest>",
                  "    <item id=\"dmg\" href=\"foo.dmg\" media-type=\"application/x-apple-diskimage\" "
                  "fallback=\"gone\"/>\n"
                  "    <item id=\"gone\" href=\"gone.xhtml\" media-type=\"application/xhtml+xml\"/>\n  </manifest>");
    files.Set("EPUB/foo.dmg", "not really a disk image");
    return files;
}

} // namespace

TEST_F(ImportEpubPackageKeptTest, ABookIsNeverSavedWithAnEmptySpine)
{
    const struct
    {
        const char* what;
        std::function<void(BookFiles&)> change;
        const char* refusal; ///< a part of the refusal; null when the book opens
        wxArrayString spine; ///< the saved reading order when it opens
        bool checked = true; ///< the saved book is compared with its source by epubcheck
    } cases[] = {
        {"every chapter of the spine missing from the archive",
         [](BookFiles& files) { files.Remove("EPUB/content_001.xhtml").Remove("EPUB/content_002.xhtml"); },
         "every file its reading order (the spine of \"EPUB/package.opf\") names is missing from the book "
         "(\"content_001.xhtml\", \"content_002.xhtml\")",
         {}},
        {"the only spine item a foreign resource with a missing fallback", [](BookFiles& files) { files = ForeignSpineItem(); },
         nullptr, EpubTest::Names({"foo.dmg"})},
        {"the only spine item a missing foreign resource",
         [](BookFiles& files) {
             files = ForeignSpineItem();
             files.Remove("EPUB/foo.dmg");
         },
         "(\"foo.dmg\")", {}},
        {"an empty spine and no chapter file",
         [](BookFiles& files) {
             files.Replace("EPUB/package.opf", "    <itemref idref=\"c1\"/>\n    <itemref idref=\"c2\"/>\n", "");
             files.Remove("EPUB/content_001.xhtml").Remove("EPUB/content_002.xhtml").Remove("EPUB/nav.xhtml");
         },
         "lists none in its reading order (spine), and the book has no chapter file", {}},
        // The spine keeps what the book holds. (The table of contents still
        // names the missing chapter, now as a reference to a file the book
        // lacks instead of a missing manifest file: not compared here.)
        {"one chapter of two missing",
         [](BookFiles& files) { files.Remove("EPUB/content_001.xhtml"); }, nullptr,
         EpubTest::Names({"content_002.xhtml"}), false},
    };
    EpubTest::EpubcheckComparison epubcheck;
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BookFiles files = KeptBook();
        c.change(files);
        const RoundTrip book = EpubTest::OpenAndSave(files, m_dir.Path(), wxString::Format("spine%d", number++));
        if (c.refusal != nullptr) {
            EXPECT_FALSE(book.outcome.book);
            ASSERT_EQ(book.told.size(), 1u) << Joined(book.told);
            EXPECT_TRUE(book.told[0].Contains("The book holds no chapter to open")) << book.told[0];
            EXPECT_TRUE(book.told[0].Contains(c.refusal)) << book.told[0];
            continue;
        }
        ASSERT_TRUE(book.outcome.book) << Joined(book.told);
        ASSERT_TRUE(book.exported) << book.failureReason;
        if (c.checked) {
            epubcheck.Add(book, c.what);
        }
        const wxString opf = book.Entry("OEBPS/content.opf");
        EXPECT_EQ(book.package.spine, c.spine) << opf;
        EXPECT_FALSE(book.package.toc.empty()) << book.Entry("OEBPS/toc.ncx");
        for (const char* chapter : {"content_001.xhtml", "content_002.xhtml"}) {
            const std::string source = files.Get("EPUB/" + std::string(chapter));
            if (!source.empty()) {
                EXPECT_EQ(EpubTest::VisibleText(book.entries.at("OEBPS/Text/" + std::string(chapter))),
                          EpubTest::VisibleText(source))
                    << chapter;
            }
        }
        // A fallback naming an item left out goes with it, instead of naming nothing.
        EXPECT_FALSE(opf.Contains("fallback=")) << opf;
    }
    epubcheck.ExpectNoMoreErrorsThanSources();
}

TEST_F(ImportEpubPackageKeptTest, AnItemsFallbackAndMediaOverlayFollowTheItemsTheyNameOrGoWithThem)
{
    BookFiles files = KeptBook();
    // The second item of the first chapter's file stands for the first; the
    // overlay's file is missing, so the overlay goes.
    files.Replace("EPUB/package.opf", "  </manifest>",
                  "    <item id=\"again\" href=\"content_001.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"dmg\" href=\"foo.dmg\" media-type=\"application/x-apple-diskimage\" "
                  "fallback=\"again\"/>\n"
                  "    <item id=\"mo\" href=\"overlay.smil\" media-type=\"application/smil+xml\"/>\n  </manifest>");
    files.Replace("EPUB/package.opf", "<item id=\"c2\" href=\"content_002.xhtml\"",
                  "<item id=\"c2\" media-overlay=\"mo\" href=\"content_002.xhtml\"");
    files.Set("EPUB/foo.dmg", "not really a disk image");
    const RoundTrip book = EpubTest::OpenAndSave(files, m_dir.Path(), "follow");
    ASSERT_TRUE(book.outcome.book) << Joined(book.told);
    ASSERT_TRUE(book.exported) << book.failureReason;
    const wxString opf = book.Entry("OEBPS/content.opf");
    EXPECT_TRUE(opf.Contains("fallback=\"c1\"")) << opf;
    EXPECT_FALSE(opf.Contains("media-overlay=")) << opf;
    EXPECT_FALSE(opf.Contains("id=\"again\"")) << opf;
    EpubTest::EpubcheckComparison epubcheck;
    epubcheck.Add(book, "follow");
    epubcheck.ExpectNoMoreErrorsThanSources();
}
