/*
 * Checks the resource classes against real files in a throwaway book folder. It covers type codes
 * and identifiers, paths within the book, renaming and deleting files on disk, and how
 * TextResource moves text between its in-memory copy and the file. Every test builds its own
 * BookFolder, so files written by one test never reach another. A CSS or HTML resource starts with
 * empty text; LoadTextIfEmpty, LoadFromDisk or SetText fills it, and SaveToDisk writes it back.
 * The last tests cover the linked-resource scan of HTMLResource, the default text NCXResource
 * writes on construction, and MakeValidXmlId.
 */
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <wx/filefn.h>

#include "ResourceObjects/AudioResource.h"
#include "ResourceObjects/CSSResource.h"
#include "ResourceObjects/FontResource.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/ImageResource.h"
#include "ResourceObjects/MiscTextResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/SVGResource.h"
#include "ResourceObjects/VideoResource.h"
#include "support/TestSupport.h"

using TestSupport::PathExists;
using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

namespace {
// Book root that lives as long as one test; Path joins a path relative to that root.
struct BookFolder
{
    ScopedTempDir dir;
    // Writing an empty placeholder makes OEBPS/Text exist on disk before any resource is built
    // inside it.
    BookFolder() { WriteBytes(dir.Join("OEBPS/Text/.keep"), ""); }
    wxString Path(const wxString& relative) const { return dir.Join(relative); }
};
} // namespace

TEST(Resource, EveryClassAnswersItsTypeCode)
{
    BookFolder book;
    const wxString main = book.dir.Path();
    const wxString file = book.Path("OEBPS/Text/a");
    // One resource of each class, in the order of their type codes, so slot code - 1 must hold the
    // class answering code; inserting or reordering an entry shifts every later expectation.
    std::unique_ptr<Resource> resources[] = {
        std::make_unique<Resource>(main, file),         std::make_unique<TextResource>(main, file),
        std::make_unique<XMLResource>(main, file),      std::make_unique<HTMLResource>(main, file),
        std::make_unique<CSSResource>(main, file),      std::make_unique<ImageResource>(main, file),
        std::make_unique<SVGResource>(main, file),      std::make_unique<FontResource>(main, file),
        std::make_unique<OPFResource>(main, book.Path("OEBPS/content.opf")),
        std::make_unique<NCXResource>(main, book.Path("OEBPS/toc.ncx")),
        std::make_unique<MiscTextResource>(main, file), std::make_unique<AudioResource>(main, file),
        std::make_unique<VideoResource>(main, file),
    };
    // Thirteen codes, 1 to 13: Resource answers 1, TextResource 2, and so on down the array to
    // VideoResource at 13.
    for (int code = 1; code <= 13; ++code) {
        EXPECT_EQ(resources[code - 1]->Type(), code);
    }
    // Two resources built from the same path still get different identifiers, and each identifier
    // is 36 characters long.
    EXPECT_NE(resources[0]->GetIdentifier(), resources[1]->GetIdentifier());
    EXPECT_EQ(resources[0]->GetIdentifier().length(), 36u);
}

TEST(Resource, PathsInsideTheBook)
{
    BookFolder book;
    ImageResource image(book.dir.Path(), book.Path("OEBPS/Images/a b.png"));
    EXPECT_EQ(image.GetFilename(), "a b.png");
    // For the image, the book-relative path starts below OEBPS and keeps the space in the name as
    // written; the NCX check below expects OEBPS kept in its path.
    EXPECT_EQ(image.GetBookRelativePath(), "Images/a b.png");
    EXPECT_EQ(image.GetFolderPath(), book.Path("OEBPS/Images"));
    NCXResource ncx(book.dir.Path(), book.Path("OEBPS/toc.ncx"));
    EXPECT_EQ(ncx.GetBookRelativePath(), "OEBPS/toc.ncx");

    Resource upper(book.dir.Path(), book.Path("OEBPS/Text/B.html"));
    Resource lower(book.dir.Path(), book.Path("OEBPS/Text/a.html"));
    // B.html orders before a.html, which only a case-sensitive comparison gives; a
    // case-insensitive one would put a.html first.
    EXPECT_TRUE(upper.IsLessThan(lower));
    EXPECT_FALSE(lower.IsLessThan(upper));
}

