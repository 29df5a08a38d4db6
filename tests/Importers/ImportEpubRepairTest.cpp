// Books of the shapes real books come in (made by other tools, or invalid in
// ways readers forgive) are opened and saved, and the saved book keeps what a
// reader sees of the source: reading order, files, table of contents, metadata.
#include <gtest/gtest.h>
#include <wx/regex.h>

#include "BookModel/FolderKeeper.h"
#include "Exporters/EpubPackageView.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Xml/HtmlCleaner.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::ChapterNames;
using EpubTest::kDcNamespace;
using EpubTest::kOpfNamespace;
using EpubTest::MainIdentifierOf;
using EpubTest::Names;
using EpubTest::Ncx;
using EpubTest::Outcome;

namespace {

// A manual as some tools write it: the OPF elements in a default namespace
// but the metadata element prefixed, a unique-identifier that names no
// element (the identifier the NCX carries has another id), and several
// manifest items per file, each named by a fragment and each with an itemref.
BookFiles Manual()
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("OEBPS/content.opf"));
    // The reading order runs index, section_a1, section_a2, section_b1, about-manual, which is not
    // the sorted order of the names. The first test expects the saved spine to keep exactly this
    // order.
    const char* const chapters[] = {"index", "section_a1", "section_a2", "section_b1", "about-manual"};
    std::string items;
    std::string itemrefs;
    std::vector<std::pair<std::string, std::string>> toc;
    for (const char* chapter : chapters) {
        const std::string file = std::string(chapter) + ".xhtml";
        files.Set("OEBPS/" + file, EpubTest::Chapter(chapter, "<h1 id=\"o8\">" + std::string(chapter) +
                                                                  "</h1><p id=\"o9\">text</p>"));
        // Every item id except index's is the whole file name, dot included, such as
        // "section_a2.xhtml". The first test expects both "id=\"index\"" and
        // "id=\"section_a2.xhtml\"" to survive the save.
        const std::string id = file == "index.xhtml" ? std::string("index") : file;
        items += "    <item id=\"" + id + "\" href=\"" + file + "\" media-type=\"application/xhtml+xml\"/>\n";
        itemrefs += "    <itemref idref=\"" + id + "\"/>\n";
        // Each chapter gets one NCX entry pointing at the bare file, the fragment files included,
        // so the NCX never names the fragment items.
        toc.emplace_back(chapter, file);
        if (file == "about-manual.xhtml" || file == "section_a1.xhtml") {
            // The fragment items stand where the file's first item would.
            items.erase(items.rfind("    <item"));
            itemrefs.erase(itemrefs.rfind("    <itemref"));
            // Both fragments go into the manifest and the spine in order, so about-manual.xhtml
            // ends up with two items and two itemrefs. The first test expects it once in the spine
            // and no saved href beginning "about-manual.xhtml#".
            for (const char* fragment : {"#o8", "#o9"}) {
                items += "    <item id=\"" + file + fragment + "\" href=\"" + file + fragment +
                    "\" media-type=\"application/xhtml+xml\"/>\n";
                itemrefs += "    <itemref idref=\"" + file + fragment + "\"/>\n";
            }
        }
    }
    // The NCX carries kUuid, the value of the identifier whose id is "pub-id", while the
    // unique-identifier below says "bookid". The first test expects kUuid to become the saved main
    // identifier.
    files.Set("OEBPS/toc.ncx", Ncx(EpubTest::kUuid, toc));
    // The ISBN identifier comes first in document order, so taking the first dc:identifier as the
    // main one would pick it instead of the UUID. The guide reference of type toc must also
    // survive the save.
    files.Set("OEBPS/content.opf",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"" + kOpfNamespace +
                  "\" version=\"2.0\" unique-identifier=\"bookid\">\n"
                  "  <opf:metadata xmlns:opf=\"" +
                  kOpfNamespace + "\" xmlns:dc=\"" + kDcNamespace +
                  "\">\n"
                  "    <dc:identifier id=\"isbn\" opf:scheme=\"ISBN\">9780306406157</dc:identifier>\n"
                  "    <dc:identifier id=\"pub-id\" opf:scheme=\"UUID\">" +
                  EpubTest::kUuid +
                  "</dc:identifier>\n"
                  "    <dc:title>The Debian Manual</dc:title>\n"
                  "    <dc:creator opf:role=\"aut\">Debian Writers</dc:creator>\n"
                  "    <dc:language>en</dc:language>\n"
                  "  </opf:metadata>\n  <manifest>\n"
                  "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n" +
                  items + "  </manifest>\n  <spine toc=\"ncx\">\n" + itemrefs +
                  "  </spine>\n  <guide>\n"
                  "    <reference type=\"toc\" title=\"Contents\" href=\"index.xhtml\"/>\n"
                  "  </guide>\n</package>\n");
    return files;
}

