// A small book whose chapter links a page that no manifest item lists: the
// page is kept in Misc, uncleaned, and every file it names follows the move
// as a chapter's would, in its style texts and source lists too.
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;

namespace {

// Every page, package and kept chapter starts with this text. The kept-chapter tests compare whole
// files byte for byte, so the saved chapter must still begin with it.
const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Head and body are spliced in as raw text, so callers pass the markup exactly as the page should
// hold it. UnlistedNotesBook, for instance, passes a style element as head.
std::string Page(const std::string& title, const std::string& head, const std::string& body)
{
    return Declaration +
           "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
           title + "</title>" + head + "</head><body>" + body + "</body></html>\n";
}

/// An EPUB 2 book under OEBPS with the items beside its NCX, read in the
/// order of `spine`, one NCX entry each; the content files are set by the caller.
BookFiles SmallBook(const std::vector<EpubTest::ManifestItem>& items, const std::vector<std::string>& spine)
{
    // The NCX item goes first, followed by the caller's items in their given order. The spine's
    // toc="ncx" written below names it by that id.
    std::vector<EpubTest::ManifestItem> manifest = {{"ncx", "toc.ncx", "application/x-dtbncx+xml", ""}};
    manifest.insert(manifest.end(), items.begin(), items.end());
    std::vector<std::pair<std::string, std::string>> toc;
    // Entries follow spine order, not manifest order. Each spine id takes the caller items with
    // that id, and an id no item has gets no entry. For example, spine {"c1","c2"} gives (c1,
    // text/c1.xhtml) and then (c2, text/c2.xhtml).
    for (const std::string& id : spine) {
        for (const EpubTest::ManifestItem& item : items) {
            if (item.id == id) {
                toc.emplace_back(id, item.href);
            }
        }
    }
    // The book starts empty rather than from Standard, so the archive holds only what is set here
    // and by the caller.
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("OEBPS/content.opf"));
    // The metadata is kept to identifier, title and language. The identifier is the same urn:uuid
    // string that the NCX carries as its uid.
    files.Set("OEBPS/content.opf",
              Declaration + "<package xmlns=\"" + EpubTest::kOpfNamespace +
                  "\" version=\"2.0\" unique-identifier=\"uid\">\n  <metadata xmlns:dc=\"" + EpubTest::kDcNamespace +
                  "\">\n    <dc:identifier id=\"uid\">urn:uuid:" + EpubTest::kUuid +
                  "</dc:identifier>\n    <dc:title>Notes</dc:title>\n    <dc:language>en</dc:language>\n"
                  "  </metadata>\n  <manifest>\n" +
                  EpubTest::ManifestItems(manifest) + "  </manifest>\n  <spine toc=\"ncx\">\n" +
                  EpubTest::SpineItemrefs(spine) + "  </spine>\n</package>\n");
    // The NCX's uid and its entries come from the same kUuid and the toc pairs built above.
    files.Set("OEBPS/toc.ncx", EpubTest::Ncx(std::string("urn:uuid:") + EpubTest::kUuid, toc));
    return files;
}

/// A book whose chapter, in text/, links text/notes.xhtml, which the
/// manifest leaves out; the notes paint and show the pictures of text/img/.
BookFiles UnlistedNotesBook()
{
    // The manifest lists the chapter and both pictures but leaves out text/notes.xhtml, so the
    // notes page is reached only through the chapter's link. The spine holds only c1.
    BookFiles files = SmallBook({{"c1", "text/c1.xhtml", "application/xhtml+xml", ""},
                                 {"b", "text/img/b.png", "image/png", ""},
                                 {"w", "text/img/w.png", "image/png", ""}},
                                {"c1"});
    files.Set("OEBPS/text/c1.xhtml",
              Page("One", "", "<p><img src=\"img/b.png\" alt=\"b\"/> <a href=\"notes.xhtml#n1\">Notes</a></p>"));
    // The notes page names its pictures in five ways: a style element's url, a style attribute's
    // url, src, srcset, and object data. It also links back to c1.xhtml. The test checks each of
    // these after the move.
    files.Set("OEBPS/text/notes.xhtml",
              Page("Notes", "<style type=\"text/css\">p { background: url(img/b.png) }</style>",
                   "<p id=\"n1\" style=\"background:url(img/b.png)\">Note <a href=\"c1.xhtml\">back</a>.</p>"
                   "<p><img src=\"img/b.png\" srcset=\"img/b.png 1x, img/w.png 2x\" alt=\"b\"/></p>"
                   "<div><object data=\"img/w.png\" type=\"image/png\">w</object></div>"));
    files.Set("OEBPS/text/img/b.png", EpubTest::kPng);
    files.Set("OEBPS/text/img/w.png", EpubTest::kPng);
    return files;
}

