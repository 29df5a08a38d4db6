/*
 * Builds a small imported book in a temporary folder, runs UpdateReferencesInBook over it, then
 * reads back each resource's text or its file's bytes. Each resource is created at its new place,
 * and originalPaths records where it lay in the source. Together with the map of new references,
 * that old place decides how chapter links, style sheet imports and url()s, NCX and package
 * entries, and XML files in Misc are rewritten. The remaining cases cover failures and the order
 * they are reported in, inputs that must leave files untouched, a large cross-linked book, and
 * chapters with unusual characters or a kept DOCTYPE.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "ResourceObjects/CSSResource.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/MiscTextResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "SourceUpdates/ReferenceUpdates.h"
#include "Xml/HtmlCleaner.h"
#include "support/TestSupport.h"

using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

namespace {

// Wraps body in a complete XHTML chapter whose head links ../styles/main.css. Seen from the old
// text folder that is /src/OEBPS/styles/main.css, so every updated chapter should show
// ../Styles/main.css.
wxString Chapter(const wxString& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"
           "<link rel=\"stylesheet\" type=\"text/css\" href=\"../styles/main.css\"/></head><body>" +
           body + "</body></html>";
}

// Lies at /src/OEBPS/toc.ncx, so text/ch1.html names the first chapter and should become
// Text/Section0001.html.
const wxString NcxText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\"><head/>"
                         "<docTitle><text>T</text></docTitle><navMap>"
                         "<navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>One</text></navLabel>"
                         "<content src=\"text/ch1.html\"/></navPoint></navMap></ncx>";

// The manifest's images/a/pic.png must become Images/pic.png, not the pic_1.png given to the file
// of the same name in images/b.
const wxString OpfText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"id\">"
                         "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                         "<dc:identifier id=\"id\">x</dc:identifier></metadata><manifest>"
                         "<item id=\"c1\" href=\"text/ch1.html\" media-type=\"application/xhtml+xml\"/>"
                         "<item id=\"img\" href=\"images/a/pic.png\" media-type=\"image/png\"/>"
                         "</manifest><spine><itemref idref=\"c1\"/></spine></package>";

/// A small imported book: its working folder, its resources, where each
/// of them was in the source, and the reference-update map of the import.
struct ImportedBook
{
    ScopedTempDir dir;
    std::unique_ptr<HTMLResource> ch1;
    std::unique_ptr<HTMLResource> ch2;
    std::unique_ptr<CSSResource> sheet;
    std::unique_ptr<NCXResource> ncx;
    std::unique_ptr<OPFResource> opf;
    // Old source path per resource; a resource missing here has no folder to resolve its own
    // references against.
    OriginalPathMap originalPaths;
    // Keyed by old source path; "my pic.png" holds a real space, so a reference to it matches only
    // after its "%20" is decoded.
    ReferenceUpdateMap updates = {
        {"/src/OEBPS/text/ch1.html", "../Text/Section0001.html"},
        {"/src/OEBPS/text/ch2.html", "../Text/Section0002.html"},
        {"/src/OEBPS/styles/main.css", "../Styles/main.css"},
        {"/src/OEBPS/styles/base.css", "../Styles/base.css"},
        {"/src/OEBPS/images/a/pic.png", "../Images/pic.png"},
        {"/src/OEBPS/images/b/pic.png", "../Images/pic_1.png"},
        {"/src/OEBPS/fonts/a.ttf", "../Fonts/a.ttf"},
        {"/src/OEBPS/images/my pic.png", "../Images/my pic.png"},
    };

    // Writes an empty file under OEBPS/Text before the chapters are made there. The style sheet's
    // bytes go to disk before its CSSResource is built and it gets no SetText, so its text has to
    // come from the file.
    ImportedBook()
    {
        WriteBytes(Path("OEBPS/Text/.keep"), "");
        ch1 = std::make_unique<HTMLResource>(dir.Path(), Path("OEBPS/Text/Section0001.html"));
        ch2 = std::make_unique<HTMLResource>(dir.Path(), Path("OEBPS/Text/Section0002.html"));
        WriteBytes(Path("OEBPS/Styles/main.css"),
                   "@import \"base.css\";\nbody { background: url(../images/a/pic.png) }\n"
                   "@font-face { src: url(../fonts/a.ttf) }\n");
        sheet = std::make_unique<CSSResource>(dir.Path(), Path("OEBPS/Styles/main.css"));
        ncx = std::make_unique<NCXResource>(dir.Path(), Path("OEBPS/toc.ncx"));
        opf = std::make_unique<OPFResource>(dir.Path(), Path("OEBPS/content.opf"));
        // ch1 holds one reference of each kind: a link with a fragment in its own folder, two
        // pic.png from different folders, a font link, and a percent-encoded space.
        ch1->SetText(Chapter("<p><a href=\"ch2.html#n\">next</a> <img src=\"../images/a/pic.png\" alt=\"\"/>"
                             " <img src=\"../images/b/pic.png\" alt=\"\"/> <a href=\"../fonts/a.ttf\">f</a>"
                             " <img src=\"../images/my%20pic.png\" alt=\"\"/></p>"));
        ch2->SetText(Chapter("<p><a href=\"ch1.html\">back</a></p>"));
        ncx->SetText(NcxText);
        opf->SetText(OpfText);
        originalPaths = {
            {ch1.get(), "/src/OEBPS/text/ch1.html"}, {ch2.get(), "/src/OEBPS/text/ch2.html"},
            {sheet.get(), "/src/OEBPS/styles/main.css"}, {ncx.get(), "/src/OEBPS/toc.ncx"},
            {opf.get(), "/src/OEBPS/content.opf"},
        };
    }

    wxString Path(const wxString& relative) const { return dir.Join(relative); }

    std::vector<Resource*> Resources() const
    {
        return {ch1.get(), ch2.get(), sheet.get(), ncx.get(), opf.get()};
    }

    // Passes no chapter as not well formed; the returned messages are empty when every file could
    // be updated.
    wxArrayString Update(const std::vector<HTMLResource*>& notWellFormed = {}) const
    {
        return UpdateReferencesInBook(Resources(), updates, notWellFormed, originalPaths);
    }
};

// A soft check per part, so one failure lists every missing part along with the whole text.
void ExpectContains(const wxString& text, const std::vector<wxString>& parts)
{
    for (const wxString& part : parts) {
        EXPECT_TRUE(text.Contains(part)) << "missing " << part << " in\n" << text;
    }
}

} // namespace

TEST(UpdateReferencesInBookTest, ChaptersStyleSheetsNcxAndPackageDocumentPointAtTheNewPlaces)
{
    ImportedBook book;
    EXPECT_TRUE(book.Update().empty());

    // ch1's "ch2.html#n" resolves to /src/OEBPS/text/ch2.html, which maps to
    // ../Text/Section0002.html, and "#n" is kept. The sheet's @import "base.css" resolves beside
    // it and is written in full as ../Styles/base.css. The NCX and OPF lie in OEBPS, whose new
    // folder is the root, so their entries lose the leading "../".
    ExpectContains(book.ch1->GetText(),
                   {"href=\"../Styles/main.css\"", "href=\"../Text/Section0002.html#n\"",
                    "src=\"../Images/pic.png\"", "src=\"../Images/pic_1.png\"", "href=\"../Fonts/a.ttf\"",
                    "src=\"../Images/my%20pic.png\""});
    ExpectContains(book.ch2->GetText(), {"href=\"../Text/Section0001.html\""});
    EXPECT_EQ(book.sheet->GetText(), "@import \"../Styles/base.css\";\nbody { background: url(../Images/pic.png) }\n"
                                     "@font-face { src: url(../Fonts/a.ttf) }\n");
    ExpectContains(book.ncx->GetText(), {"src=\"Text/Section0001.html\""});
    ExpectContains(book.opf->GetText(), {"href=\"Text/Section0001.html\"", "href=\"Images/pic.png\""});
}

TEST(UpdateReferencesInBookTest, FilesThatCannotBeUpdatedKeepTheirTextAndAreReportedInOrder)
{
    ImportedBook book;
    const wxString brokenNcx = "<ncx><navMap><content src=\"text/ch1.html\"/>";
    const wxString brokenOpf = "<package><manifest><item href=\"text/ch1.html\"/></package>";
    book.ncx->SetText(brokenNcx);
    book.opf->SetText(brokenOpf);
    const wxString ch1Text = book.ch1->GetText();
    // Tidy passes an unknown entity through, so the cleaned text is still not well formed.
    const wxString entityText = Chapter("<p><a href=\"ch1.html\">x &bogus; y</a></p>");
    // ch2 is not in the notWellFormed list, so it can only be found faulty once it has been
    // cleaned.
    book.ch2->SetText(entityText);

    // The package document and the NCX come first in the list, yet their
    // messages follow the chapters'.
    const wxArrayString messages = UpdateReferencesInBook(
        {book.opf.get(), book.ncx.get(), book.ch1.get(), book.sheet.get(), book.ch2.get()}, book.updates,
        {book.ch1.get()}, book.originalPaths);

    // Messages name each file by its file name alone. The chapters come first: ch1 because it was
    // flagged, ch2 because its cleaned text is still not well formed. Then comes the NCX, then the
    // package document.
    const wxString expected[] = {
        "Section0001.html: Cannot perform HTML updates since the file is not well formed",
        "Section0002.html: Cannot perform HTML updates since the file is not well formed",
        "Invalid NCX file: toc.ncx",
        "Invalid OPF file: content.opf",
    };
    ASSERT_EQ(messages.size(), std::size(expected));
    for (size_t index = 0; index < messages.size(); ++index) {
        EXPECT_EQ(messages[index], expected[index]);
    }
    // A chapter flagged as not well formed is returned exactly as given, references included.
    EXPECT_EQ(book.ch1->GetText(), ch1Text);
    // Kept as it came but for its references, which still find their files.
    wxString keptText = entityText;
    // Each of these attribute values appears once in entityText, so the expected text differs from
    // it only in the two rewritten references.
    keptText.Replace("href=\"../styles/main.css\"", "href=\"../Styles/main.css\"");
    keptText.Replace("href=\"ch1.html\"", "href=\"../Text/Section0001.html\"");
    EXPECT_EQ(book.ch2->GetText(), keptText);
    // Files that cannot be parsed keep their broken text as it came in.
    EXPECT_EQ(book.ncx->GetText(), brokenNcx);
    EXPECT_EQ(book.opf->GetText(), brokenOpf);
    EXPECT_TRUE(book.sheet->GetText().Contains("url(../Images/pic.png)")) << "a style sheet never fails";
}

TEST(UpdateReferencesInBookTest, AnEmptyMapChangesNoReferenceButChaptersAreStillCleaned)
{
    ImportedBook book;
    const wxString before = book.ch1->GetText();
    // With an empty map, nothing is found to rewrite and no message is produced.
    EXPECT_TRUE(UpdateReferencesInBook(book.Resources(), {}, {}, book.originalPaths).empty());

    const wxString after = book.ch1->GetText();
    // The chapter still goes through cleaning, so its text changes and gains a DOCTYPE, yet the
    // XML declaration stays first and no reference moves.
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.StartsWith("<?xml")) << after;
    ExpectContains(after, {"<!DOCTYPE html", "href=\"ch2.html#n\"", "src=\"../images/a/pic.png\""});
    // The sheet, unchanged, keeps its file as it was and reads from it.
    EXPECT_FALSE(book.sheet->IsTextSet());
    EXPECT_EQ(TestSupport::ReadBytes(book.sheet->GetFullPath()),
              "@import \"base.css\";\nbody { background: url(../images/a/pic.png) }\n"
              "@font-face { src: url(../fonts/a.ttf) }\n");
    // Only now is the file read, which shows that the update wrote nothing back into it.
    book.sheet->LoadTextIfEmpty();
    EXPECT_TRUE(book.sheet->GetText().Contains("url(../images/a/pic.png)"));
    ExpectContains(book.ncx->GetText(), {"src=\"text/ch1.html\""});
}

TEST(UpdateReferencesInBookTest, AFileWithoutAnOldPathKeepsItsReferences)
{
    ImportedBook book;
    // Without old paths, ch1 and the NCX have no folder to resolve against, so they stay as they
    // are. ch2 keeps its old path, and its link to ch1 is still rewritten, because the map is
    // keyed by the old path of the file a reference points to.
    book.originalPaths.erase(book.ch1.get());
    book.originalPaths.erase(book.ncx.get());
    EXPECT_TRUE(book.Update().empty());
    ExpectContains(book.ch1->GetText(), {"href=\"ch2.html#n\"", "src=\"../images/a/pic.png\""});
    ExpectContains(book.ch2->GetText(), {"href=\"../Text/Section0001.html\""});
    ExpectContains(book.ncx->GetText(), {"src=\"text/ch1.html\""});
}

TEST(UpdateReferencesInBookTest, NullAndUnreadableFilesAreLeftAlone)
{
    ImportedBook book;
    // A null entry is skipped and the other resources are still updated.
    EXPECT_TRUE(UpdateReferencesInBook({nullptr, book.ch2.get()}, book.updates, {}, book.originalPaths).empty());
    // Each single-file updater returns an empty string for a null resource; the CSS updater
    // returns nothing and is only called here.
    EXPECT_EQ(UpdateHtmlSourceReferences(nullptr, {}, {}, "/src/a.html"), "");
    EXPECT_EQ(UpdateNcxReferences(nullptr, {}, "/src/toc.ncx"), "");
    EXPECT_EQ(UpdateOpfReferences(nullptr, {}, "/src/content.opf"), "");
    UpdateCssFileReferences(nullptr, {}, "/src/a.css");

    // The file of this CSSResource was never written; the update must leave its text unset rather
    // than set an empty text.
    CSSResource missing(book.dir.Path(), book.Path("OEBPS/Styles/missing.css"));
    UpdateCssFileReferences(&missing, book.updates, "/src/OEBPS/styles/missing.css");
    EXPECT_FALSE(missing.IsTextSet()) << "an unreadable sheet must not be emptied";
}

TEST(UpdateReferencesInBookTest, XmlFilesOfMiscPointAtTheNewPlacesAndOtherFilesStayByteForByte)
{
    // One extra file placed in OEBPS/Misc with old path /src/OEBPS/misc/file.x, so
    // "../text/ch1.html" from it names the old first chapter.
    struct Case
    {
        const char* name;
        bool textFile;           ///< a MiscTextResource, else a file without text
        std::string content;
        std::vector<wxString> expected; ///< parts of the new text; none: the file stays byte for byte
        bool reported;
    };
    // A plain Resource holding SMIL is rewritten on disk, namespaced epub:textref included. A
    // MiscTextResource whose bytes begin with a byte order mark and a space is rewritten in its
    // text. XML naming no moved file, binary bytes and text that only begins with "<" all stay
    // byte for byte with no message. Only the unclosed file with an XML declaration is reported.
    const Case cases[] = {
        {"media overlay", false,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<smil xmlns=\"http://www.w3.org/ns/SMIL\" "
         "xmlns:epub=\"http://www.idpf.org/2007/ops\" version=\"3.0\"><body>"
         "<seq epub:textref=\"../text/ch1.html#s\"><par><text src=\"../text/ch2.html#t1\"/>"
         "<audio src=\"../images/a/pic.png\"/></par></seq></body></smil>",
         {"epub:textref=\"../Text/Section0001.html#s\"", "src=\"../Text/Section0002.html#t1\"",
          "src=\"../Images/pic.png\""},
         false},
        {"page map kept as text", true,
         "\xEF\xBB\xBF <page-map xmlns=\"http://www.idpf.org/2007/opf\"><page name=\"1\" href=\"../text/ch1.html#p1\"/>"
         "</page-map>",
         {"href=\"../Text/Section0001.html#p1\""}, false},
        {"XML naming no moved file", false, "<a><b href=\"elsewhere.html\"/></a>", {}, false},
        {"binary file", false, std::string("wOFF\0\1\0\0<", 9), {}, false},
        {"malformed XML", false, "<?xml version=\"1.0\"?>\n<p>never closed", {}, true},
        {"text that merely starts with <", true, "<b>bold</b> is how it is written\n<<", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh book for each case, so no case sees another's files or map entries.
        ImportedBook book;
        const wxString path = book.Path("OEBPS/Misc/file.x");
        WriteBytes(path, c.content);
        std::unique_ptr<Resource> file = c.textFile ? std::make_unique<MiscTextResource>(book.dir.Path(), path)
                                                    : std::make_unique<Resource>(book.dir.Path(), path);
        book.originalPaths[file.get()] = "/src/OEBPS/misc/file.x";
        std::vector<Resource*> resources = book.Resources();
        resources.push_back(file.get());

        const wxArrayString messages = UpdateReferencesInBook(resources, book.updates, {}, book.originalPaths);
        EXPECT_EQ(messages.size(), c.reported ? 1u : 0u) << wxJoin(messages, '\n');
        if (c.reported && !messages.empty()) {
            // The message starts with the file's name alone, as in the messages for chapters.
            EXPECT_TRUE(messages[0].StartsWith("file.x: ")) << messages[0];
        }
        // A text resource is read through GetText and any other file from its bytes as UTF-8; text
        // is only checked when parts are expected.
        const wxString text = c.textFile ? static_cast<TextResource*>(file.get())->GetText()
                                         : wxString::FromUTF8(TestSupport::ReadBytes(path));
        if (c.expected.empty()) {
            EXPECT_EQ(TestSupport::ReadBytes(path), c.content);
        } else {
            ExpectContains(text, c.expected);
        }
    }
}

TEST(UpdateReferencesInBookTest, ManyChaptersLinkingToEachOtherAreAllUpdated)
{
    // 500 chapters with 10 links each, giving 5000 references to rewrite.
    const int chapterCount = 500;
    const int linksPerChapter = 10;
    ScopedTempDir dir;
    const auto oldPath = [](int index) { return wxString::Format("/src/OEBPS/text/c%d.html", index); };
    const auto newName = [](int index) { return wxString::Format("Section%04d.html", index); };

    std::vector<std::unique_ptr<HTMLResource>> chapters;
    std::vector<Resource*> resources;
    OriginalPathMap originalPaths;
    ReferenceUpdateMap updates;
    for (int index = 0; index < chapterCount; ++index) {
        wxString body;
        for (int link = 1; link <= linksPerChapter; ++link) {
            // Link number link goes to chapter (index + link) modulo chapterCount, so the last
            // chapters wrap round: chapter 495, link 7 targets c2.html#p7 and should end as
            // Section0002.html#p7.
            body += wxString::Format("<p><a href=\"c%d.html#p%d\">to %d</a></p>", (index + link) % chapterCount,
                                     link, link);
        }
        chapters.push_back(std::make_unique<HTMLResource>(dir.Path(), dir.Join("OEBPS/Text/" + newName(index))));
        chapters.back()->SetText(Chapter(body));
        resources.push_back(chapters.back().get());
        originalPaths[chapters.back().get()] = oldPath(index);
        updates[oldPath(index)] = "../Text/" + newName(index);
    }

    EXPECT_TRUE(UpdateReferencesInBook(resources, updates, {}, originalPaths).empty());

    for (int index = 0; index < chapterCount; ++index) {
        const wxString text = chapters[index]->GetText();
        for (int link = 1; link <= linksPerChapter; ++link) {
            const wxString expected = wxString::Format("href=\"../Text/%s#p%d\"",
                                                       newName((index + link) % chapterCount), link);
            ASSERT_TRUE(text.Contains(expected)) << "chapter " << index << " lacks " << expected << "\n" << text;
        }
        // No href may still start with "c", so no old chapter name survives anywhere in the text.
        ASSERT_FALSE(text.Contains("href=\"c")) << text;
    }
}

// Most chapters are updated on the UTF-8 bytes they are held in; one that
// holds a character UTF-8 cannot carry soundly, or declares entities of its
// own, takes the way of its decoded text and is updated just the same.
TEST(UpdateReferencesInBookTest, ChaptersThatCannotGoByTheirBytesAreUpdatedFromTheirText)
{
    // 0xD800 is a lone surrogate and 0x110000 lies past the last Unicode code point, so neither
    // has a valid UTF-8 form; the third entry puts an ENTITY declaration inside a comment.
    const std::vector<wxString> odd = {
        wxString(wxUniChar(0xD800)),
        wxString(wxUniChar(0x110000)),
        "<!-- <!ENTITY x \"y\"> -->",
    };
    for (const wxString& character : odd) {
        ImportedBook book;
        book.ch2->SetText(Chapter("<p>" + character + "<a href=\"ch1.html\">back</a></p>"));
        EXPECT_TRUE(book.Update().empty());
        ExpectContains(book.ch2->GetText(), {"<a href=\"../Text/Section0001.html\">back</a>"});
    }
}

// A chapter of an EPUB 3 book keeps its DOCTYPE, or its lack of one, through
// the update, and its non-breaking spaces are written as references no DTD
// needs to declare.
TEST(UpdateReferencesInBookTest, AChapterThatKeepsItsDoctypeHasItAtOnceAfterTheUpdate)
{
    for (const wxString& doctype : {wxString("<!DOCTYPE html>"), wxString()}) {
        ImportedBook book;
        // Runs once with "<!DOCTYPE html>" and once with an empty string; KeepDoctype is called
        // before SetText.
        book.ch2->KeepDoctype(doctype);
        book.ch2->SetText(Chapter("<p>a&nbsp;b <a href=\"ch1.html\">back</a></p>"));
        EXPECT_TRUE(book.Update().empty());
        const wxString text = book.ch2->GetText();
        ExpectContains(text, {"a&#160;b", "href=\"../Text/Section0001.html\""});
        // The DOCTYPE found in the updated text must equal the kept one, the empty one included.
        EXPECT_EQ(HtmlCleaner::DoctypeOf(text), doctype) << text;
    }
}