// Three chapters whose file names sort away from their reading order; the
// unique-identifier names no element, and the identifier has no id.
BookFiles CoverFirst(const std::string& identifiers)
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("content.opf"));
    // Sorted by name these come chapter-a, chapter-b, titlepage, yet the spine below lists
    // titlepage first. A save that ordered chapters by name would therefore fail the spine check.
    for (const char* name : {"titlepage", "chapter-a", "chapter-b"}) {
        files.Set(std::string("Text/") + name + ".xhtml", EpubTest::Chapter(name, "<p>" + std::string(name) + "</p>"));
    }
    // The NCX lists only two of the three chapters; chapter-b is reachable through the spine
    // alone.
    files.Set("toc.ncx", Ncx(EpubTest::kUuid, {{"Cover", "Text/titlepage.xhtml"}, {"A", "Text/chapter-a.xhtml"}}));
    // The caller's identifiers text goes in as given, just before the title: one dc:identifier
    // with no id, or nothing at all. The cover meta names the titlepage item, which is an XHTML
    // file, and the guide's cover reference points at the same file.
    files.Set("content.opf",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"" + kOpfNamespace +
                  "\" version=\"2.0\" unique-identifier=\"uid\">\n  <metadata xmlns:opf=\"" + kOpfNamespace +
                  "\" xmlns:dc=\"" + kDcNamespace + "\">\n" + identifiers +
                  "    <dc:title>Cover First</dc:title>\n    <dc:language>en</dc:language>\n"
                  "    <meta name=\"cover\" content=\"titlepage\"/>\n"
                  "  </metadata>\n  <manifest>\n"
                  "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
                  "    <item id=\"titlepage\" href=\"Text/titlepage.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"a\" href=\"Text/chapter-a.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"b\" href=\"Text/chapter-b.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "  </manifest>\n  <spine toc=\"ncx\">\n    <itemref idref=\"titlepage\"/>\n"
                  "    <itemref idref=\"a\"/>\n    <itemref idref=\"b\"/>\n  </spine>\n"
                  "  <guide><reference type=\"cover\" title=\"Cover\" href=\"Text/titlepage.xhtml\"/></guide>\n"
                  "</package>\n");
    return files;
}

// An EPUB 3 book: chapters without DOCTYPE (one with the HTML5 DOCTYPE),
// non-breaking spaces, a navigation document, and an NCX without DOCTYPE.
BookFiles Epub3(bool withNcx)
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("EPUB/package.opf"));
    // The XML declaration is shared by all three chapters; only nav.xhtml and two.xhtml add the
    // HTML5 DOCTYPE, while one.xhtml has none.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string html = "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">";
    files.Set("EPUB/nav.xhtml", head + "<!DOCTYPE html>\n" + html +
                                    "<head><title>Nav</title></head><body><nav epub:type=\"toc\"><ol>"
                                    "<li><a href=\"one.xhtml\">One</a></li><li><a href=\"two.xhtml\">Two</a></li>"
                                    "</ol></nav></body></html>\n");
    // The literal is split after the two escaped bytes because "c" is a hex digit and would
    // otherwise extend the \xa0 escape. The paragraph thus holds one &#160; reference and one raw
    // UTF-8 non-breaking space, and the test counts two &#160; in the saved file.
    files.Set("EPUB/one.xhtml", head + html + "<head><title>One</title></head><body><p>a&#160;b\xc2\xa0" "c</p></body></html>\n");
    files.Set("EPUB/two.xhtml",
              head + "<!DOCTYPE html>\n" + html + "<head><title>Two</title></head><body><p>x&#160;y</p></body></html>\n");
    std::string ncxItem;
    // Without the NCX, neither the file, nor its manifest item, nor the spine's toc attribute is
    // written, so the import must make an NCX of its own.
    if (withNcx) {
        files.Set("EPUB/toc.ncx", Ncx(EpubTest::kUuid, {{"One", "one.xhtml"}, {"Two", "two.xhtml"}}));
        ncxItem = "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n";
    }
    // The test checks that the saved package still says version="3.0".
    files.Set("EPUB/package.opf",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"" + kOpfNamespace +
                  "\" version=\"3.0\" unique-identifier=\"uid\">\n  <metadata xmlns:dc=\"" + kDcNamespace +
                  "\">\n    <dc:identifier id=\"uid\">" + EpubTest::kUuid +
                  "</dc:identifier>\n    <dc:title>Three</dc:title>\n    <dc:language>en</dc:language>\n"
                  "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n"
                  "  </metadata>\n  <manifest>\n" +
                  ncxItem +
                  "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                  "    <item id=\"one\" href=\"one.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"two\" href=\"two.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "  </manifest>\n  <spine" +
                  (withNcx ? " toc=\"ncx\"" : "") +
                  ">\n    <itemref idref=\"one\"/>\n    <itemref idref=\"two\"/>\n  </spine>\n</package>\n");
    return files;
}

