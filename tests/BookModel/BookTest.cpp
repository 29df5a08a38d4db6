/*
 * Tests of Book that cover several areas: notifications when the modified flag changes, naming and
 * creating blank and image chapters, saving resources to disk, rewriting the NCX links of an
 * imported book, collecting ids per chapter, renaming, and Dublin Core metadata. Each test builds
 * a fresh Book, whose FolderKeeper supplies the working folder and the OPF and NCX resources.
 * Source files are written with the TestSupport helpers into ScopedTempDir folders and added
 * through the keeper before the Book method under test runs. Some steps must come in order:
 * SetSourceNcxPath before SaveAllResourcesToDisk, and Rename before ReplaceRenamedFileInOpf.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>

#include "BookModel/Book.h"
#include "BookModel/FolderKeeper.h"
#include "BookModel/PvoObserver.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/TextFiles.h"
#include "support/TestSupport.h"

using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

namespace {
// Records every notification in the order it arrives, so a test can compare whole sequences,
// including repeats, instead of only the last call.
class RecordingObserver : public PvoObserver
{
public:
    void OnSubjectNotify(PvoSubject* subject, void* data) override
    {
        subjects.push_back(subject);
        // Reads data as a pointer to bool, which in these tests is the book's new modified value.
        flags.push_back(*static_cast<bool*>(data));
    }
    std::vector<PvoSubject*> subjects;
    std::vector<bool> flags;
};
} // namespace

TEST(Book, ObserversHearOnlyChangesOfTheModifiedFlag)
{
    Book book;
    RecordingObserver once;
    RecordingObserver twice;
    book.Attach(&once);
    book.Attach(&twice);
    // Attaching the same observer twice makes it hear each change twice, as the expected {true,
    // true, false, false} shows.
    book.Attach(&twice);
    // A null observer is accepted, and later notifications must still reach the real ones.
    book.Attach(nullptr);

    // A new book is already unmodified, so setting false changes nothing and no one is told.
    book.SetModified(false);
    EXPECT_TRUE(once.flags.empty());
    book.SetModified(true);
    // Setting true a second time is no change and stays silent, so once sees just true then false.
    book.SetModified(true);
    book.SetModified(false);
    EXPECT_EQ(once.flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(twice.flags, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(once.subjects.front(), &book);
}

TEST(Book, NewBlankChaptersFollowTheFirstChaptersExtension)
{
    Book book;
    // With no chapters yet, the first name is numbered 0001 with the default html extension.
    EXPECT_EQ(book.GetNextSectionFileName(""), "Section0001.html");
    HTMLResource* first = book.AddNewBlankHtmlFile();
    EXPECT_EQ(first->GetFilename(), "Section0001.html");
    EXPECT_TRUE(book.IsModified());
    // The disk file holds only a placeholder while the resource's text is the blank template; the
    // template reaches disk on save, as the saving test checks.
    EXPECT_EQ(ReadBytes(first->GetFullPath()), "PLACEHOLDER");
    EXPECT_EQ(first->GetText(), Book::BlankPageTemplate);
    EXPECT_TRUE(DomUtil::IsWellFormed(first->GetText()));

    HTMLResource* second = book.AddNewBlankHtmlFile();
    EXPECT_EQ(second->GetFilename(), "Section0002.html");
    // Each new blank chapter is appended to the spine, so the second one sits at index 1.
    wxArrayString spine = book.GetOpfResource()->GetSpineOrderFilenames();
    ASSERT_EQ(spine.size(), 2u);
    EXPECT_EQ(spine[1], "Section0002.html");

    Book xhtmlBook;
    ScopedTempDir source;
    WriteBytes(source.Join("Section0001.xhtml"), "<p/>");
    xhtmlBook.GetFolderKeeper().AddFile(source.Join("Section0001.xhtml"), true);
    // An empty extension follows the first chapter's .xhtml, so the count continues from
    // Section0001.xhtml to 0002.
    EXPECT_EQ(xhtmlBook.GetNextSectionFileName(""), "Section0002.xhtml");
    // Asking for html gives Section0001.html, because no name of that extension is taken yet.
    EXPECT_EQ(xhtmlBook.GetNextSectionFileName("html"), "Section0001.html");
}

TEST(Book, ImagePageEscapesTheReferenceAndHasAnAltText)
{
    Book book;
    // The reference is put into the src attribute with & written as &amp; and the quotes as
    // &quot;, the alt attribute is empty, and the last argument names the new file.
    HTMLResource* cover = book.AddImagePageFile("../Images/a&b \"1\".png", 300, 400, "cover.html");
    EXPECT_EQ(cover->GetFilename(), "cover.html");
    wxString text = cover->GetText();
    EXPECT_TRUE(text.Contains("<img width=\"300\" height=\"400\" src=\"../Images/a&amp;b &quot;1&quot;.png\" alt=\"\" />"))
        << text;
    EXPECT_TRUE(DomUtil::IsWellFormed(text));
}

TEST(Book, SavingWritesSetTextsAndNeverTheNcxText)
{
    Book book;
    HTMLResource* chapter = book.AddNewBlankHtmlFile();
    // This text lives only in memory; the save below must leave the NCX bytes on disk as they
    // were.
    book.GetNcxResource()->SetText("in-memory NCX that must not be written");
    std::string ncxBefore = ReadBytes(book.GetNcxPath());

    ScopedTempDir source;
    WriteBytes(source.Join("toc.ncx"), "a misc file named like the NCX");
    // A misc file with the NCX's name is stored under another name (see the FolderKeeper
    // classification test), so it cannot overwrite the book's NCX.
    book.GetFolderKeeper().AddFile(source.Join("toc.ncx"), false);

    book.SaveAllResourcesToDisk();
    // Saving writes the chapter's set text over the placeholder that was put on disk when the
    // chapter was made.
    EXPECT_EQ(wxString::FromUTF8(ReadBytes(chapter->GetFullPath())), Book::BlankPageTemplate);
    EXPECT_EQ(ReadBytes(book.GetNcxPath()), ncxBefore);
    EXPECT_EQ(wxString::FromUTF8(ReadBytes(book.GetOpfResource()->GetFullPath())), book.GetOpfResource()->GetText());
    EXPECT_FALSE(book.HasFontsWithObfuscation());
}

// Each case writes an NCX beside the book's files, points the book at it, saves, and compares the
// NCX written into the book. In the first case, navMap content links gain the Text/ folder and
// keep their fragment, while the element outside navMap is left alone. The second case shows that
// once one link already carries Text/, the bare link stays bare too. Links into Images/ that name
// a file of the book keep their path; their %20 and &amp; are read as the space and ampersand of
// the stored names.
TEST(Book, SavingAnImportedBookFixesItsNcxLinks)
{
    struct Case
    {
        const char* source;
        const char* expected;
        std::vector<const char*> bookFiles; ///< files of the book, by the name they are added with
    };
    const char* head = "<ncx><head/>";
    const Case cases[] = {
        {"<navMap><content src=\"ch1.html\"/><content src=\"ch2.html#a\"/></navMap><x src=\"y\"/></ncx>",
         "<navMap><content src=\"Text/ch1.html\"/><content src=\"Text/ch2.html#a\"/></navMap><x src=\"y\"/></ncx>",
         {}},
        {"<navMap><content src=\"Text/ch1.html\"/><content src=\"ch2.html\"/></navMap></ncx>",
         "<navMap><content src=\"Text/ch1.html\"/><content src=\"ch2.html\"/></navMap></ncx>", {}},
        {"<pageList src=\"p.html\"/></ncx>", "<pageList src=\"p.html\"/></ncx>", {}},
        // A fixed-layout book's targets that already name its pages keep their paths.
        {"<navMap><content src=\"Images/page2.jpg\"/><content src=\"Images/page%203.svg#v\"/></navMap>"
         "<pageList><content src=\"Images/page2.jpg\"/></pageList></ncx>",
         "<navMap><content src=\"Images/page2.jpg\"/><content src=\"Images/page%203.svg#v\"/></navMap>"
         "<pageList><content src=\"Images/page2.jpg\"/></pageList></ncx>",
         {"page2.jpg", "page 3.svg"}},
        {"<navMap><content src=\"Images/page2.jpg\"/><content src=\"ch1.html\"/></navMap></ncx>",
         "<navMap><content src=\"Images/page2.jpg\"/><content src=\"Text/ch1.html\"/></navMap></ncx>",
         {"page2.jpg", "ch1.html"}},
        // The value is read as XML writes it: a character reference hides a file name's ampersand.
        {"<navMap><content src=\"Images/a&amp;b.svg\"/></navMap></ncx>",
         "<navMap><content src=\"Images/a&amp;b.svg\"/></navMap></ncx>", {"a&b.svg"}},
    };
    // A fresh book and folder per case keep the files of one case from making another's links
    // resolve.
    for (const Case& c : cases) {
        Book book;
        ScopedTempDir extracted;
        for (const char* name : c.bookFiles) {
            WriteBytes(extracted.Join(name), "file");
            book.GetFolderKeeper().AddFile(extracted.Join(name), false);
        }
        WriteBytes(extracted.Join("toc.ncx"), std::string(head) + c.source);
        // The source NCX path must be set before saving, because saving is what rewrites the
        // imported NCX into the book.
        book.SetSourceNcxPath(extracted.Join("toc.ncx"));
        book.SaveAllResourcesToDisk();
        EXPECT_EQ(ReadBytes(book.GetNcxPath()), std::string(head) + c.expected) << c.source;
    }
}

// The third chapter's unclosed p makes it unparsable, yet the map still has one entry per chapter,
// three in all.
TEST(Book, IdsOfEveryChapterEvenWhenOneDoesNotParse)
{
    Book book;
    HTMLResource* first = book.AddNewBlankHtmlFile();
    HTMLResource* second = book.AddNewBlankHtmlFile();
    HTMLResource* broken = book.AddNewBlankHtmlFile();
    first->SetText("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><h1 id=\"top\"/><a name=\"n\"/></body></html>");
    broken->SetText("<html><body><p></body></html>");
    // Ids are gathered from both id and name attributes, in document order: "top" then "n".
    std::map<wxString, wxArrayString> ids = book.GetIdsByHtmlFile();
    ASSERT_EQ(ids.size(), 3u);
    wxArrayString expected;
    expected.Add("top");
    expected.Add("n");
    EXPECT_EQ(ids[first->GetFilename()], expected);
    EXPECT_TRUE(ids[second->GetFilename()].empty());
    // An unparsable chapter gives an empty list rather than dropping its entry.
    EXPECT_TRUE(ids[broken->GetFilename()].empty());
}

TEST(Book, RenamedFileStaysInTheReadingOrder)
{
    Book book;
    book.AddNewBlankHtmlFile();
    HTMLResource* second = book.AddNewBlankHtmlFile();
    book.AddNewBlankHtmlFile();
    // Clearing the flag here ensures that the check below sees the modification made by the OPF
    // replacement, not the one left by the adds.
    book.SetModified(false);
    // The resource is renamed first; ReplaceRenamedFileInOpf, taking the new name and then the old
    // one, then finds it and swaps the name in the OPF.
    ASSERT_TRUE(second->Rename("Middle.html"));
    EXPECT_EQ(book.ReplaceRenamedFileInOpf("Middle.html", "Section0002.html"), second);
    EXPECT_TRUE(book.IsModified());
    // The renamed chapter keeps its second place in reading order.
    EXPECT_EQ(book.GetFolderKeeper().ListHtmlResources(true)[1], second);
}

TEST(Book, WritingMetadataMarksTheBookModified)
{
    Book book;
    MetadataEntry title;
    title.name = "title";
    title.value = wxString("A Title");
    // Writing metadata through the book marks it modified, and reading it back returns the one
    // entry with its name and value.
    book.SetDublinCoreMetadata({title});
    EXPECT_TRUE(book.IsModified());
    std::vector<MetadataEntry> read = book.GetDublinCoreMetadata();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, "title");
    EXPECT_EQ(read[0].value.GetString(), "A Title");
}