TEST(Resource, RenameMovesTheFileAndReportsSuccess)
{
    BookFolder book;
    WriteBytes(book.Path("OEBPS/Text/old.html"), "content");
    HTMLResource chapter(book.dir.Path(), book.Path("OEBPS/Text/old.html"));
    // Rename takes a bare file name, keeps the folder, moves the bytes on disk and updates
    // GetFullPath to match.
    EXPECT_TRUE(chapter.Rename("new.html"));
    EXPECT_EQ(chapter.GetFullPath(), book.Path("OEBPS/Text/new.html"));
    EXPECT_EQ(ReadBytes(book.Path("OEBPS/Text/new.html")), "content");
    EXPECT_FALSE(PathExists(book.Path("OEBPS/Text/old.html")));
}

TEST(Resource, RenameOntoExistingNameIsRefusedAndChangesNothing)
{
    BookFolder book;
    WriteBytes(book.Path("OEBPS/Text/a.html"), "A");
    WriteBytes(book.Path("OEBPS/Text/b.html"), "B");
    HTMLResource chapter(book.dir.Path(), book.Path("OEBPS/Text/a.html"));
    // One refused name per rule: an existing sibling, an empty name, a name climbing out of the
    // folder, a name with a folder part, and the parent directory itself.
    const char* refused[] = {"b.html", "", "../escape.html", "sub/x.html", ".."};
    for (const char* name : refused) {
        EXPECT_FALSE(chapter.Rename(name)) << name;
        // After each refusal the resource still points at a.html, so a failed Rename leaves its
        // own state untouched.
        EXPECT_EQ(chapter.GetFullPath(), book.Path("OEBPS/Text/a.html")) << name;
    }
    EXPECT_EQ(ReadBytes(book.Path("OEBPS/Text/a.html")), "A");
    EXPECT_EQ(ReadBytes(book.Path("OEBPS/Text/b.html")), "B");
    // The climbing name did not create a file one folder up either.
    EXPECT_FALSE(PathExists(book.Path("OEBPS/escape.html")));

    Resource missing(book.dir.Path(), book.Path("OEBPS/Text/missing.html"));
    // A resource whose file is absent cannot be renamed and keeps its old name.
    EXPECT_FALSE(missing.Rename("other.html"));
    EXPECT_EQ(missing.GetFilename(), "missing.html");
}

TEST(Resource, PackageDocumentAndNcxKeepTheirNames)
{
    BookFolder book;
    OPFResource opf(book.dir.Path(), book.Path("OEBPS/content.opf"));
    NCXResource ncx(book.dir.Path(), book.Path("OEBPS/toc.ncx"));
    // Even a name that clashes with nothing is refused for the package document and the NCX, and
    // both files stay where they were.
    EXPECT_FALSE(opf.Rename("other.opf"));
    EXPECT_FALSE(ncx.Rename("other.ncx"));
    EXPECT_TRUE(PathExists(book.Path("OEBPS/content.opf")));
    EXPECT_TRUE(PathExists(book.Path("OEBPS/toc.ncx")));
}

TEST(Resource, DeleteRemovesTheFileOnly)
{
    BookFolder book;
    WriteBytes(book.Path("OEBPS/Images/a.png"), "png");
    ImageResource image(book.dir.Path(), book.Path("OEBPS/Images/a.png"));
    EXPECT_TRUE(image.Delete());
    EXPECT_FALSE(PathExists(book.Path("OEBPS/Images/a.png")));
    // A second Delete finds no file and returns false rather than reporting success again.
    EXPECT_FALSE(image.Delete());
}