/// A book opened and saved as the File commands do.
struct Saved
{
    // The import's result; its book is null when the import refused the source.
    Outcome outcome;
    // Where the saved archive was written.
    wxString path;
    // The saved archive read back as spine, manifest and toc; its problem field is empty when the
    // archive read without trouble.
    EpubPackageView::Package package;
    // Every saved archive entry, keyed by its path inside the archive, holding raw bytes.
    std::map<std::string, std::string> entries;
    // The saved book keeps its package at OEBPS/content.opf whatever the source's path was, as
    // Epub3's EPUB/package.opf shows.
    wxString opf;
};

class ImportEpubRepairTest : public ::testing::Test
{
protected:
    // Runs the shared round trip in the fixture's temporary folder. The name keeps separate books
    // of one test apart, as the two Epub3 variants show.
    Saved OpenAndSave(const BookFiles& files, const wxString& name = "book")
    {
        const EpubTest::RoundTrip book = EpubTest::OpenAndSave(files, m_dir.Path(), name);
        Saved saved;
        saved.outcome = book.outcome;
        // A refusal is recorded as a test failure listing the import's messages joined by '|'. The
        // returned Saved has a null book, so each caller's ASSERT_TRUE on it ends the case there.
        if (!saved.outcome.book) {
            ADD_FAILURE() << "refused: " << wxJoin(book.told, '|').utf8_string();
            return saved;
        }
        EXPECT_TRUE(book.exported) << book.failureReason.utf8_string();
        saved.path = book.path;
        // When the export reports failure, the package is still read from the path, so the problem
        // field and the checks after it show what reached the disk.
        saved.package = book.exported ? book.package : EpubPackageView::Read(book.path);
        EXPECT_TRUE(saved.package.problem.empty()) << saved.package.problem;
        saved.entries = book.entries;
        // The map's operator[] inserts an empty entry when the archive has no such name. A missing
        // package then shows up as empty text, and every Contains check on it fails.
        saved.opf = wxString::FromUTF8(saved.entries["OEBPS/content.opf"]);
        return saved;
    }

    // Holds every source and saved archive of a test; tests name files inside it with Join.
    TestSupport::ScopedTempDir m_dir;
    // Built with the fixture, before any test body runs an import, so it records everything the
    // import reports. Tests that import directly read its messages.
    EpubTest::RecordingNotifier m_notifier;
};

// Counts non-overlapping occurrences: each search resumes just past the last match, so
// Count("aaaa", "aa") is 2, not 3.
int Count(const wxString& text, const wxString& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != wxString::npos; at = text.find(part, at + part.length())) {
        ++count;
    }
    return count;
}

} // namespace