/// A first chapter the cleaner cannot mend (words before its root, with an
/// entity nobody declared) that links into the second by a fragment written
/// with character references.
const std::string KeptChapter =
    Declaration + "Words before the root &bogus; here.\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
                  "<title>One</title></head><body><p><a href=\"c2.xhtml#a&#45;b\">Two</a> "
                  "<a href=\"c2.xhtml#a&#x2D;b\">Two</a></p></body></html>\n";

// The second chapter holds the id a-b. The first chapter's two links reach it through fragments
// written with decimal and hexadecimal character references, and the test expects both kept as
// written.
BookFiles KeptChapterBook()
{
    BookFiles files = SmallBook({{"c1", "text/c1.xhtml", "application/xhtml+xml", ""},
                                 {"c2", "text/c2.xhtml", "application/xhtml+xml", ""}},
                                {"c1", "c2"});
    files.Set("OEBPS/text/c1.xhtml", KeptChapter);
    files.Set("OEBPS/text/c2.xhtml", Page("Two", "", "<p id=\"a-b\">Two.</p>"));
    return files;
}

/// A chapter kept as it came (words before its root) that names one
/// picture by a named entity and by the number of the same character.
const std::string EntityChapter =
    Declaration + "Words before the root &bogus; here.\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
                  "<title>One</title></head><body><p><img src=\"img/caf&eacute;.png\" alt=\"named\"/> "
                  "<img src=\"img/caf&#233;.png\" alt=\"numeric\"/></p></body></html>\n";

// The manifest and the archive name the picture with raw UTF-8 bytes, while the chapter names the
// same file once by a named entity and once by a numeric reference.
BookFiles EntityChapterBook()
{
    BookFiles files = SmallBook({{"c1", "text/c1.xhtml", "application/xhtml+xml", ""},
                                 {"pic", "text/img/caf\xc3\xa9.png", "image/png", ""}},
                                {"c1"});
    files.Set("OEBPS/text/c1.xhtml", EntityChapter);
    files.Set("OEBPS/text/img/caf\xc3\xa9.png", EpubTest::kPng);
    return files;
}

} // namespace

// The notes page, never listed in the manifest, must come out of the save in Misc with every
// reference rewritten for its new folder, and its text untouched.
TEST(ImportEpubMiscPageTest, AnUnlistedPageKeptInMiscHasItsStyleTextsAndSourceListsFollowTheFiles)
{
    TestSupport::ScopedTempDir dir;
    // saved holds the archive's entries as they came (sourceEntries) and as saved (entries). That
    // lets the checks below compare before and after.
    const EpubTest::RoundTrip saved = EpubTest::OpenAndSave(UnlistedNotesBook(), dir.Path(), "notes");
    ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '\n').utf8_string();
    ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();

    // The joined list must be empty. Any reference that resolved in the source but not after the
    // save would show up here.
    EXPECT_EQ(wxJoin(EpubTest::ReferencesBrokenBySave(saved.sourceEntries, saved.entries), '\n').utf8_string(), "");
    // This stops the test at once if the page was not kept at Misc/notes.xhtml. Otherwise every
    // Contains check below would fail with no clear cause.
    const wxString notes = saved.Entry("OEBPS/Misc/notes.xhtml");
    ASSERT_FALSE(notes.empty());
    // The pictures moved from text/img/ to Images/, so from Misc they read ../Images/. The chapter
    // moved from text/ to Text/, so the back link becomes ../Text/c1.xhtml. Both srcset entries
    // are rewritten, each keeping its descriptor.
    for (const char* moved : {"p { background: url(../Images/b.png) }", "style=\"background:url(../Images/b.png)\"",
                              "src=\"../Images/b.png\"", "srcset=\"../Images/b.png 1x, ../Images/w.png 2x\"",
                              "data=\"../Images/w.png\"", "href=\"../Text/c1.xhtml\""}) {
        EXPECT_TRUE(notes.Contains(moved)) << moved << "\n" << notes;
    }
    // No reference may keep its old folder. "img/" would also catch a half-rewritten "../img/".
    EXPECT_FALSE(notes.Contains("img/")) << notes;
    // The page is kept uncleaned, so what a reader sees must match the source page exactly.
    EXPECT_EQ(EpubTest::VisibleText(saved.entries.at("OEBPS/Misc/notes.xhtml")).utf8_string(),
              EpubTest::VisibleText(saved.sourceEntries.at("OEBPS/text/notes.xhtml")).utf8_string());

    // The saved book may not carry more epubcheck errors than the book it came from.
    EpubTest::EpubcheckComparison epubcheck;
    epubcheck.Add(saved, "notes");
    epubcheck.ExpectNoMoreErrorsThanSources();
}

