/*
 * Imports a standalone HTML page, either as a new book or into a book that is already open. The
 * tests check which linked files are copied and how references are rewritten, what metadata
 * carries over, how name clashes are settled and how a malformed page is reported. They also check
 * that a failed copy is named to the user and that old encodings, invalid bytes and byte order
 * marks are handled. The encoding tests open and save a page through OpenAndSavePage, as the File
 * commands do, and compare the saved EPUB with one saved from a UTF-8 twin of the same page.
 * EpubcheckComparison then expects the page's save to have no more errors than the twin's.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>

#include "BookModel/FolderKeeper.h"
#include "Exporters/ExporterFactory.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "Importers/ImportHtml.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/TextDecoding.h"
#include "Util/TextFiles.h"
#include "support/TestSupport.h"

using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::SharedPath;
using TestSupport::WriteBytes;

namespace {

// The head is left open so each test can append its own head elements and close it. The title is
// already in place.
const std::string PageHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                             "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>";

wxString ManifestHrefs(const Book& book)
{
    wxString hrefs;
    for (Resource* resource : FolderKeeper::SortByFilename(book.GetFolderKeeper().ListResources())) {
        hrefs += resource->GetBookRelativePath() + ";";
    }
    return hrefs;
}

} // namespace

TEST(ImportHtml, CorpusPageBringsItsStyleSheetImagesAndMetadata)
{
    ImportHtml importer(SharedPath("corpus/html-page/page.html"));
    // A line of -1 means no well-formedness error. The malformed-page test expects a positive line
    // instead.
    ASSERT_EQ(importer.CheckWellFormed().GetLine(), -1);
    BookPtr book = importer.LoadBook();
    ASSERT_TRUE(book);
    EXPECT_TRUE(importer.Warnings().empty()) << importer.Warnings()[0];
    // Six entries: the page, its style sheet, red.png from the page, blue.png reached only through
    // the style sheet's url(), and the opf and ncx the new book gets.
    EXPECT_EQ(ManifestHrefs(*book), "Images/blue.png;OEBPS/content.opf;Styles/page.css;Text/page.html;"
                                    "Images/red.png;OEBPS/toc.ncx;");

    FolderKeeper& keeper = book->GetFolderKeeper();
    HTMLResource* chapter = static_cast<HTMLResource*>(keeper.FindResourceByFilename("page.html"));
    ASSERT_NE(chapter, nullptr);
    wxString text = chapter->GetText();
    EXPECT_TRUE(text.Contains("src=\"../Images/red.png\"")) << text;
    EXPECT_TRUE(text.Contains("href=\"../Styles/page.css\"")) << text;
    Resource* css = keeper.FindResourceByFilename("page.css");
    ASSERT_NE(css, nullptr);
    EXPECT_TRUE(static_cast<TextResource*>(css)->GetText().Contains("url(../Images/blue.png)"));
    // The image is copied byte for byte from the corpus's pics folder.
    EXPECT_EQ(ReadBytes(keeper.FindResourceByFilename("red.png")->GetFullPath()),
              ReadBytes(SharedPath("corpus/html-page/pics/red.png")));

    wxString opf = book->GetOpfResource()->GetText();
    EXPECT_TRUE(opf.Contains("opf:role=\"aut\"")) << opf;
    EXPECT_TRUE(opf.Contains("Ann Author")) << opf;
    EXPECT_TRUE(opf.Contains(">A small page with a style sheet and two images.</dc:description>")) << opf;
    EXPECT_EQ(book->GetOpfResource()->GetSpineOrderFilenames().size(), 1u);
    // A book built from a page starts out modified, so it counts as unsaved.
    EXPECT_TRUE(book->IsModified());

    // The new book's table of contents names the page, not a default chapter.
    wxString ncx = wxString::FromUTF8(ReadBytes(book->GetNcxPath()).c_str());
    EXPECT_TRUE(ncx.Contains("src=\"Text/page.html\"")) << ncx;
    EXPECT_FALSE(ncx.Contains("Section0001")) << ncx;
}

TEST(ImportHtml, OnlyLocalExistingFilesAreCopiedOnce)
{
    ScopedTempDir dir;
    // The space in the name is written percent-encoded in the page, and the same picture is
    // referenced twice.
    WriteBytes(dir.Join("pics/a b.png"), "png");
    WriteBytes(dir.Join("style.css"), "p {}");
    WriteBytes(dir.Join("favicon.ico"), "ico");
    // Of these references, only the alternate style sheet and the local picture are expected in
    // the book. The icon, the remote URL, the data URI, the absolute path and the missing file are
    // not copied.
    WriteBytes(dir.Join("page.html"),
               PageHead + "<link rel=\"alternate stylesheet\" href=\"style.css\"/><link rel=\"icon\" href=\"favicon.ico\"/>"
                          "</head><body><img src=\"pics/a%20b.png\"/><img src=\"pics/a%20b.png\"/>"
                          "<img src=\"http://example.invalid/x.png\"/><img src=\"data:image/png;base64,AAAA\"/>"
                          "<img src=\"/etc/hostname\"/><img src=\"missing.png\"/></body></html>");
    ImportHtml importer(dir.Join("page.html"));
    BookPtr book = importer.LoadBook();
    ASSERT_TRUE(book);
    EXPECT_EQ(ManifestHrefs(*book), "Images/a b.png;OEBPS/content.opf;Text/page.html;Styles/style.css;OEBPS/toc.ncx;");
    // Of the skipped references, only the missing local file produces a warning.
    ASSERT_EQ(importer.Warnings().size(), 1u);
    EXPECT_TRUE(importer.Warnings()[0].Contains("missing.png")) << importer.Warnings()[0];
    wxString text = static_cast<HTMLResource*>(book->GetFolderKeeper().FindResourceByFilename("page.html"))->GetText();
    // The reference keeps its percent-encoding, while the stored file is named with a plain space.
    EXPECT_TRUE(text.Contains("src=\"../Images/a%20b.png\"")) << text;
    // A remote reference is left exactly as written.
    EXPECT_TRUE(text.Contains("src=\"http://example.invalid/x.png\"")) << text;
}

TEST(ImportHtml, AddingToAnOpenBookReusesItsFilesAndKeepsItsMetadata)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("red.png"), "png");
    WriteBytes(dir.Join("page.html"), PageHead + "<meta name=\"dc.title\" content=\"Page title\"/></head>"
                                                 "<body><img src=\"red.png\"/></body></html>");
    BookPtr book(new Book);
    MetadataEntry title;
    title.name = "title";
    title.value = wxString("Book title");
    book->SetDublinCoreMetadata({title});
    ScopedTempDir other;
    WriteBytes(other.Join("red.png"), "already there");
    // The book already holds a red.png with different bytes from the page's copy.
    book->GetFolderKeeper().AddFile(other.Join("red.png"), true);

    ImportHtml importer(dir.Join("page.html"));
    // Attaching the book makes LoadBook fill it instead of creating a new one.
    importer.AttachBook(book, true);
    ASSERT_EQ(importer.LoadBook().get(), book.get());
    // The existing red.png is reused as is: its bytes are unchanged and no renamed red0001.png is
    // added.
    EXPECT_EQ(ReadBytes(book->GetFolderKeeper().FindResourceByFilename("red.png")->GetFullPath()), "already there");
    EXPECT_EQ(book->GetFolderKeeper().FindResourceByFilename("red0001.png"), nullptr);
    wxString opf = book->GetOpfResource()->GetText();
    // The book's own title stays, and the page's dc.title meta is not carried into the opf.
    EXPECT_TRUE(opf.Contains("Book title")) << opf;
    EXPECT_FALSE(opf.Contains("Page title")) << opf;
}

TEST(ImportHtml, ASecondPageOfTheSameNameGetsAChapterOfItsOwn)
{
    ScopedTempDir one;
    ScopedTempDir two;
    WriteBytes(one.Join("same.html"), PageHead + "</head><body><p>first copy</p></body></html>");
    WriteBytes(two.Join("same.html"), PageHead + "</head><body><p>second copy</p></body></html>");
    BookPtr book(new Book);
    HTMLResource* chapters[2] = {nullptr, nullptr};
    const wxString paths[2] = {one.Join("same.html"), two.Join("same.html")};
    // Each page gets a fresh importer attached to the same book. GetChapter stays null until
    // LoadBook has run.
    for (int i = 0; i < 2; ++i) {
        ImportHtml importer(paths[i]);
        EXPECT_EQ(importer.GetChapter(), nullptr);
        importer.AttachBook(book, true);
        importer.LoadBook();
        chapters[i] = importer.GetChapter();
        ASSERT_NE(chapters[i], nullptr);
    }
    EXPECT_EQ(chapters[0]->GetFilename(), "same.html");
    // The second same.html is stored under another name, and each chapter's file keeps its own
    // page's text.
    EXPECT_NE(chapters[1]->GetFilename(), "same.html");
    EXPECT_NE(ReadBytes(chapters[0]->GetFullPath()).find("first copy"), std::string::npos);
    EXPECT_NE(ReadBytes(chapters[1]->GetFullPath()).find("second copy"), std::string::npos);
}

TEST(ImportHtml, MalformedPageIsReportedByTheCheck)
{
    ScopedTempDir dir;
    // The paragraph is never closed, so the check must report a positive line and a message.
    WriteBytes(dir.Join("page.html"), PageHead + "</head><body><p>open</body></html>");
    ImportHtml importer(dir.Join("page.html"));
    WellFormedError error = importer.CheckWellFormed();
    EXPECT_GT(error.GetLine(), 0);
    EXPECT_FALSE(error.GetMessage().empty());
}

namespace {

/// The HTML import into a book whose images folder is a plain file, so that
/// copying the page's picture into it fails as on a full disk.
class ImportHtmlIntoUnwritableFolder : public ImportHtml
{
public:
    using ImportHtml::ImportHtml;

    // Replaces the new book's Images folder with a plain file of the same name before the normal
    // import runs. This relies on GetBook() already returning the book the import will fill before
    // the base LoadBook is called.
    BookPtr LoadBook() override
    {
        const wxString images = GetBook()->GetFolderKeeper().GetOebpsFolderPath() + "/Images";
        wxFileName::Rmdir(images, wxPATH_RMDIR_RECURSIVE);
        WriteBytes(images, "not a folder");
        return ImportHtml::LoadBook();
    }
};

} // namespace

TEST(ImportHtml, AFileThatCannotBeCopiedInIsNamedAndANewBookIsNotOpened)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("pic.png"), "png");
    const wxString page = dir.Join("page.html");
    WriteBytes(page, PageHead + "</head><body><p><img src=\"pic.png\" alt=\"\"/></p></body></html>");

    // The notifier is created before the import so that messages sent during LoadBook are recorded
    // in it.
    EpubTest::RecordingNotifier notifier;
    ImportHtmlIntoUnwritableFolder importer(page);
    ASSERT_EQ(importer.CheckWellFormed().GetLine(), -1);
    // The import fails as a whole: no book is returned, and exactly one message is sent. It starts
    // with the quoted page path and ends with the file that could not be copied, on its own line.
    EXPECT_FALSE(importer.LoadBook());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].StartsWith("\"" + page + "\" cannot be opened")) << notifier.messages[0];
    EXPECT_TRUE(notifier.messages[0].EndsWith("\n" + dir.Join("pic.png"))) << notifier.messages[0];
}

namespace {

/// A page opened as a new book and saved, as the File commands do.
struct SavedPage
{
    BookPtr book;
    // Messages recorded while the page was loaded. Messages sent while saving are not included.
    wxArrayString told;
    // Stays empty unless both opening and saving succeeded, so callers assert it before they use
    // entries.
    wxString path;
    // The saved archive's entries by path, used for the checks on the saved book.
    EpubTest::Entries entries;
};

// Runs the well-formedness check, then LoadBook, then the exporter chosen for the target path. Any
// failed step adds a non-fatal failure and returns what was filled so far.
SavedPage OpenAndSavePage(const wxString& page, const wxString& saved)
{
    EpubTest::RecordingNotifier notifier;
    SavedPage result;
    ImportHtml importer(page);
    if (importer.CheckWellFormed().GetLine() != -1) {
        ADD_FAILURE() << page << " is not well-formed";
        return result;
    }
    result.book = importer.LoadBook();
    // Copied right after loading, so only messages sent during the import are kept.
    result.told = notifier.messages;
    if (!result.book) {
        ADD_FAILURE() << page << " did not open";
        return result;
    }
    ExporterFactory exporters;
    Exporter* exporter = exporters.GetExporter(saved, result.book);
    if (exporter == nullptr || !exporter->ExportBook()) {
        ADD_FAILURE() << page << " was not saved";
        return result;
    }
    result.path = saved;
    result.entries = EpubTest::EntriesOf(saved);
    return result;
}

} // namespace

TEST(ImportHtml, APageInAnOlderEncodingIsReadByItsDeclarationAndSavedAsUtf8SayingSo)
{
    struct Row
    {
        const char* label;
        // The page is stored in the test as raw windows-1252 bytes. Only the UTF-8 twin is written
        // from decoded text.
        std::string page; ///< windows-1252 bytes
        // When set, the row links style.css and pic.png, so their rewritten references are checked
        // after saving.
        bool references;
    };
    // Holds bytes that differ between windows-1252 and UTF-8, so a page read with the wrong
    // encoding would not match its twin's visible text.
    const std::string body = "<body><p>\x93Quoted\x94 na\xEFve \x80 5</p>";
    const std::string referencing = "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>";
    const std::string picture = "<p><img src=\"pic.png\" alt=\"caf\xE9\"/></p>";
    // The three rows declare the encoding in an http-equiv meta, a meta charset, and an XML
    // declaration plus an http-equiv meta.
    const Row rows[] = {
        {"http-equiv content type, no references",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta http-equiv=\"Content-Type\" "
         "content=\"text/html; charset=windows-1252\"/><title>Caf\xE9</title></head>" +
             body + "</body></html>",
         false},
        {"meta charset, with references",
         "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><meta charset=\"windows-1252\"/><title>Caf\xE9</title>" +
             referencing + "</head>" + body + picture + "</body></html>",
         true},
        {"XML declaration, with references",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\"/><title>Caf\xE9</title>" +
             referencing + "</head>" + body + picture + "</body></html>",
         true},
    };
    ScopedTempDir dir;
    EpubTest::EpubcheckComparison epubcheck;
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The same page written in UTF-8 is what the saved book is checked against.
        const wxString folder = dir.Join(wxString::Format("page%d", ++number));
        const wxString utf8Text = EpubTest::DecodedByIconv("WINDOWS-1252", row.page);
        wxString declaredUtf8 = utf8Text;
        // Every windows-1252 label in the page becomes UTF-8, so the twin declares the encoding
        // its bytes are actually in.
        declaredUtf8.Replace("windows-1252", "UTF-8");
        // Both folders get the same style sheet and picture, so every reference resolves in each
        // copy.
        for (const wxString& which : {wxString("old"), wxString("utf8")}) {
            WriteBytes(folder + "/" + which + "/style.css", "p { color: red; }\n");
            WriteBytes(folder + "/" + which + "/pic.png", EpubTest::kPng);
        }
        WriteBytes(folder + "/old/page.html", row.page);
        WriteBytes(folder + "/utf8/page.html", declaredUtf8.utf8_string());

        const SavedPage saved = OpenAndSavePage(folder + "/old/page.html", folder + "/old.epub");
        const SavedPage twin = OpenAndSavePage(folder + "/utf8/page.html", folder + "/utf8.epub");
        ASSERT_FALSE(saved.path.empty());
        ASSERT_FALSE(twin.path.empty());
        // The twin's saved book is the source that the windows-1252 page's saved book is measured
        // against.
        epubcheck.Add(twin.path, saved.path, row.label);

        const std::string chapter = saved.entries.at("OEBPS/Text/page.html");
        // The saved chapter must be valid UTF-8 and read the same as the twin.
        EXPECT_TRUE(TextDecoding::IsWellFormedUtf8(chapter.data(), chapter.size())) << chapter;
        EXPECT_EQ(EpubTest::VisibleText(chapter), EpubTest::VisibleText(declaredUtf8.utf8_string())) << chapter;
        // Lowering the case catches any spelling of the old encoding label left in a declaration.
        EXPECT_FALSE(wxString::FromUTF8(chapter).Lower().Contains("1252")) << chapter;
        EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(saved.entries), '\n').utf8_string(), "");
        if (row.references) {
            EXPECT_NE(chapter.find("href=\"../Styles/style.css\""), std::string::npos) << chapter;
            EXPECT_NE(chapter.find("src=\"../Images/pic.png\""), std::string::npos) << chapter;
        }
        // Converting a correctly declared page is not something to tell the user about.
        EXPECT_TRUE(saved.told.empty()) << wxJoin(saved.told, '|');
    }
    epubcheck.ExpectNoMoreErrorsThanSources();
}

TEST(ImportHtml, APageOrStyleSheetWithBytesNotValidInItsEncodingIsNamedAsItOpens)
{
    ScopedTempDir dir;
    // The page declares utf-8, but this style sheet and the page's paragraph hold a byte that
    // utf-8 cannot decode. clean.css decodes cleanly.
    WriteBytes(dir.Join("style.css"), "p::before { content: \"\xE9\"; }\n");
    WriteBytes(dir.Join("clean.css"), "p { color: red; }\n");
    WriteBytes(dir.Join("page.html"), PageHead + "<link rel=\"stylesheet\" href=\"style.css\"/>"
                                                 "<link rel=\"stylesheet\" href=\"clean.css\"/></head>"
                                                 "<body><p>Caf\xE9</p></body></html>");
    EpubTest::RecordingNotifier notifier;
    ImportHtml importer(dir.Join("page.html"));
    ASSERT_EQ(importer.CheckWellFormed().GetLine(), -1);
    BookPtr book = importer.LoadBook();
    ASSERT_TRUE(book);
    // One message covers both bad files: the page and style.css each on a line of their own, and
    // clean.css not at all. The book still opens.
    ASSERT_EQ(notifier.messages.size(), 1u) << wxJoin(notifier.messages, '|');
    const wxString& told = notifier.messages[0];
    EXPECT_TRUE(told.Contains("not valid in the encoding")) << told;
    EXPECT_TRUE(told.Contains("\n" + dir.Join("page.html"))) << told;
    EXPECT_TRUE(told.Contains("\n" + dir.Join("style.css"))) << told;
    EXPECT_FALSE(told.Contains("clean.css")) << told;
    // The chapter is stored as UTF-8, the byte a private-use character.
    HTMLResource* chapter = static_cast<HTMLResource*>(book->GetFolderKeeper().FindResourceByFilename("page.html"));
    ASSERT_NE(chapter, nullptr);
    const std::string stored = ReadBytes(chapter->GetFullPath());
    EXPECT_TRUE(TextDecoding::IsWellFormedUtf8(stored.data(), stored.size())) << stored;
}

TEST(ImportHtml, APageThatOpensWithAByteOrderMarkIsOpenedAsThePageWithoutIt)
{
    struct Row
    {
        const char* label;
        const char* name;
        // Goes before the html element in both copies. Only the marked copy also gets the byte
        // order mark in front.
        std::string head; ///< what comes before the html element
    };
    const Row rows[] = {
        {"XML declaration", "page.xhtml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"},
        {"no declaration", "page.html", ""},
        {"DOCTYPE", "page.html",
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"},
    };
    const std::string html = "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Caf\xC3\xA9 title</title>"
                             "<meta name=\"author\" content=\"Ann Author\"/>"
                             "<link rel=\"stylesheet\" type=\"text/css\" href=\"css/style.css\"/></head>"
                             "<body><p>Na\xC3\xAFve text</p><p><img src=\"pics/pic.png\" alt=\"pic\"/></p></body></html>";
    ScopedTempDir dir;
    EpubTest::EpubcheckComparison epubcheck;
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const wxString folder = dir.Join(wxString::Format("page%d", ++number));
        const std::string page = row.head + html;
        for (const wxString& which : {wxString("marked"), wxString("plain")}) {
            WriteBytes(folder + "/" + which + "/css/style.css", "p { color: red; }\n");
            WriteBytes(folder + "/" + which + "/pics/pic.png", EpubTest::kPng);
        }
        // The three bytes are the UTF-8 byte order mark, placed ahead of everything else, the XML
        // declaration included.
        WriteBytes(folder + "/marked/" + row.name, "\xEF\xBB\xBF" + page);
        WriteBytes(folder + "/plain/" + row.name, page);

        const SavedPage saved = OpenAndSavePage(folder + "/marked/" + row.name, folder + "/marked.epub");
        const SavedPage twin = OpenAndSavePage(folder + "/plain/" + row.name, folder + "/plain.epub");
        ASSERT_FALSE(saved.path.empty());
        ASSERT_FALSE(twin.path.empty());
        // The page without the mark is the source the marked page's save is measured against.
        epubcheck.Add(twin.path, saved.path, row.label);
        EXPECT_TRUE(saved.told.empty()) << wxJoin(saved.told, '|');

        // The chapter keeps its source file name, including the .xhtml extension in the first row.
        const std::string chapter = saved.entries.at(std::string("OEBPS/Text/") + row.name);
        EXPECT_EQ(EpubTest::VisibleText(chapter), EpubTest::VisibleText(page)) << chapter;
        EXPECT_NE(chapter.find("href=\"../Styles/style.css\""), std::string::npos) << chapter;
        EXPECT_NE(chapter.find("src=\"../Images/pic.png\""), std::string::npos) << chapter;
        // The picture and the style sheet are stored byte for byte as written, whatever the page's
        // mark.
        EXPECT_EQ(saved.entries.at("OEBPS/Images/pic.png"), EpubTest::kPng);
        EXPECT_EQ(saved.entries.at("OEBPS/Styles/style.css"), "p { color: red; }\n");
        EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(saved.entries), '\n').utf8_string(), "");
        EXPECT_NE(saved.entries.at("OEBPS/content.opf").find("Ann Author"), std::string::npos);
        // The book's copy of the page is read again by the chapter's editor and the next save.
        auto* resource = static_cast<HTMLResource*>(
            saved.book->GetFolderKeeper().FindResourceByFilename(wxString::FromUTF8(row.name)));
        ASSERT_NE(resource, nullptr);
        const std::string copy = ReadBytes(resource->GetFullPath());
        // compare is non-zero when the first three bytes differ from the mark, and also when the
        // copy is shorter than three bytes.
        EXPECT_NE(copy.compare(0, 3, "\xEF\xBB\xBF"), 0) << copy;
        EXPECT_EQ(EpubTest::VisibleText(copy), EpubTest::VisibleText(page)) << copy;
    }
    epubcheck.ExpectNoMoreErrorsThanSources();
}