TEST_F(ImportEpubRepairTest, APackageWithoutMainIdentifierKeepsItsReadingOrderMetadataGuideAndIds)
{
    struct Case
    {
        const char* what;
        BookFiles files;
        wxArrayString spine;
        wxString mainIdentifier; ///< empty: a new UUID
        // Texts that must appear somewhere in the saved package: metadata values, guide references
        // and ids.
        wxArrayString keptTexts;
    };
    // The three cases go from an identifier with an id that unique-identifier fails to name, to an
    // identifier with no id, to no identifier. Only the last case leaves the import to make a new
    // one.
    const Case cases[] = {
        {"manual with fragment items and a prefixed metadata element", Manual(),
         Names({"index.xhtml", "section_a1.xhtml", "section_a2.xhtml", "section_b1.xhtml", "about-manual.xhtml"}),
         EpubTest::kUuid,
         Names({"The Debian Manual", "Debian Writers", "9780306406157", "type=\"toc\"", "id=\"index\"",
                "id=\"section_a2.xhtml\""})},
        {"identifier without id",
         CoverFirst(std::string("    <dc:identifier>") + EpubTest::kUuid + "</dc:identifier>\n"),
         Names({"titlepage.xhtml", "chapter-a.xhtml", "chapter-b.xhtml"}), EpubTest::kUuid,
         Names({"Cover First", "type=\"cover\"", "id=\"titlepage\"", "name=\"cover\""})},
        {"no identifier at all", CoverFirst(""), Names({"titlepage.xhtml", "chapter-a.xhtml", "chapter-b.xhtml"}),
         wxString(), Names({"Cover First", "type=\"cover\"", "id=\"titlepage\""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Saved saved = OpenAndSave(c.files);
        // Everything after this line dereferences the book, so a null book must stop the case
        // here.
        ASSERT_TRUE(saved.outcome.book);

        EXPECT_EQ(saved.package.spine, c.spine) << saved.opf;
        // The book model's chapter order must agree with the written spine, not only the
        // archive's.
        EXPECT_EQ(ChapterNames(*saved.outcome.book), c.spine);
        // That phrase must not appear in any saved package, even where the source had no
        // identifier at all.
        EXPECT_FALSE(saved.opf.Contains("forced to create a new one")) << saved.opf;
        EXPECT_FALSE(saved.opf.Contains("href=\"about-manual.xhtml#")) << saved.opf; // an item names a file
        for (const wxString& kept : c.keptTexts) {
            EXPECT_TRUE(saved.opf.Contains(kept)) << kept << "\n" << saved.opf;
        }
        const wxString main = MainIdentifierOf(saved.opf);
        // An empty expected value only asks that a new identifier in urn:uuid form was made, since
        // its value cannot be known in advance.
        if (c.mainIdentifier.empty()) {
            EXPECT_TRUE(main.StartsWith("urn:uuid:")) << saved.opf;
        } else {
            EXPECT_EQ(main, c.mainIdentifier) << saved.opf;
        }
        // The open book's main identifier must equal the one written, so the model and the file
        // agree.
        EXPECT_EQ(saved.outcome.book->GetOpfResource()->GetMainIdentifierValue(), main);
    }
}

TEST_F(ImportEpubRepairTest, ANewNcxCarriesTheMainIdentifierThePackageWasGiven)
{
    // Two packages: one whose only identifier, "isbn-123", has no id, and one with no identifier.
    // In both, unique-identifier names no element.
    for (const std::string& identifiers : {std::string("    <dc:identifier>isbn-123</dc:identifier>\n"), std::string()}) {
        SCOPED_TRACE(identifiers.empty() ? "no identifier at all" : "identifier without id");
        BookFiles files = CoverFirst(identifiers);
        // Removing the NCX and its manifest item forces the import to write a new NCX, whose
        // dtb:uid is under test.
        files.Remove("toc.ncx");
        files.Replace("content.opf",
                      "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n", "");
        Saved saved = OpenAndSave(files);
        ASSERT_TRUE(saved.outcome.book);

        const wxString ncx = wxString::FromUTF8(saved.entries["OEBPS/toc.ncx"]);
        // Matches the meta element named dtb:uid whatever its attribute order; GetMatch with index
        // 0 returns the whole tag.
        wxRegEx meta("<meta[^>]*name=\"dtb:uid\"[^>]*>");
        ASSERT_TRUE(meta.Matches(ncx)) << ncx;
        const wxString uidMeta = meta.GetMatch(ncx, 0);
        // Group 1 of this pattern is the value of the content attribute inside that tag.
        wxRegEx content("content=\"([^\"]*)\"");
        ASSERT_TRUE(content.Matches(uidMeta)) << ncx;
        const wxString main = MainIdentifierOf(saved.opf);
        EXPECT_EQ(content.GetMatch(uidMeta, 1), main) << ncx << "\n" << saved.opf;
        // The id-less "isbn-123" is kept as the main identifier; with no identifier at all, the
        // main one is a new urn:uuid.
        EXPECT_TRUE(identifiers.empty() ? main.StartsWith("urn:uuid:") : main == "isbn-123") << saved.opf;
    }
}

TEST_F(ImportEpubRepairTest, Epub3ChaptersKeepTheirDoctypeAndTheNcxDeclaresNoDtd)
{
    // Collects pairs of source and saved archives. After the loop it checks that epubcheck finds
    // no more errors in any saved book than in its source.
    EpubTest::EpubcheckComparison epubcheck;
    for (bool withNcx : {true, false}) {
        SCOPED_TRACE(withNcx ? "with its own NCX" : "with a new NCX");
        // Distinct names keep the two round trips from writing over each other in the shared
        // folder.
        const wxString name = withNcx ? "epub3" : "epub3-no-ncx";
        Saved saved = OpenAndSave(Epub3(withNcx), name);
        ASSERT_TRUE(saved.outcome.book);
        epubcheck.Add(m_dir.Join(name + ".epub"), saved.path);

        // The saved book keeps chapters under OEBPS/Text, whatever folder the source used.
        const wxString one = wxString::FromUTF8(saved.entries["OEBPS/Text/one.xhtml"]);
        const wxString two = wxString::FromUTF8(saved.entries["OEBPS/Text/two.xhtml"]);
        const wxString ncx = wxString::FromUTF8(saved.entries["OEBPS/toc.ncx"]);
        // one.xhtml had no DOCTYPE and must not gain one. Both of its non-breaking spaces must be
        // written as &#160;, because no DTD here would declare &nbsp;.
        EXPECT_FALSE(one.Contains("<!DOCTYPE")) << one;
        EXPECT_EQ(Count(one, "&#160;"), 2) << one;
        EXPECT_FALSE(two.Contains("&nbsp;")) << two;
        // two.xhtml keeps its HTML5 DOCTYPE and does not receive the XHTML 1.1 one that EPUB 2
        // chapters get.
        EXPECT_TRUE(two.Contains("<!DOCTYPE html>")) << two;
        EXPECT_FALSE(two.Contains("XHTML 1.1")) << two;
        EXPECT_FALSE(ncx.empty());
        // The NCX, whether kept from the source or newly made, declares no DTD in an EPUB 3 book.
        EXPECT_FALSE(ncx.Contains("<!DOCTYPE")) << ncx;
        EXPECT_TRUE(saved.opf.Contains("version=\"3.0\"")) << saved.opf;

        // A later store of the cleaned chapter (its tab, a rename) keeps what the import kept.
        for (const char* name : {"one.xhtml", "two.xhtml"}) {
            // FindResourceByFilename matches by bare file name; the cast relies on both names
            // belonging to XHTML chapters.
            auto* chapter = static_cast<HTMLResource*>(saved.outcome.book->GetFolderKeeper().FindResourceByFilename(name));
            ASSERT_NE(chapter, nullptr);
            const wxString before = chapter->GetText();
            chapter->SetText(HtmlCleaner::Clean(HtmlCleaner::NormalizeNbsp(before)));
            // The DOCTYPE must match before and after the store, so this path neither adds XHTML
            // 1.1 to one.xhtml nor drops HTML5 from two.xhtml.
            EXPECT_EQ(HtmlCleaner::DoctypeOf(chapter->GetText()), HtmlCleaner::DoctypeOf(before)) << chapter->GetText();
            EXPECT_FALSE(chapter->GetText().Contains("&nbsp;")) << chapter->GetText();
        }
    }
    // Runs after both cases, so one comparison covers the book with its own NCX and the one with a
    // new NCX.
    epubcheck.ExpectNoMoreErrorsThanSources();
}

TEST_F(ImportEpubRepairTest, Epub2ChaptersStillGetTheXhtml11Doctype)
{
    BookFiles files = BookFiles::Standard();
    // The standard ch2.xhtml is replaced by one with no DOCTYPE that holds &#160;. The EPUB 2 save
    // gives it the XHTML 1.1 DOCTYPE, and under that DTD the reference is written as &nbsp;.
    files.Set("OEBPS/Text/ch2.xhtml", "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
                                      "<title>Two</title></head><body><h1 id=\"two\">a&#160;b</h1></body></html>\n");
    Saved saved = OpenAndSave(files);
    ASSERT_TRUE(saved.outcome.book);
    const wxString two = wxString::FromUTF8(saved.entries["OEBPS/Text/ch2.xhtml"]);
    EXPECT_TRUE(two.Contains("-//W3C//DTD XHTML 1.1//EN")) << two;
    EXPECT_TRUE(two.Contains("&nbsp;")) << two;

    auto* chapter = static_cast<HTMLResource*>(saved.outcome.book->GetFolderKeeper().FindResourceByFilename("ch2.xhtml"));
    ASSERT_NE(chapter, nullptr);
    // Cleaning again must keep both the DOCTYPE and &nbsp;, so an EPUB 2 chapter does not change
    // on later stores.
    chapter->SetText(HtmlCleaner::Clean(chapter->GetText()));
    EXPECT_TRUE(chapter->GetText().Contains("-//W3C//DTD XHTML 1.1//EN")) << chapter->GetText();
    EXPECT_TRUE(chapter->GetText().Contains("&nbsp;")) << chapter->GetText();
}

TEST_F(ImportEpubRepairTest, NcxItemsTheSpineDoesNotTakeLeaveThePackageAndTheBooksNcxIsKept)
{
    struct Case
    {
        const char* what;
        // Edits the standard book's files before the round trip.
        std::function<void(BookFiles&)> change;
    };
    const Case cases[] = {
        {"toc naming no item",
         [](BookFiles& files) { files.Replace("OEBPS/content.opf", "<spine toc=\"ncx\">", "<spine toc=\"x\">"); }},
        {"further NCX items, one without its file", [](BookFiles& files) {
             // Adds two more NCX items: old.ncx has no file in the archive, while Misc/spare.ncx
             // has one, with its own uid and a single entry.
             files.Replace("OEBPS/content.opf", "  </manifest>",
                           "    <item id=\"old\" href=\"old.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
                           "    <item id=\"spare\" href=\"Misc/spare.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
                           "  </manifest>");
             files.Set("OEBPS/Misc/spare.ncx", Ncx("spare", {{"Spare", "../Text/ch1.xhtml"}}));
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookFiles files = BookFiles::Standard();
        c.change(files);
        Saved saved = OpenAndSave(files);
        ASSERT_TRUE(saved.outcome.book);

        // Both cases must keep the standard book's own NCX, with two entries: the first labelled
        // One and the second aimed at ch2.xhtml#two. Neither the spare NCX nor a new one may take
        // its place.
        ASSERT_EQ(saved.package.toc.size(), 2u) << wxString::FromUTF8(saved.entries["OEBPS/toc.ncx"]);
        EXPECT_EQ(saved.package.toc[0].label, "One");
        EXPECT_EQ(saved.package.toc[1].target, "ch2.xhtml#two");
        // Only one NCX item may remain in the saved package.
        EXPECT_EQ(Count(saved.opf, "application/x-dtbncx+xml"), 1) << saved.opf;
        // Every saved manifest file must exist in the archive, so the item for the missing old.ncx
        // must be gone.
        for (const EpubPackageView::ManifestFile& file : saved.package.manifest) {
            EXPECT_TRUE(file.inArchive) << file.name << "\n" << saved.opf;
        }
    }
}

TEST_F(ImportEpubRepairTest, RepeatedIdsAndFilesLeaveOneItemPerFileAndEachChapterOnceInTheSpine)
{
    BookFiles files = BookFiles::Standard();
    // b.xhtml exists only to be named by an item that repeats the id ch1.
    files.Set("OEBPS/Text/b.xhtml", EpubTest::Chapter("B", "<p>b</p>"));
    // Three more items: a second "ch1" naming b.xhtml, "again" naming ch2.xhtml through
    // "Text/../", and "same" naming ch1.xhtml again.
    files.Replace("OEBPS/content.opf", "  </manifest>",
                  "    <item id=\"ch1\" href=\"Text/b.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"again\" href=\"Text/../Text/ch2.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"same\" href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "  </manifest>");
    // The added itemrefs name ch2.xhtml and ch1.xhtml again, then "ch1", which still means the
    // first item with that id. No new chapter may enter the spine.
    files.Replace("OEBPS/content.opf", "  </spine>",
                  "    <itemref idref=\"again\"/>\n    <itemref idref=\"same\"/>\n    <itemref idref=\"ch1\"/>\n"
                  "  </spine>");
    Saved saved = OpenAndSave(files);
    ASSERT_TRUE(saved.outcome.book);

    // Each chapter appears in the spine once, in first-seen order; b.xhtml stays out of the
    // reading order even though it remains in the manifest.
    EXPECT_EQ(saved.package.spine, Names({"ch1.xhtml", "ch2.xhtml"})) << saved.opf;
    wxArrayString manifest;
    for (const EpubPackageView::ManifestFile& file : saved.package.manifest) {
        manifest.Add(file.name);
    }
    manifest.Sort();
    EXPECT_EQ(manifest, Names({"b.xhtml", "ch1.xhtml", "ch2.xhtml", "pic.png", "style.css", "toc.ncx"})) << saved.opf;
    EXPECT_EQ(Count(saved.opf, "id=\"ch1\""), 1) << saved.opf;
    // The second item with id ch1 gets a new id built from its file name plus a counter,
    // "b.xhtml1", which must appear once.
    EXPECT_EQ(Count(saved.opf, "id=\"b.xhtml1\""), 1) << saved.opf;
}

TEST_F(ImportEpubRepairTest, OfItemsNamingOneFileTheFirstStaysAndNoItemrefNamesAnItemThatLeft)
{
    // Ids that sort before the first item's, so that only document order keeps the first.
    BookFiles files = BookFiles::Standard();
    // The cover meta names "img", the standard book's item for pic.png, so it must still name an
    // item after the a-img duplicate is removed.
    files.Replace("OEBPS/content.opf", "  </metadata>", "    <meta name=\"cover\" content=\"img\"/>\n  </metadata>");
    // gone and gone2 name a file the archive does not hold. a-first and a-second name ch2.xhtml,
    // and a-img names pic.png, through "./", so after normalizing each one duplicates an earlier
    // item.
    files.Replace("OEBPS/content.opf", "  </manifest>",
                  "    <item id=\"gone\" href=\"Text/gone.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"gone2\" href=\"Text/gone.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"a-first\" href=\"Text/./ch2.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"a-second\" href=\"Text/./ch2.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"a-img\" href=\"Images/./pic.png\" media-type=\"image/png\"/>\n"
                  "  </manifest>");
    // These itemrefs point to items that will be removed, and the saved spine must name none of
    // them.
    files.Replace("OEBPS/content.opf", "  </spine>",
                  "    <itemref idref=\"gone\"/>\n    <itemref idref=\"gone2\"/>\n    <itemref idref=\"a-second\"/>\n"
                  "  </spine>");
    Saved saved = OpenAndSave(files);
    ASSERT_TRUE(saved.outcome.book);

    EXPECT_EQ(saved.package.spine, Names({"ch1.xhtml", "ch2.xhtml"})) << saved.opf;
    // The first items, ch2 and img, keep their ids, and their itemref and cover meta still name
    // them, each exactly once.
    for (const char* kept : {"id=\"ch2\"", "id=\"img\"", "idref=\"ch2\"", "content=\"img\""}) {
        EXPECT_EQ(Count(saved.opf, kept), 1) << kept << "\n" << saved.opf;
    }
    // Checking for "gone" as a substring also rules out "gone2" and any href to gone.xhtml.
    for (const char* gone : {"gone", "a-first", "a-second", "a-img"}) {
        EXPECT_FALSE(saved.opf.Contains(gone)) << gone << "\n" << saved.opf;
    }
}

TEST_F(ImportEpubRepairTest, AnArchiveWithBackslashSeparatorsOpensAsItsFolders)
{
    std::vector<EpubTest::ZipEntry> entries;
    const BookFiles standard = BookFiles::Standard();
    for (const char* path : {"mimetype", "META-INF/container.xml", "OEBPS/content.opf", "OEBPS/toc.ncx",
                             "OEBPS/Text/ch1.xhtml", "OEBPS/Text/ch2.xhtml", "OEBPS/Styles/style.css",
                             "OEBPS/Images/pic.png"}) {
        EpubTest::ZipEntry entry;
        entry.name = path;
        // Every '/' becomes a backslash, so "OEBPS/Text/ch1.xhtml" becomes "OEBPS\Text\ch1.xhtml";
        // "mimetype" has no slash and is left unchanged.
        for (char& c : entry.name) {
            c = c == '/' ? '\\' : c;
        }
        entry.data = standard.Get(path);
        // Only mimetype is stored uncompressed, as the EPUB container format requires for that
        // entry.
        entry.stored = entry.name == "mimetype";
        entries.push_back(entry);
    }
    const wxString path = m_dir.Join("windows.epub");
    EpubTest::WriteZip(path, entries);

    Outcome outcome = EpubTest::Import(path);

    // The book must open with no notice at all, its backslash names read as folders.
    ASSERT_TRUE(outcome.book) << wxJoin(m_notifier.messages, '|').utf8_string();
    EXPECT_TRUE(m_notifier.messages.empty());
    EXPECT_EQ(ChapterNames(*outcome.book), Names({"ch1.xhtml", "ch2.xhtml"}));
    // Finding pic.png shows that the backslashed image path also resolved.
    EXPECT_NE(outcome.book->GetFolderKeeper().FindResourceByFilename("pic.png"), nullptr);
}

TEST_F(ImportEpubRepairTest, ABackslashIsPartOfTheNameWhereOtherNamesUseSlashes)
{
    BookFiles files = BookFiles::Standard();
    // The other entries here use slashes, so this backslash is part of one file name rather than a
    // separator.
    files.Set("OEBPS/Misc/odd\\name.txt", "kept as one name");
    // The comma expression writes the archive first, then passes its path to Import.
    Outcome outcome = EpubTest::Import((files.Write(m_dir.Join("book.epub")), m_dir.Join("book.epub")));

    ASSERT_TRUE(outcome.book);
    // The file is extracted under its literal name, and no folder is made from the backslash.
    EXPECT_TRUE(TestSupport::PathExists(outcome.extractionFolder + "/OEBPS/Misc/odd\\name.txt"));
    EXPECT_FALSE(TestSupport::PathExists(outcome.extractionFolder + "/OEBPS/Misc/odd/name.txt"));
}

TEST_F(ImportEpubRepairTest, APackageTheXmlParserRefusesIsRefusedWithItsReasonNotLeftUnpruned)
{
    // Readers that ignore namespaces accept the opf: prefix without its
    // declaration; the package cycle cannot, so nothing of it may be kept.
    BookFiles files = BookFiles::Standard();
    // Drops the opf prefix's declaration from the package start tag, so the opf: prefixes later in
    // the package are unbound and the XML parser rejects the file.
    files.Replace("OEBPS/content.opf", " xmlns:opf=\"http://www.idpf.org/2007/opf\">", ">");
    // An item for a file the archive lacks, which a package that was read would have removed. The
    // refusal must happen before that removal.
    files.Replace("OEBPS/content.opf", "  </manifest>",
                  "    <item id=\"gone\" href=\"Text/gone.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "  </manifest>");
    const wxString path = m_dir.Join("book.epub");
    files.Write(path);

    Outcome outcome = EpubTest::Import(path);

    // No book at all, rather than one built from the package as it stood.
    EXPECT_FALSE(outcome.book);
    ASSERT_EQ(m_notifier.messages.size(), 1u);
    // The single message names the archive path, then the package file with the parser's line,
    // column and reason.
    EXPECT_EQ(m_notifier.messages[0], "Cannot read EPUB: " + path +
                                          "\nOEBPS/content.opf: line 4, column 50: prefix 'opf' can not be resolved "
                                          "to namespace URI");
}
