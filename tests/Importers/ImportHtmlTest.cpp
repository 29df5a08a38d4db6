#include <gtest/gtest.h>
#include <wx/filename.h>

#include "BookModel/FolderKeeper.h"
#include "Importers/EpubTestSupport.h"
#include "Importers/ImportHtml.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/TextFiles.h"
#include "support/TestSupport.h"

using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::SharedPath;
using TestSupport::WriteBytes;

namespace {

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
    ASSERT_EQ(importer.CheckWellFormed().GetLine(), -1);
    BookPtr book = importer.LoadBook();
    ASSERT_TRUE(book);
    EXPECT_TRUE(importer.Warnings().empty()) << importer.Warnings()[0];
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
    EXPECT_EQ(ReadBytes(keeper.FindResourceByFilename("red.png")->GetFullPath()),
              ReadBytes(SharedPath("corpus/html-page/pics/red.png")));

    wxString opf = book->GetOpfResource()->GetText();
    EXPECT_TRUE(opf.Contains("opf:role=\"aut\"")) << opf;
    EXPECT_TRUE(opf.Contains("Ann Author")) << opf;
    EXPECT_TRUE(opf.Contains(">A small page with a style sheet and two images.</dc:description>")) << opf;
    EXPECT_EQ(book->GetOpfResource()->GetSpineOrderFilenames().size(), 1u);
    EXPECT_TRUE(book->IsModified());

    // The new book's table of contents names the page, not a default chapter.
    wxString ncx = wxString::FromUTF8(ReadBytes(book->GetNcxPath()).c_str());
    EXPECT_TRUE(ncx.Contains("src=\"Text/page.html\"")) << ncx;
    EXPECT_FALSE(ncx.Contains("Section0001")) << ncx;
}

TEST(ImportHtml, OnlyLocalExistingFilesAreCopiedOnce)
{
    ScopedTempDir dir;
    WriteBytes(dir.Join("pics/a b.png"), "png");
    WriteBytes(dir.Join("style.css"), "p {}");
    WriteBytes(dir.Join("favicon.ico"), "ico");
    WriteBytes(dir.Join("page.html"),
               PageHead + "<link rel=\"alternate stylesheet\" href=\"style.css\"/><link rel=\"icon\" href=\"favicon.ico\"/>"
                          "</head><body><img src=\"pics/a%20b.png\"/><img src=\"pics/a%20b.png\"/>"
                          "<img src=\"http://example.invalid/x.png\"/><img src=\"data:image/png;base64,AAAA\"/>"
                          "<img src=\"/etc/hostname\"/><img src=\"missing.png\"/></body></html>");
    ImportHtml importer(dir.Join("page.html"));
    BookPtr book = importer.LoadBook();
    ASSERT_TRUE(book);
    EXPECT_EQ(ManifestHrefs(*book), "Images/a b.png;OEBPS/content.opf;Text/page.html;Styles/style.css;OEBPS/toc.ncx;");
    ASSERT_EQ(importer.Warnings().size(), 1u);
    EXPECT_TRUE(importer.Warnings()[0].Contains("missing.png")) << importer.Warnings()[0];
    wxString text = static_cast<HTMLResource*>(book->GetFolderKeeper().FindResourceByFilename("page.html"))->GetText();
    EXPECT_TRUE(text.Contains("src=\"../Images/a%20b.png\"")) << text;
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
    book->GetFolderKeeper().AddFile(other.Join("red.png"), true);

    ImportHtml importer(dir.Join("page.html"));
    importer.AttachBook(book, true);
    ASSERT_EQ(importer.LoadBook().get(), book.get());
    EXPECT_EQ(ReadBytes(book->GetFolderKeeper().FindResourceByFilename("red.png")->GetFullPath()), "already there");
    EXPECT_EQ(book->GetFolderKeeper().FindResourceByFilename("red0001.png"), nullptr);
    wxString opf = book->GetOpfResource()->GetText();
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
    for (int i = 0; i < 2; ++i) {
        ImportHtml importer(paths[i]);
        EXPECT_EQ(importer.GetChapter(), nullptr);
        importer.AttachBook(book, true);
        importer.LoadBook();
        chapters[i] = importer.GetChapter();
        ASSERT_NE(chapters[i], nullptr);
    }
    EXPECT_EQ(chapters[0]->GetFilename(), "same.html");
    EXPECT_NE(chapters[1]->GetFilename(), "same.html");
    EXPECT_NE(ReadBytes(chapters[0]->GetFullPath()).find("first copy"), std::string::npos);
    EXPECT_NE(ReadBytes(chapters[1]->GetFullPath()).find("second copy"), std::string::npos);
}

TEST(ImportHtml, MalformedPageIsReportedByTheCheck)
{
    ScopedTempDir dir;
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

    EpubTest::RecordingNotifier notifier;
    ImportHtmlIntoUnwritableFolder importer(page);
    ASSERT_EQ(importer.CheckWellFormed().GetLine(), -1);
    EXPECT_FALSE(importer.LoadBook());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].StartsWith("\"" + page + "\" cannot be opened")) << notifier.messages[0];
    EXPECT_TRUE(notifier.messages[0].EndsWith("\n" + dir.Join("pic.png"))) << notifier.messages[0];
}
