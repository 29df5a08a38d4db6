/*
 * Checks how import treats the NCX. A missing or unusable NCX is replaced by a new one that the
 * spine's toc attribute names, and whose dtb:uid is the identifier the package names as unique.
 * After saving, the NCX points at files that exist, and a new NCX starts at the first spine item.
 * A book with no chapter is refused with one message. Most tests build BookFiles, write them to
 * the fixture's one archive through ImportFiles, import it, and read the OPF and NCX text back
 * through the regex helpers below.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/regex.h>

#include "BookModel/FolderKeeper.h"
#include "Importers/EpubTestSupport.h"
#include "ResourceObjects/OPFResource.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::Import;
using EpubTest::NcxSources;
using EpubTest::Outcome;
using EpubTest::ReadText;

namespace {

// The unique-identifier attribute names the ISBN, while a UUID identifier with opf:scheme UUID
// comes first. A uid taken from the first identifier, or from the UUID scheme, would therefore
// fail the check.
const std::string IsbnPackage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"isbn\">\n"
    "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
    "    <dc:identifier id=\"uuid\" opf:scheme=\"UUID\">urn:uuid:00000000-1111-2222-3333-444444444444</dc:identifier>\n"
    "    <dc:identifier id=\"isbn\" opf:scheme=\"ISBN\">9780306406157</dc:identifier>\n"
    "    <dc:title>ISBN Book</dc:title>\n"
    "    <dc:language>en</dc:language>\n"
    "  </metadata>\n"
    "  <manifest>\n"
    "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
    "    <item id=\"ch1\" href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
    "  </manifest>\n"
    "  <spine toc=\"ncx\"><itemref idref=\"ch1\"/></spine>\n"
    "</package>\n";

// The package text of a book whose metadata element is `metadata`, with the
// unique identifier "main".
std::string PackageWithMetadata(const std::string& metadata)
{
    // The package has no NCX item and no spine toc, so the import must write a new NCX. The
    // metadata is inserted raw so that cases can vary the Dublin Core prefix and its declaration.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"main\">\n" +
        metadata +
        "\n  <manifest>\n"
        "    <item id=\"ch1\" href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
        "  </manifest>\n"
        "  <spine><itemref idref=\"ch1\"/></spine>\n"
        "</package>\n";
}

wxString NcxUid(const wxString& ncx)
{
    wxRegEx uid("name=\"dtb:uid\"[^>]*content=\"([^\"]*)\"|content=\"([^\"]*)\"[^>]*name=\"dtb:uid\"");
    if (!uid.Matches(ncx)) {
        return "<none>";
    }
    wxString first = uid.GetMatch(ncx, 1);
    return first.empty() ? uid.GetMatch(ncx, 2) : first;
}

wxString SpineToc(const wxString& opf)
{
    wxRegEx toc("<spine[^>]*toc=\"([^\"]*)\"");
    return toc.Matches(opf) ? toc.GetMatch(opf, 1) : wxString("<none>");
}

// m_archive is built from m_dir in its initializer, which works only because m_dir is declared
// first. Every ImportFiles call overwrites the same archive.
class ImportEpubNcxTest : public ::testing::Test
{
protected:
    Outcome ImportFiles(const BookFiles& files)
    {
        files.Write(m_archive);
        return Import(m_archive);
    }

    TestSupport::ScopedTempDir m_dir;
    wxString m_archive = m_dir.Join("book.epub");
    EpubTest::RecordingNotifier m_notifier;
};

} // namespace

// Each case breaks the NCX in a different way. tocId is the id the spine's toc must name after
// import.
TEST_F(ImportEpubNcxTest, AMissingOrUnnamedNcxIsReplacedAndTheSpineNamesIt)
{
    struct Case
    {
        const char* what;
        std::function<void(BookFiles&)> change;
        const char* tocId;
    };
    const Case cases[] = {
        {"item present, file missing", [](BookFiles& files) { files.Remove("OEBPS/toc.ncx"); }, "ncx"},
        {"item pointing outside the book",
         [](BookFiles& files) { files.Replace("OEBPS/content.opf", "href=\"toc.ncx\"", "href=\"../../../toc.ncx\""); },
         "ncx"},
        {"toc naming no item",
         [](BookFiles& files) {
             // Removing both the item and the file leaves toc="ncx" naming nothing, so the import
             // must add an item with that id.
             files.Replace("OEBPS/content.opf",
                           "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n", "");
             files.Remove("OEBPS/toc.ncx");
         },
         "ncx"},
        {"no toc, an NCX item by extension",
         [](BookFiles& files) {
             // With no toc attribute and the item renamed, the existing NCX item is adopted, and
             // the spine must name it as "navigation".
             files.Replace("OEBPS/content.opf", "<spine toc=\"ncx\">", "<spine>");
             files.Replace("OEBPS/content.opf", "id=\"ncx\"", "id=\"navigation\"");
         },
         "navigation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookFiles files = BookFiles::Standard();
        c.change(files);
        Outcome outcome = ImportFiles(files);

        ASSERT_TRUE(outcome.book);
        wxString opf = outcome.book->GetOpfResource()->GetText();
        EXPECT_EQ(SpineToc(opf), c.tocId) << opf;
        EXPECT_TRUE(opf.Contains("href=\"toc.ncx\"")) << opf;
        // Whatever was broken, the NCX in use sits in OEBPS beside the package and carries the
        // standard book's uid.
        EXPECT_EQ(wxFileName(outcome.book->GetSourceNcxPath()).GetPath(), outcome.extractionFolder + "/OEBPS");
        EXPECT_EQ(NcxUid(ReadText(outcome.book->GetSourceNcxPath())), EpubTest::kUuid);
        // A new NCX takes the place of no file the archive brought.
        const wxString archiveNcx = outcome.extractionFolder + "/OEBPS/toc.ncx";
        // This runs only when the archive kept an NCX file and the NCX in use is somewhere else.
        // In that case the archive's file must be left as it came. The check relies on files.Get
        // giving empty text for a removed file.
        if (!files.Get("OEBPS/toc.ncx").empty() && outcome.book->GetSourceNcxPath() != archiveNcx) {
            EXPECT_EQ(ReadText(archiveNcx),
                      wxString::FromUTF8(files.Get("OEBPS/toc.ncx")));
        }
    }
}

// Each case changes how the unique identifier is spelled in the package: Dublin Core prefix,
// default namespace, a prefix declared on the package, or none. The new NCX's uid must follow it
// each time.
TEST_F(ImportEpubNcxTest, ANewNcxCarriesTheIdentifierThePackageNamesAsUnique)
{
    struct Case
    {
        const char* what;
        std::string package;
        const char* uid;
    };
    const Case cases[] = {
        {"ISBN named unique, UUID first", IsbnPackage, "9780306406157"},
        {"another prefix for Dublin Core",
         PackageWithMetadata(
             "<metadata xmlns:purl=\"http://purl.org/dc/elements/1.1/\">"
             "<purl:identifier id=\"other\">urn:uuid:aaaaaaaa-0000-0000-0000-000000000000</purl:identifier>"
             "<purl:identifier id=\"main\">isbn:9780306406157</purl:identifier>"
             "<purl:title>T</purl:title></metadata>"),
         "isbn:9780306406157"},
        {"Dublin Core as the default namespace",
         PackageWithMetadata("<metadata><identifier xmlns=\"http://purl.org/dc/elements/1.1/\" id=\"main\">"
                             "doi:10.1000/182</identifier></metadata>"),
         "doi:10.1000/182"},
        {"a prefix declared on the package element",
         "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" "
         "xmlns:d=\"http://purl.org/dc/elements/1.1/\" version=\"2.0\" unique-identifier=\"main\">"
         "<metadata><d:identifier id=\"main\">local-id-7</d:identifier></metadata>"
         "<manifest><item id=\"ch1\" href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
         "<spine><itemref idref=\"ch1\"/></spine></package>",
         "local-id-7"},
        {"no unique identifier: the UUID by its opf:scheme",
         PackageWithMetadata("<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                             "xmlns:opf=\"http://www.idpf.org/2007/opf\">"
                             "<dc:identifier opf:scheme=\"isbn\">9780306406157</dc:identifier>"
                             "<dc:identifier opf:scheme=\"UUID\">0123-abcd</dc:identifier></metadata>"),
         "0123-abcd"},
        {"an identifier outside Dublin Core is not one",
         PackageWithMetadata("<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                             "<identifier id=\"main\">not-dublin-core</identifier>"
                             "<dc:identifier id=\"main\">the-real-one</dc:identifier></metadata>"),
         "the-real-one"},
    };
    // In the opf:scheme case, unique-identifier still says "main" but no identifier has that id,
    // so the uid falls back to the UUID. In the last case, the unprefixed identifier sits in the
    // package's OPF namespace, not Dublin Core, and is passed over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookFiles files = BookFiles::Standard();
        files.Set("OEBPS/content.opf", c.package);
        // Without an NCX file, the import has to write one and choose its uid.
        files.Remove("OEBPS/toc.ncx");
        Outcome outcome = ImportFiles(files);

        ASSERT_TRUE(outcome.book);
        EXPECT_EQ(NcxUid(ReadText(outcome.book->GetSourceNcxPath())), c.uid);
    }
}

// After SaveAllResourcesToDisk, the saved NCX's uid must equal the package's main identifier, and
// each entry must point at a file that exists.
TEST_F(ImportEpubNcxTest, AfterSavingTheBooksNcxCarriesItsIdentifierAndPointsAtItsFiles)
{
    struct Case
    {
        const char* what;
        std::function<void(const wxString&)> write;
        std::vector<const char*> sources;
    };
    const Case cases[] = {
        {"pandoc book",
         [](const wxString& path) { wxCopyFile(TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub"), path); },
         {"Text/title_page.xhtml", "Text/ch001.xhtml#premier", "Text/ch002.xhtml#deux", "Text/ch002.xhtml#section-a",
          "Text/ch003.xhtml#trois"}},
        {"ISBN book without NCX",
         [](const wxString& path) {
             BookFiles files = BookFiles::Standard();
             files.Set("OEBPS/content.opf", IsbnPackage);
             files.Remove("OEBPS/toc.ncx");
             files.Write(path);
         },
         {"Text/ch1.xhtml"}},
        {"standard book",
         [](const wxString& path) { BookFiles::Standard().Write(path); },
         {"Text/ch1.xhtml", "Text/ch2.xhtml#two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes the archive its own way and then calls Import directly, bypassing
        // ImportFiles.
        c.write(m_archive);
        Outcome outcome = Import(m_archive);
        ASSERT_TRUE(outcome.book);

        outcome.book->SaveAllResourcesToDisk();

        wxString ncx = ReadText(outcome.book->GetNcxPath());
        EXPECT_EQ(NcxUid(ncx), outcome.book->GetOpfResource()->GetMainIdentifierValue()) << ncx;
        for (const char* source : c.sources) {
            EXPECT_TRUE(ncx.Contains(wxString("src=\"") + source + "\"")) << source << "\n" << ncx;
            // Sources are relative to the OEBPS folder. BeforeFirst('#') drops any fragment, so
            // "Text/ch002.xhtml#deux" is checked as the file Text/ch002.xhtml.
            wxString file =
                outcome.book->GetFolderKeeper().GetOebpsFolderPath() + "/" + wxString(source).BeforeFirst('#');
            EXPECT_TRUE(wxFileName::FileExists(file)) << file;
        }
    }
}

// A generated NCX starts at the first spine chapter, and a book left with no chapter is refused.
TEST_F(ImportEpubNcxTest, ANewNcxPointsAtTheFirstChapterInReadingOrderAndABookWithoutChapterIsRefused)
{
    struct Case
    {
        const char* what;
        std::function<void(BookFiles&)> change;
        std::vector<const char*> sources; // of the NCX after saving, in order
    };
    const Case cases[] = {
        {"spine starting with the second chapter",
         [](BookFiles& files) {
             // After swapping the itemrefs, ch2 comes first, so the new NCX's only entry must be
             // Text/ch2.xhtml.
             files.Replace("OEBPS/content.opf", "<itemref idref=\"ch1\"/>\n    <itemref idref=\"ch2\"/>",
                           "<itemref idref=\"ch2\"/>\n    <itemref idref=\"ch1\"/>");
         },
         {"Text/ch2.xhtml"}},
        // Refused: saved, it would have an empty reading order.
        {"no chapter at all",
         [](BookFiles& files) {
             // Both chapter items and their itemrefs are removed, along with their files, leaving
             // only non-chapter items.
             files.Replace("OEBPS/content.opf",
                           "    <item id=\"ch1\" href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                           "    <item id=\"ch2\" href=\"Text/ch2.xhtml\" media-type=\"application/xhtml+xml\"/>\n",
                           "");
             files.Replace("OEBPS/content.opf", "<itemref idref=\"ch1\"/>\n    <itemref idref=\"ch2\"/>", "");
             files.Replace("OEBPS/content.opf", "href=\"Text/ch1.xhtml\"", "href=\"Images/pic.png\"");
             files.Remove("OEBPS/Text/ch1.xhtml").Remove("OEBPS/Text/ch2.xhtml");
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookFiles files = BookFiles::Standard();
        files.Remove("OEBPS/toc.ncx");
        c.change(files);
        // Clearing the messages makes the count of one below belong to this case alone.
        m_notifier.messages.Clear();
        Outcome outcome = ImportFiles(files);
        // An empty source list marks the refused case: there must be no book and exactly one
        // message, naming the missing chapter.
        if (c.sources.empty()) {
            EXPECT_FALSE(outcome.book);
            ASSERT_EQ(m_notifier.messages.size(), 1u);
            EXPECT_TRUE(m_notifier.messages[0].Contains("The book holds no chapter to open")) << m_notifier.messages[0];
            continue;
        }
        ASSERT_TRUE(outcome.book);

        outcome.book->SaveAllResourcesToDisk();

        // The NCX from import and the NCX after saving must both list exactly the expected sources
        // in order, and must hold a navPoint only when there is an entry.
        for (const wxString& path : {outcome.book->GetSourceNcxPath(), outcome.book->GetNcxPath()}) {
            wxString ncx = ReadText(path);
            ASSERT_TRUE(ncx.Contains("<navMap")) << path;
            const wxArrayString sources = NcxSources(ncx);
            wxArrayString expected;
            for (const char* source : c.sources) {
                expected.Add(source);
            }
            EXPECT_EQ(sources, expected) << path << "\n" << ncx;
            EXPECT_EQ(ncx.Contains("<navPoint"), !c.sources.empty()) << ncx;
        }
    }
}

// A fixed-layout book's reading order may hold no chapter at all, only
// pictures; a chapter outside it (a navigation document) is no place to start.
TEST_F(ImportEpubNcxTest, ANewNcxNamesTheFirstSpineItemWhateverItsKind)
{
    // The only spine item is an SVG picture, while both chapters stay in the manifest outside the
    // reading order.
    BookFiles files = BookFiles::Standard();
    files.Remove("OEBPS/toc.ncx");
    // The picture's item goes in just before the css item, and the spine is reduced to that one
    // itemref.
    files.Set("OEBPS/Images/page1.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>\n");
    files.Replace("OEBPS/content.opf", "    <item id=\"css\"",
                  "    <item id=\"page1\" href=\"Images/page1.svg\" media-type=\"image/svg+xml\"/>\n"
                  "    <item id=\"css\"");
    files.Replace("OEBPS/content.opf", "<itemref idref=\"ch1\"/>\n    <itemref idref=\"ch2\"/>",
                  "<itemref idref=\"page1\"/>");
    Outcome outcome = ImportFiles(files);
    ASSERT_TRUE(outcome.book);

    const wxString ncx = ReadText(outcome.book->GetSourceNcxPath());
    // The new NCX's entries must be exactly the picture, not either chapter.
    EXPECT_EQ(wxJoin(NcxSources(ncx), ' '), "Images/page1.svg") << ncx;
}