// A chapter the cleaner cannot mend is saved byte for byte as it came, except that its links are
// pointed at the chapter's new folder.
TEST(ImportEpubMiscPageTest, AChapterKeptAsItCameKeepsTheCharacterReferencesOfItsFragments)
{
    TestSupport::ScopedTempDir dir;
    const EpubTest::RoundTrip saved = EpubTest::OpenAndSave(KeptChapterBook(), dir.Path(), "kept");
    ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '\n').utf8_string();
    ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();

    EXPECT_EQ(wxJoin(EpubTest::ReferencesBrokenBySave(saved.sourceEntries, saved.entries), '\n').utf8_string(), "");
    // The expected text is the source with "../Text/" put right after each link's opening quote;
    // from.substr(1) drops that quote. For example, "c2.xhtml#a&#45;b" in quotes becomes
    // "../Text/c2.xhtml#a&#45;b" in quotes. Each find must succeed, since std::string::replace
    // throws std::out_of_range on npos.
    std::string expected = KeptChapter;
    for (const std::string from : {"\"c2.xhtml#a&#45;b\"", "\"c2.xhtml#a&#x2D;b\""}) {
        expected.replace(expected.find(from), from.length(), "\"../Text/" + from.substr(1));
    }
    // The whole file must match. The words before the root, the undeclared entity and both
    // character references therefore survive unchanged.
    EXPECT_EQ(saved.Entry("OEBPS/Text/c1.xhtml").utf8_string(), expected);
}

// A kept chapter that names one picture through two different references must have both rewritten
// to that picture's single new path.
TEST(ImportEpubMiscPageTest, AChapterKeptAsItCameFollowsAPictureNamedByAnEntityOrANumberAlike)
{
    TestSupport::ScopedTempDir dir;
    const EpubTest::RoundTrip saved = EpubTest::OpenAndSave(EntityChapterBook(), dir.Path(), "entity");
    ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '\n').utf8_string();
    ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();

    EXPECT_EQ(wxJoin(EpubTest::ReferencesBrokenBySave(saved.sourceEntries, saved.entries), '\n').utf8_string(), "");
    // Both spellings become the same ../Images/ path, with the name's non-ASCII bytes
    // percent-escaped. The entity and the numeric reference must therefore be read as naming the
    // one file.
    std::string expected = EntityChapter;
    for (const std::string from : {"\"img/caf&eacute;.png\"", "\"img/caf&#233;.png\""}) {
        expected.replace(expected.find(from), from.length(), "\"../Images/caf%C3%A9.png\"");
    }
    // Apart from the two rewritten sources, the chapter must come out byte for byte as it came.
    EXPECT_EQ(saved.Entry("OEBPS/Text/c1.xhtml").utf8_string(), expected);
    // The rewritten, percent-escaped references must not add epubcheck errors beyond those of the
    // source book.
    EpubTest::EpubcheckComparison epubcheck;
    epubcheck.Add(saved, "entity");
    epubcheck.ExpectNoMoreErrorsThanSources();
}