TEST(TextResource, FileIsTheOnlyCopyUntilTheTextIsSet)
{
    BookFolder book;
    WriteBytes(book.Path("OEBPS/Styles/a.css"), "p {}");
    CSSResource css(book.dir.Path(), book.Path("OEBPS/Styles/a.css"));
    // Building a CSS resource does not read its file, so the text stays empty until it is loaded
    // or set.
    EXPECT_EQ(css.GetText(), "");
    // A save before any text has been set leaves the file's bytes as they were, instead of writing
    // the empty text over them.
    css.SaveToDisk();
    EXPECT_EQ(ReadBytes(book.Path("OEBPS/Styles/a.css")), "p {}");

    // Once text has been set, even an empty string is what gets written, and the file shrinks to
    // zero bytes.
    css.SetText("");
    css.SaveToDisk();
    EXPECT_EQ(ReadBytes(book.Path("OEBPS/Styles/a.css")), "");
    // A non-ASCII character given as UTF-8 bytes must reach the file as those same bytes.
    css.SetText(wxString::FromUTF8("h1 { content: \"\xC3\xA9\"; }"));
    css.SaveToDisk(true);
    EXPECT_EQ(ReadBytes(book.Path("OEBPS/Styles/a.css")), "h1 { content: \"\xC3\xA9\"; }");
}

TEST(TextResource, EveryTextComesBackAsSetAndIsSavedAsItsUtf8)
{
    // The text is kept in memory in another form than it is handed over in:
    // each character, on either side of the runs of ASCII taken in groups,
    // must come back unchanged and reach the file as wx writes UTF-8.
    const std::string ascii = "<p>The quick brown fox</p>\n";
    // Each group is placed both before and after the ASCII line. The empty group checks plain
    // ASCII; the last group holds the code points at each UTF-8 length boundary.
    const std::vector<std::vector<wxUint32>> extras = {
        {},
        {0xE9},                   // two bytes
        {0x21A9, 0xFE0E},         // three bytes: the footnote back-link
        {0x1F600},                // four bytes
        {0x100041},               // the private-use mark of a byte that was not UTF-8
        {0xD800},                 // a lone surrogate
        {0},                      // a NUL inside the text
        {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF},
    };
    BookFolder book;
    WriteBytes(book.Path("OEBPS/Styles/a.css"), "");
    CSSResource sheet(book.dir.Path(), book.Path("OEBPS/Styles/a.css"));
    for (const std::vector<wxUint32>& extra : extras) {
        // cut moves the first group across offsets 0 to 9 of the ASCII run; for cut 3 and the
        // group {0xE9}, the text is "<p>", then that character, the whole line, and the character
        // again.
        for (std::size_t cut = 0; cut <= 9; ++cut) {
            wxString text = wxString::FromUTF8(ascii.substr(0, cut));
            for (wxUint32 c : extra) {
                text += wxUniChar(c);
            }
            text += wxString::FromUTF8(ascii);
            for (wxUint32 c : extra) {
                text += wxUniChar(c);
            }
            sheet.SetText(text);
            EXPECT_TRUE(sheet.GetText() == text) << "cut " << cut << ", first extra " << (extra.empty() ? 0 : extra[0]);
            // ASSERT ends the test at the first failed save, since the file comparison after it
            // would mean nothing.
            ASSERT_TRUE(sheet.SaveToDisk());
            // The expected bytes come from wxString's own UTF-8 conversion; building std::string
            // from data and length keeps an embedded NUL, which a plain C-string constructor would
            // cut off.
            const wxScopedCharBuffer utf8 = text.utf8_str();
            EXPECT_EQ(ReadBytes(book.Path("OEBPS/Styles/a.css")), std::string(utf8.data(), utf8.length()))
                << "cut " << cut << ", first extra " << (extra.empty() ? 0 : extra[0]);
        }
    }
    // A character beyond Unicode has no UTF-8 form; the text still comes back whole.
    wxString beyond = "a";
    // One past the last Unicode code point: it has no UTF-8 form, so only SetText and GetText are
    // checked here, and no save is made.
    beyond += wxUniChar(0x110000);
    sheet.SetText(beyond);
    EXPECT_TRUE(sheet.GetText() == beyond);
    // Setting plain text afterwards shows the out-of-range character left nothing behind in the
    // resource.
    sheet.SetText("b");
    EXPECT_EQ(sheet.GetText(), "b");
}

