/*
 * Exercises the EPUB exporter on small books built in temporary folders, then reads each written
 * archive back to check entry order, bytes, zip header fields and the package document. The
 * fixture gives every test a fresh book with one blank chapter and one image, and Export writes it
 * to "My Book.epub" in its own output folder. Because that folder holds nothing else, its listing
 * shows exactly what a save leaves behind. Some tests note the log's size before exporting and
 * parse only the lines added after it, to check the save's steps in order. The failure tests
 * damage the book's working folder through the fixture and then check that the old target
 * survives.
 */
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <gtest/gtest.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "BookModel/Book.h"
#include "BookModel/FolderKeeper.h"
#include "BookModel/TempFolder.h"
#include "Exporters/ExportEPUB.h"
#include "Exporters/ExporterFactory.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/Log.h"
#include "Xml/DomUtil.h"
#include "Zip/ZipReadBack.h"
#include "support/TestSupport.h"

using namespace ZipReadBack;
using TestSupport::PathExists;
using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

namespace fs = std::filesystem;

namespace {

// A 1x1 RGB PNG.
const std::string Png(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
    "\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01"
    "\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

/// The names in the folder, sorted; "" for a folder that cannot be listed.
std::vector<std::string> FolderListing(const wxString& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With an error_code given, a folder that cannot be opened yields no entries instead of
    // throwing, so the result is then an empty list.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(folder.utf8_string()), error)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorting makes the comparisons against expected lists independent of the order in which the
    // directory is iterated.
    std::sort(names.begin(), names.end());
    return names;
}

/// The messages of the log lines ("# HH:MM:SS message") that follow the first `skip` bytes.
std::vector<std::string> LogMessagesAfter(size_t skip)
{
    // `skip` is the log's size in bytes recorded before the export, so only the lines written
    // since then are parsed.
    std::string log = ReadBytes(GetLogFilePath()).substr(skip);
    std::vector<std::string> messages;
    for (size_t start = 0; start < log.size();) {
        // Lines end in CR LF. A final piece without one is still taken, and `start` moves two past
        // `end` to step over the pair. A log ending in "\r\n" therefore gives no empty last
        // message.
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos) {
            end = log.size();
        }
        std::string line = log.substr(start, end - start);
        // Dropping 11 characters removes "# HH:MM:SS " (1+1+8+1), so "# 10:04:59 [ZIP END]"
        // becomes "[ZIP END]"; a line of 11 characters or fewer is kept whole.
        messages.push_back(line.size() > 11 ? line.substr(11) : line);
        start = end + 2;
    }
    return messages;
}

// Linear search by archive name that returns the first match or nullptr; the pointer refers into
// `entries`, so it is valid only while that vector lives.
const Entry* FindEntry(const std::vector<Entry>& entries, const std::string& name)
{
    for (const Entry& entry : entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

class ExportEPUBTest : public ::testing::Test
{
public: // the failure cases spoil the book through the fixture
    void SetUp() override
    {
        book = MakeBook();
        // The space in the name checks that a target name with a space is handled.
        target = output.Join("My Book.epub");
    }

    /// A new book with one blank chapter and one image.
    BookPtr MakeBook()
    {
        BookPtr made(new Book);
        made->AddNewBlankHtmlFile();
        WriteBytes(sources.Join("pic.png"), Png);
        made->GetFolderKeeper().AddFile(sources.Join("pic.png"), true);
        return made;
    }

    wxString WorkingPath(const wxString& relative) const
    {
        // Lets a test plant or damage files in the book's working folder directly, e.g.
        // WorkingPath("OEBPS/Images/pic.png").
        return book->GetFolderKeeper().GetMainFolderPath() + "/" + relative;
    }

    // Each call builds a new ExportEPUB, so a second save in one test does not reuse any exporter
    // state.
    bool Export() { return ExportEPUB(target, book).ExportBook(); }

    std::string ExportedPackageDocument()
    {
        // Gives an empty string when the archive has no content.opf, so the later find() checks
        // fail instead of dereferencing null.
        std::vector<Entry> entries = ReadEntries(target);
        const Entry* opf = FindEntry(entries, "OEBPS/content.opf");
        return opf == nullptr ? std::string() : opf->data;
    }

    ScopedTempDir sources;
    ScopedTempDir output;
    BookPtr book;
    wxString target;
};

} // namespace

TEST_F(ExportEPUBTest, ContainerHoldsMimetypeFirstThenTheBookFilesInPathOrderIgnoringCase)
{
    // The explicit length keeps the embedded NUL bytes that a plain C-string constructor would
    // stop at.
    const std::string font = std::string("\x00\x01\x00\x00 font bytes", 15) + std::string(3000, '\x7f');
    WriteBytes(sources.Join("Zeta.ttf"), font);
    WriteBytes(sources.Join("alpha.css"), "p { margin: 0; }");
    book->GetFolderKeeper().AddFile(sources.Join("Zeta.ttf"), true);
    book->GetFolderKeeper().AddFile(sources.Join("alpha.css"), true);

    ASSERT_TRUE(Export());

    std::vector<Entry> entries = ReadEntries(target);
    // Apart from mimetype and container.xml leading, names are sorted ignoring case. That is why
    // "OEBPS/content.opf" comes before "OEBPS/Fonts/..." (c before f), where byte order would put
    // 'F' (0x46) ahead of 'c' (0x63).
    EXPECT_EQ(EntryNames(entries), (std::vector<std::string>{
                                       "mimetype",
                                       "META-INF/container.xml",
                                       "OEBPS/content.opf",
                                       "OEBPS/Fonts/Zeta.ttf",
                                       "OEBPS/Images/pic.png",
                                       "OEBPS/Styles/alpha.css",
                                       "OEBPS/Text/Section0001.html",
                                       "OEBPS/toc.ncx",
                                   }));
    for (const Entry& entry : entries) {
        EXPECT_TRUE(entry.crcMatched) << entry.name;
        EXPECT_NE(entry.name.back(), '/') << "no folder entries";
    }
    std::string bytes = ReadBytes(target);
    // A local file header is 30 bytes long, so the first entry's name starts at byte 30 and, with
    // the empty extra field checked at offset 28, its data starts right after the 8-byte name at
    // 38. Offset 8 holds the compression method, where 0 means stored.
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    EXPECT_EQ(bytes.substr(38, 20), "application/epub+zip");
    EXPECT_EQ(U16(bytes, 8), 0u) << "stored";
    EXPECT_EQ(U16(bytes, 28), 0u) << "no extra field";
    EXPECT_EQ(entries[0].data, "application/epub+zip");

    // Fonts go in byte for byte: nothing is obfuscated, no encryption.xml is written.
    EXPECT_TRUE(FindEntry(entries, "OEBPS/Fonts/Zeta.ttf")->data == font);
    EXPECT_EQ(FindEntry(entries, "OEBPS/Images/pic.png")->data, Png);
    EXPECT_EQ(FindEntry(entries, "META-INF/container.xml")->data, FolderKeeper::ContainerText.utf8_string());
}

TEST_F(ExportEPUBTest, StrayFilesOfTheWorkingFolderAreLeftOut)
{
    // These files sit in the working folder but are not listed by the book. That includes an
    // .xhtml file beside the real Section0001.html, and none of them may reach the archive.
    WriteBytes(WorkingPath("OEBPS/Text/Section0001.xhtml"), "<html/>");
    WriteBytes(WorkingPath("OEBPS/Misc/leftover.txt"), "left over");
    WriteBytes(WorkingPath("OEBPS/.hidden"), "h");
    WriteBytes(WorkingPath("META-INF/calibre_bookmarks.txt"), "b");

    ASSERT_TRUE(Export());

    EXPECT_EQ(EntryNames(ReadEntries(target)), (std::vector<std::string>{
                                                   "mimetype",
                                                   "META-INF/container.xml",
                                                   "OEBPS/content.opf",
                                                   "OEBPS/Images/pic.png",
                                                   "OEBPS/Text/Section0001.html",
                                                   "OEBPS/toc.ncx",
                                               }));
}

TEST_F(ExportEPUBTest, NonAsciiFileNamesAreZippedWithTheUtf8Flag)
{
    WriteBytes(sources.Join(wxString::FromUTF8("caf\xC3\xA9.png")), Png);
    book->GetFolderKeeper().AddFile(sources.Join(wxString::FromUTF8("caf\xC3\xA9.png")), true);

    ASSERT_TRUE(Export());

    std::vector<Entry> entries = ReadEntries(target);
    const Entry* image = FindEntry(entries, "OEBPS/Images/caf\xC3\xA9.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->data, Png);
    // Bit 11 (0x0800) of the general purpose flags marks an entry name as UTF-8. The ASCII-only
    // name of pic.png must not carry it.
    EXPECT_NE(image->flags & 0x0800, 0u);
    EXPECT_EQ(FindEntry(entries, "OEBPS/Images/pic.png")->flags & 0x0800, 0u);
}

TEST_F(ExportEPUBTest, PackageDocumentIsBroughtUpToDateAndLosesItsEmptyGuide)
{
    // A precondition: the guide that the export is expected to drop is present before the save.
    ASSERT_NE(book->GetOpfResource()->GetText().Find("<guide"), wxNOT_FOUND) << "a new book has an empty guide";

    ASSERT_TRUE(Export());

    std::string opf = ExportedPackageDocument();
    EXPECT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(opf))) << opf;
    EXPECT_NE(opf.find("name=\"Quillery version\""), std::string::npos) << opf;
    std::string today = wxDateTime::Today().FormatISODate().utf8_string();
    EXPECT_NE(opf.find("opf:event=\"modification\">" + today + "<"), std::string::npos) << opf;
    // With no title set, the title comes from the target's file name without ".epub".
    EXPECT_NE(opf.find(">My Book</dc:title>"), std::string::npos) << "the target's name is the fallback title\n" << opf;
    EXPECT_NE(opf.find(">en</dc:language>"), std::string::npos) << opf;
    EXPECT_EQ(opf.find("guide"), std::string::npos) << opf;
    // Only the exported copy loses the empty guide; the book's own package text is not changed by
    // the save.
    EXPECT_NE(book->GetOpfResource()->GetText().Find("<guide"), wxNOT_FOUND) << "the book keeps its own guide";
}

TEST_F(ExportEPUBTest, GuideWithAReferenceIsExported)
{
    // With a reference in it the guide is no longer empty, so it is kept. Its href is written
    // relative to the package document, hence the "Text/" prefix.
    book->GetOpfResource()->AddGuideReference("Section0001.html", "Cover", "cover");

    ASSERT_TRUE(Export());

    std::string opf = ExportedPackageDocument();
    EXPECT_NE(opf.find("<guide>"), std::string::npos) << opf;
    EXPECT_NE(opf.find("href=\"Text/Section0001.html\""), std::string::npos) << opf;
}

TEST_F(ExportEPUBTest, ChapterTextSavedBeforeExportIsWhatTheContainerHolds)
{
    HTMLResource* chapter = book->GetFolderKeeper().ListHtmlResources(true).front();
    // Before export the working file holds only placeholder text. The export saves all resources
    // to disk first, so afterwards the working file and the archive entry must agree.
    ASSERT_EQ(ReadBytes(chapter->GetFullPath()), "PLACEHOLDER");

    ASSERT_TRUE(Export());

    const std::vector<Entry> entries = ReadEntries(target);
    const Entry* exported = FindEntry(entries, "OEBPS/Text/Section0001.html");
    ASSERT_NE(exported, nullptr);
    EXPECT_NE(exported->data.find("<body>"), std::string::npos) << exported->data;
    EXPECT_EQ(ReadBytes(chapter->GetFullPath()), exported->data) << "the working file was written too";
}

TEST_F(ExportEPUBTest, ProgressLinesGoToTodaysLogInOrder)
{
    wxString logPath = GetLogFilePath();
    EXPECT_TRUE(logPath.StartsWith(wxGetHomeDir() + "/Documents/Zelquist files/Zelquist Quillery Prime/Log/"))
        << logPath;
    // Size of the log before the save, so only this save's lines are compared.
    size_t before = ReadBytes(logPath).size();

    ASSERT_TRUE(Export());

    std::vector<std::string> messages = LogMessagesAfter(before);
    ASSERT_GE(messages.size(), 3u);
    // The publication folder is made anew for each save, so its path is read from the log: it is
    // the message right after the mimetype line.
    const std::string publication = messages[std::find(messages.begin(), messages.end(), "[OK] CreateFile mimetype") -
                                             messages.begin() + 1];
    const std::string working = book->GetFolderKeeper().GetMainFolderPath().utf8_string();
    std::vector<std::string> expected = {
        "[OK] start MakeCoverToTop.",
        "[OK] end MakeCoverToTop.",
        "[OK] start SaveAllResourcesToDisk.",
        "[OK] end SaveAllResourcesToDisk.",
        "[OK] start CreatePublication.",
        "[OK] end CreatePublication.",
        "CreatePublication  tempfolder:" + publication,
        "wxFileExists",
        publication + "/mimetype",
        "Write",
        "application/epub+zip",
        "filehandler.Close()",
        "[OK] CreateFile mimetype",
        publication,
        "[OK] CreateZip Folder Start ",
        target.utf8_string(),
        "[ZIP START] " + publication + "/mimetype",
        "[ZIP END]",
        // Only what the save writes for the container comes from the
        // publication folder (the package without its empty guide); every
        // other file is packed where the book keeps it.
        "[ZIP START] " + working + "/META-INF/container.xml",
        "[ZIP END]",
        "[ZIP START] " + publication + "/OEBPS/content.opf",
        "[ZIP END]",
        "[ZIP START] " + working + "/OEBPS/Images/pic.png",
        "[ZIP END]",
        "[ZIP START] " + working + "/OEBPS/Text/Section0001.html",
        "[ZIP END]",
        "[ZIP START] " + working + "/OEBPS/toc.ncx",
        "[ZIP END]",
        "[OK] ZIP_Folder_To_Epub (ZIP Finished!)",
        publication,
        "[OK] CloseZip !!! (Finished ZIP!)",
    };
    EXPECT_EQ(messages, expected);
    // rfind with position 0 is a prefix test: the publication folder must lie inside the
    // scratchpad folder.
    EXPECT_TRUE(publication.rfind(TempFolder::GetScratchpadPath().utf8_string() + "/", 0) == 0) << publication;
    EXPECT_EQ(ReadBytes(wxString::FromUTF8(publication) + "/mimetype"), "application/epub+zip")
        << "the publication folder stays until the next start";
}

TEST_F(ExportEPUBTest, SavingAgainReplacesTheTargetAndLeavesNothingElseBesideIt)
{
    WriteBytes(target, "an older book");
    ASSERT_TRUE(Export());
    HTMLResource* chapter = book->GetFolderKeeper().ListHtmlResources(true).front();
    // The second save carries different chapter text, so the test can tell which save the target
    // holds.
    wxString second = Book::BlankPageTemplate;
    second.Replace("<p>&nbsp;</p>", "<p>second save</p>");
    chapter->SetText(second);
    ASSERT_TRUE(Export());

    // Neither save may leave a temporary or backup file beside the target.
    EXPECT_EQ(FolderListing(output.Path()), std::vector<std::string>{"My Book.epub"});
    const std::vector<Entry> entries = ReadEntries(target);
    const Entry* exported = FindEntry(entries, "OEBPS/Text/Section0001.html");
    ASSERT_NE(exported, nullptr);
    EXPECT_NE(exported->data.find("second save"), std::string::npos);
}

TEST_F(ExportEPUBTest, FailedStepLeavesTheExistingTargetAndNoTemporaryFile)
{
    struct Case
    {
        const char* what;
        std::function<void(ExportEPUBTest&)> spoil;
    };
    const Case cases[] = {
        {"an image file went missing",
         [](ExportEPUBTest& test) { ASSERT_TRUE(wxRemoveFile(test.WorkingPath("OEBPS/Images/pic.png"))); }},
        {"a chapter cannot be saved",
         [](ExportEPUBTest& test) {
             wxString chapter = test.WorkingPath("OEBPS/Text/Section0001.html");
             ASSERT_TRUE(wxRemoveFile(chapter));
             // A folder under the chapter's file name makes saving the chapter fail.
             ASSERT_TRUE(wxMkdir(chapter));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh book, because the spoil step damaged the working folder of the
        // previous one.
        book = MakeBook();
        WriteBytes(target, "an older book");
        c.spoil(*this);
        size_t before = ReadBytes(GetLogFilePath()).size();

        EXPECT_FALSE(Export());

        EXPECT_EQ(ReadBytes(target), "an older book");
        EXPECT_EQ(FolderListing(output.Path()), std::vector<std::string>{"My Book.epub"});
        std::vector<std::string> messages = LogMessagesAfter(before);
        // At least one new log line must begin with "[FAILED] ", so a failing step is recorded as
        // well as returned.
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                                [](const std::string& m) { return m.rfind("[FAILED] ", 0) == 0; }));
    }
}

TEST_F(ExportEPUBTest, UnwritableTargetFailsAndLeavesNoFileBehind)
{
    // The parent folder does not exist, so nothing can be created there and the output folder must
    // stay empty.
    target = output.Join("no such folder/My Book.epub");
    EXPECT_FALSE(Export());
    EXPECT_TRUE(FolderListing(output.Path()).empty());

    // A folder where the book should go cannot be replaced by it.
    target = output.Join("Folder.epub");
    ASSERT_TRUE(wxMkdir(target));
    WriteBytes(target + "/inside.txt", "kept");
    EXPECT_FALSE(Export());
    // The folder and its file must both be left exactly as they were.
    EXPECT_EQ(FolderListing(output.Path()), std::vector<std::string>{"Folder.epub"});
    EXPECT_EQ(ReadBytes(target + "/inside.txt"), "kept");
}

TEST(ExporterFactory, PicksTheEpubExporterByTheExtensionInAnyCase)
{
    struct Case
    {
        const char* path;
        bool epub;
    };
    // Only the extension of the last path segment counts, in any case. "f.epub.txt" ends in
    // ".txt", and in "/books.epub/g" the ".epub" belongs to a folder, not to the file.
    const Case cases[] = {
        {"/books/a.epub", true}, {"/books/b.EPUB", true}, {"/books/c.Epub", true},  {"/books/d.zip", false},
        {"/books/e", false},     {"/books/f.epub.txt", false}, {"/books.epub/g", false},
    };
    BookPtr book(new Book);
    for (const Case& c : cases) {
        ExporterFactory factory;
        Exporter* exporter = factory.GetExporter(c.path, book);
        EXPECT_EQ(exporter != nullptr, c.epub) << c.path;
        EXPECT_EQ(dynamic_cast<ExportEPUB*>(exporter) != nullptr, c.epub) << c.path;
    }

    // One factory is reused here, unlike in the loop above, because its answer for a path depends
    // on the exporter it already holds.
    ExporterFactory factory;
    Exporter* first = factory.GetExporter("/books/a.epub", book);
    EXPECT_EQ(factory.GetExporter("/books/a.txt", book), first) << "another extension keeps the one held";
    EXPECT_NE(factory.GetExporter("/books/b.epub", book), nullptr);
}

TEST(ExportEPUBCheck, NewBookWithOneBlankChapterPassesEpubcheck)
{
    const wxString jar = "/usr/share/java/epubcheck.jar";
    // The test is skipped, not failed, when Java or the jar is absent, so it runs only where the
    // checker can.
    if (!wxFileName::FileExists(jar) || std::system("java -version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "Java or " << jar.utf8_string() << " is missing: the exported book was not checked";
    }
    BookPtr book(new Book);
    book->AddNewBlankHtmlFile();
    ScopedTempDir dir;
    wxString target = dir.Join("Blank Book.epub");
    ASSERT_TRUE(ExportEPUB(target, book).ExportBook());

    wxString report = dir.Join("epubcheck.txt");
    // Single quotes keep paths with spaces as one shell word. Output and errors both go to the
    // report, which is printed if the check fails.
    std::string command = "java -jar '" + jar.utf8_string() + "' '" + target.utf8_string() + "' > '" +
                          report.utf8_string() + "' 2>&1";
    // Any nonzero exit status from the checker, or from the shell failing to run it, fails the
    // test.
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(report);
}