TEST(TextResource, ASaveWritesWhatTheFileNoLongerHolds)
{
    // A save passes over a file that still holds what the resource last
    // wrote; whatever changed it since, the text is written again.
    BookFolder book;
    const wxString path = book.Path("OEBPS/Styles/a.css");
    WriteBytes(path, "p {}");
    CSSResource css(book.dir.Path(), path);
    css.SetText("p { color: red }");
    // The first save writes the new text; the second finds the file already holding it, and the
    // read-back shows the text is on disk either way.
    ASSERT_TRUE(css.SaveToDisk());
    ASSERT_TRUE(css.SaveToDisk(true));
    EXPECT_EQ(ReadBytes(path), "p { color: red }");

    // Each change leaves the file differing from what the resource last wrote in its own way:
    // shorter, gone, or a different file at the same path. The last entry sets the same text
    // again. Each following save must leave the file holding the text.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"cut short", [&] { WriteBytes(path, "p {"); }},
        {"removed", [&] { ASSERT_TRUE(wxRemoveFile(path)); }},
        {"replaced by another file", [&] {
             // "p { color: blu }" and "p { color: red }" are both 16 characters long, so a check
             // on file size alone would not notice this change.
             WriteBytes(path + ".new", "p { color: blu }");
             // Renaming over the path puts a different file there instead of new bytes in the old
             // one.
             ASSERT_TRUE(wxRenameFile(path + ".new", path, true));
         }},
        {"the text set again", [&] { css.SetText("p { color: red }"); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        ASSERT_TRUE(css.SaveToDisk(true));
        EXPECT_EQ(ReadBytes(path), "p { color: red }");
    }
    // A genuinely new text is written too, after the forced saves above.
    css.SetText("p { color: green }");
    ASSERT_TRUE(css.SaveToDisk(true));
    EXPECT_EQ(ReadBytes(path), "p { color: green }");
}

TEST(TextResource, LoadTextIfEmptyReadsTheFileOnce)
{
    BookFolder book;
    WriteBytes(book.Path("OEBPS/Text/a.html"), "<p>a</p>\r\n");
    HTMLResource chapter(book.dir.Path(), book.Path("OEBPS/Text/a.html"));
    chapter.LoadTextIfEmpty();
    // The file's CRLF line end comes back as a single LF.
    EXPECT_EQ(chapter.GetText(), "<p>a</p>\n");
    WriteBytes(book.Path("OEBPS/Text/a.html"), "changed");
    // Text is already loaded, so the changed file is not read again.
    chapter.LoadTextIfEmpty();
    EXPECT_EQ(chapter.GetText(), "<p>a</p>\n");
    EXPECT_TRUE(chapter.LoadFromDisk());
    // LoadFromDisk reads whatever is there and reports success; the file holds "changed" with no
    // line end, and the text comes back with a trailing newline.
    EXPECT_EQ(chapter.GetText(), "changed\n");
}

TEST(HTMLResource, LinkedStyleSheetsThenImages)
{
    BookFolder book;
    HTMLResource chapter(book.dir.Path(), book.Path("OEBPS/Text/a.html"));
    chapter.SetText("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
                    "<link rel=\"stylesheet\" href=\"../Styles/a.css\"/>"
                    "<link rel=\"icon\" href=\"../Images/icon.png\"/>"
                    "<link href=\"../Styles/b.css\"/>"
                    "<link rel=\"StyleSheet\" href=\"../Styles/c.css\"/></head>"
                    "<body><img src=\"../Images/x.png\"/><p><img src=\"../Images/y.jpg\"/></p></body></html>");
    // Style sheets come first in document order, then images. A link with rel "icon" is left out,
    // one with no rel is kept, and "StyleSheet" matches whatever its case.
    wxArrayString paths = chapter.GetPathsToLinkedResources();
    wxArrayString expected;
    for (const char* path : {"../Styles/a.css", "../Styles/b.css", "../Styles/c.css", "../Images/x.png",
                             "../Images/y.jpg"}) {
        expected.Add(path);
    }
    EXPECT_EQ(paths, expected);

    chapter.SetText("<html><body><p></body></html>");
    // Text that is not well-formed (an unclosed p) makes the scan throw instead of returning a
    // partial list.
    EXPECT_ANY_THROW(chapter.GetPathsToLinkedResources());
}

TEST(NCXResource, ConstructionWritesTheDefaultTextAndSetMainIdFillsIt)
{
    BookFolder book;
    WriteBytes(book.Path("OEBPS/toc.ncx"), "old content");
    // Construction replaces whatever the file held with the default NCX text and writes it out, so
    // file and GetText agree at once.
    NCXResource ncx(book.dir.Path(), book.Path("OEBPS/toc.ncx"));
    std::string written = ReadBytes(book.Path("OEBPS/toc.ncx"));
    EXPECT_EQ(wxString::FromUTF8(written), ncx.GetText());
    EXPECT_NE(written.find("<meta name=\"dtb:uid\" content=\"ID_UNKNOWN\" />"), std::string::npos);
    EXPECT_NE(written.find("    <text>Start</text>\n"), std::string::npos);
    EXPECT_NE(written.find("  <content src=\"Text/Section0001.html\" />\n"), std::string::npos);
    // rfind from position 0 only matches at the start, so this checks the file begins with the XML
    // declaration and then the doctype.
    EXPECT_TRUE(written.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE ncx PUBLIC", 0) == 0);
    EXPECT_TRUE(DomUtil::IsWellFormed(ncx.GetText()));

    // SetMainID replaces the placeholder identifier, escapes the ampersand as &amp;, and writes
    // the file again, as the read-back below shows.
    ncx.SetMainID("urn:isbn:978&1");
    EXPECT_FALSE(ncx.GetText().Contains("ID_UNKNOWN"));
    EXPECT_TRUE(ncx.GetText().Contains("content=\"urn:isbn:978&amp;1\""));
    written = ReadBytes(book.Path("OEBPS/toc.ncx"));
    EXPECT_EQ(written.find("ID_UNKNOWN"), std::string::npos);
    EXPECT_NE(written.find("content=\"urn:isbn:978&amp;1\""), std::string::npos);
    EXPECT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(written)));
}

TEST(MakeValidXmlId, FileNamesBecomeXmlNames)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // A leading digit, dot or hyphen gets an "x" in front. Each disallowed character, including a
    // non-ASCII one and inner spaces, becomes "_". Leading blanks are dropped while a trailing one
    // becomes "_", and a valid name passes through unchanged.
    const Case cases[] = {
        {"1 chapter.xhtml", "x1_chapter.xhtml"},
        {".hidden.css", "x.hidden.css"},
        {"-a", "x-a"},
        {"\xC3\xA9.png", "_.png"},
        {"  lead.html ", "lead.html_"},
        {"a&b<c\"d.png", "a_b_c_d.png"},
        {"Section0001.html", "Section0001.html"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeValidXmlId(wxString::FromUTF8(c.name)), c.expected) << c.name;
    }
    // An empty or all-blank name leaves nothing to keep, so a generated id of at least 36
    // characters comes back, never starting with a digit.
    for (const char* blank : {"", "   "}) {
        wxString id = MakeValidXmlId(blank);
        EXPECT_GE(id.length(), 36u);
        EXPECT_FALSE(id[0] >= '0' && id[0] <= '9') << id;
    }
}
