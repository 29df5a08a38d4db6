// Small books whose chapters name files through HTML5 media and embedded
// content, whose NCX links a style sheet, and whose chapter the cleaner
// cannot mend, each opened and saved as the File commands do: every
// reference that resolved in the source resolves in the saved book, the
// text a reader sees is the source's, and epubcheck finds no more errors.
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string NotWellFormed = "ch1.xhtml: Cannot perform HTML updates since the file is not well formed";

struct Item
{
    std::string id;
    std::string href;
    std::string mediaType;
};

/// A chapter of an EPUB 3 book, or of an EPUB 2 book (XHTML 1.1).
std::string Xhtml(const std::string& head, const std::string& body, bool epub3 = true,
                  const std::string& title = "One")
{
    return Declaration +
           (epub3 ? "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                    "xmlns:epub=\"http://www.idpf.org/2007/ops\">"
                  : "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                    "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
                    "<html xmlns=\"http://www.w3.org/1999/xhtml\">") +
           "<head><title>" + title + "</title>" + head + "</head><body>" + body + "</body></html>\n";
}

/// A book under OEBPS whose first chapter lies in xhtml/, its second in
/// more/, and whose other files lie in folders of their own: an EPUB 3 with
/// a navigation document, or an EPUB 2. The files, beside the second
/// chapter, are set by the caller.
BookFiles SmallBook(bool epub3, std::vector<Item> items)
{
    items.push_back({"ncx", "toc.ncx", "application/x-dtbncx+xml"});
    items.push_back({"ch2", "more/ch2.xhtml", "application/xhtml+xml"});
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("OEBPS/content.opf"));
    std::string manifest;
    for (const Item& item : items) {
        manifest += "    <item id=\"" + item.id + "\" href=\"" + item.href + "\" media-type=\"" + item.mediaType +
                    "\"" + (item.id == "nav" ? " properties=\"nav\"" : "") + "/>\n";
    }
    files.Set("OEBPS/content.opf",
              Declaration + "<package xmlns=\"" + EpubTest::kOpfNamespace + "\" version=\"" + (epub3 ? "3.0" : "2.0") +
                  "\" unique-identifier=\"uid\">\n  <metadata xmlns:dc=\"" + EpubTest::kDcNamespace +
                  "\">\n    <dc:identifier id=\"uid\">urn:uuid:" + EpubTest::kUuid +
                  "</dc:identifier>\n    <dc:title>Media</dc:title>\n    <dc:language>en</dc:language>\n" +
                  (epub3 ? "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n" : "") +
                  "  </metadata>\n  <manifest>\n" + manifest +
                  "  </manifest>\n  <spine toc=\"ncx\">\n    <itemref idref=\"ch1\"/>\n"
                  "    <itemref idref=\"ch2\"/>\n  </spine>\n</package>\n");
    files.Set("OEBPS/toc.ncx", EpubTest::Ncx(std::string("urn:uuid:") + EpubTest::kUuid,
                                             {{"One", "xhtml/ch1.xhtml"}, {"Two", "more/ch2.xhtml"}}));
    files.Set("OEBPS/more/ch2.xhtml", Xhtml("", "<p id=\"two\">Two.</p>", epub3, "Two"));
    return files;
}

/// An EPUB 3 book whose first chapter shows `body` and whose media files
/// lie in media/: pictures, a clip with its captions, a sound.
BookFiles MediaBook(const std::string& body)
{
    BookFiles files =
        SmallBook(true, {{"nav", "nav.xhtml", "application/xhtml+xml"},
                         {"ch1", "xhtml/ch1.xhtml", "application/xhtml+xml"},
                         {"narrow", "media/narrow.png", "image/png"},
                         {"wide", "media/wide.png", "image/png"},
                         {"poster", "media/poster.png", "image/png"},
                         {"clip", "media/clip.mp4", "video/mp4"},
                         {"captions", "media/clip.vtt", "text/vtt"},
                         {"sound", "media/sound.mp3", "audio/mpeg"},
                         {"drawing", "media/drawing.svg", "image/svg+xml"}});
    files.Set("OEBPS/nav.xhtml", Xhtml("", "<nav epub:type=\"toc\"><ol><li><a href=\"xhtml/ch1.xhtml\">One</a></li>"
                                           "<li><a href=\"more/ch2.xhtml\">Two</a></li></ol></nav>"));
    files.Set("OEBPS/xhtml/ch1.xhtml", Xhtml("", body));
    for (const char* picture : {"OEBPS/media/narrow.png", "OEBPS/media/wide.png", "OEBPS/media/poster.png"}) {
        files.Set(picture, EpubTest::kPng);
    }
    files.Set("OEBPS/media/clip.mp4", std::string("\0\0\0\x18" "ftypmp42", 12));
    files.Set("OEBPS/media/clip.vtt", "WEBVTT\n\n00:00.000 --> 00:01.000\nHello\n");
    files.Set("OEBPS/media/sound.mp3", "ID3\3\0\0\0\0\0\0");
    files.Set("OEBPS/media/drawing.svg",
              Declaration + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect "
                            "width=\"10\" height=\"10\"/></svg>\n");
    return files;
}

/// An EPUB 2 book whose NCX links the style sheet its chapters use.
BookFiles NcxStyleSheetBook()
{
    BookFiles files = SmallBook(false, {{"ch1", "xhtml/ch1.xhtml", "application/xhtml+xml"},
                                        {"css", "css/xhtml.css", "text/css"}});
    files.Set("OEBPS/css/xhtml.css", "p { margin: 0; }\n");
    files.Set("OEBPS/xhtml/ch1.xhtml",
              Xhtml("<link rel=\"stylesheet\" type=\"text/css\" href=\"../css/xhtml.css\"/>", "<p>One.</p>", false));
    files.Replace("OEBPS/toc.ncx", "<head>",
                  "<head><link rel=\"stylesheet\" type=\"text/css\" href=\"css/xhtml.css\"/>");
    return files;
}

/// The first chapter, with words before its root element, that links a
/// style sheet, shows an image and paints one by a style attribute. The
/// words hold an entity nobody declared, which the cleaner passes through:
/// it cannot mend the chapter.
const std::string KeptChapter =
    Declaration + "Words before the root &bogus; here.\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>One</title>"
                  "<link href=\"../css/style.css\" rel=\"stylesheet\" type=\"text/css\"/></head><body>"
                  "<p style=\"background-image: url(&quot;../images/bg.png&quot;)\">One</p>"
                  "<p><img src=\"../images/pic.png\" alt=\"pic\"/></p></body></html>\n";

BookFiles KeptChapterBook()
{
    BookFiles files = SmallBook(false, {{"ch1", "xhtml/ch1.xhtml", "application/xhtml+xml"},
                                        {"css", "css/style.css", "text/css"},
                                        {"pic", "images/pic.png", "image/png"},
                                        {"bg", "images/bg.png", "image/png"}});
    files.Set("OEBPS/css/style.css", "p { margin: 0; }\n");
    files.Set("OEBPS/images/pic.png", EpubTest::kPng);
    files.Set("OEBPS/images/bg.png", EpubTest::kPng);
    files.Set("OEBPS/xhtml/ch1.xhtml", KeptChapter);
    return files;
}

/// "referrer how -> target" for every reference of the saved book that resolves.
std::set<std::string> ResolvedReferences(const EpubTest::Entries& entries)
{
    std::set<std::string> resolved;
    for (const EpubTest::BookReference& reference : EpubTest::InternalReferences(entries)) {
        if (entries.count(reference.target) != 0) {
            resolved.insert(reference.referrer + " " + reference.how.utf8_string() + " -> " + reference.target);
        }
    }
    return resolved;
}

} // namespace

TEST(ImportEpubMediaReferencesTest, EveryAttributeThatNamesAFileFollowsTheMove)
{
    const struct
    {
        const char* name;
        BookFiles files;
        std::vector<const char*> resolved; ///< references of the saved book, "referrer how -> target"
    } books[] = {
        {"img-srcset",
         MediaBook("<p><img src=\"../media/narrow.png\" srcset=\"../media/narrow.png 1x,../media/wide.png  2x\" "
                   "alt=\"density\"/> <img src=\"../media/narrow.png\" sizes=\"50vw\" "
                   "srcset=\"../media/wide.png 1200w, ../media/narrow.png 600w\" alt=\"width\"/></p>"),
         {"OEBPS/Text/ch1.xhtml srcset -> OEBPS/Images/narrow.png",
          "OEBPS/Text/ch1.xhtml srcset -> OEBPS/Images/wide.png"}},
        {"picture-source",
         MediaBook("<p><picture><source srcset=\"../media/wide.png\" media=\"(min-width: 800px)\"/>"
                   "<img src=\"../media/narrow.png\" alt=\"picture\"/></picture></p>"),
         {"OEBPS/Text/ch1.xhtml srcset -> OEBPS/Images/wide.png",
          "OEBPS/Text/ch1.xhtml src -> OEBPS/Images/narrow.png"}},
        {"video-source-track",
         MediaBook("<video controls=\"controls\" poster=\"../media/poster.png\">"
                   "<source src=\"../media/clip.mp4\" type=\"video/mp4\"/>"
                   "<track kind=\"captions\" src=\"../media/clip.vtt\" srclang=\"en\" label=\"English\"/>"
                   "<p>No video.</p></video>"),
         {"OEBPS/Text/ch1.xhtml poster -> OEBPS/Images/poster.png",
          "OEBPS/Text/ch1.xhtml src -> OEBPS/Video/clip.mp4", "OEBPS/Text/ch1.xhtml src -> OEBPS/Misc/clip.vtt"}},
        {"audio-source",
         MediaBook("<audio controls=\"controls\"><source src=\"../media/sound.mp3\" type=\"audio/mpeg\"/>"
                   "<p>No sound.</p></audio>"),
         {"OEBPS/Text/ch1.xhtml src -> OEBPS/Audio/sound.mp3"}},
        {"embed-input-iframe",
         MediaBook("<p><embed src=\"../media/drawing.svg\" type=\"image/svg+xml\"/></p>"
                   "<form action=\"\"><p><input type=\"image\" src=\"../media/narrow.png\" alt=\"Go\"/></p></form>"
                   "<iframe src=\"../more/ch2.xhtml\" title=\"Two\"></iframe>"),
         {"OEBPS/Text/ch1.xhtml src -> OEBPS/Images/drawing.svg", "OEBPS/Text/ch1.xhtml src -> OEBPS/Images/narrow.png",
          "OEBPS/Text/ch1.xhtml src -> OEBPS/Text/ch2.xhtml"}},
        {"area",
         MediaBook("<p><img src=\"../media/wide.png\" usemap=\"#places\" alt=\"map\"/>"
                   "<map name=\"places\" id=\"places\"><area shape=\"rect\" coords=\"0,0,1,1\" "
                   "href=\"../more/ch2.xhtml#two\" alt=\"Two\"/></map></p>"),
         {"OEBPS/Text/ch1.xhtml href -> OEBPS/Text/ch2.xhtml"}},
        {"ncx-head-link", NcxStyleSheetBook(), {"OEBPS/toc.ncx href -> OEBPS/Styles/xhtml.css"}},
    };
    TestSupport::ScopedTempDir dir;
    EpubTest::EpubcheckComparison epubcheck;
    for (const auto& book : books) {
        SCOPED_TRACE(book.name);
        const EpubTest::RoundTrip saved = EpubTest::OpenAndSave(book.files, dir.Path(), book.name);
        ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '\n').utf8_string();
        ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();
        EXPECT_TRUE(saved.outcome.warnings.empty()) << wxJoin(saved.outcome.warnings, '\n').utf8_string();

        EXPECT_EQ(wxJoin(EpubTest::ReferencesBrokenBySave(saved.sourceEntries, saved.entries), '\n').utf8_string(),
                  "");
        const std::set<std::string> resolved = ResolvedReferences(saved.entries);
        for (const char* reference : book.resolved) {
            EXPECT_EQ(resolved.count(reference), 1u) << reference;
        }
        EXPECT_EQ(EpubTest::VisibleText(saved.entries.at("OEBPS/Text/ch1.xhtml")).utf8_string(),
                  EpubTest::VisibleText(saved.sourceEntries.at("OEBPS/xhtml/ch1.xhtml")).utf8_string());
        epubcheck.Add(saved, book.name);
    }
    epubcheck.ExpectNoMoreErrorsThanSources();
}

TEST(ImportEpubMediaReferencesTest, AChapterKeptAsItCameHasOnlyItsReferencesRewritten)
{
    TestSupport::ScopedTempDir dir;
    const EpubTest::RoundTrip saved = EpubTest::OpenAndSave(KeptChapterBook(), dir.Path(), "kept");
    ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '\n').utf8_string();
    ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();

    EXPECT_EQ(wxJoin(saved.outcome.warnings, '\n').utf8_string(), NotWellFormed);
    // The user is told it stays unclean, and not that its references were left behind.
    ASSERT_EQ(saved.told.size(), 1u);
    EXPECT_TRUE(saved.told[0].StartsWith("These chapters are not well formed and were kept as they came, uncleaned; "
                                         "only the references in them to the book's files were changed"))
        << saved.told[0];
    EXPECT_TRUE(saved.told[0].EndsWith("\n" + wxString(NotWellFormed))) << saved.told[0];
    EXPECT_EQ(wxJoin(EpubTest::ReferencesBrokenBySave(saved.sourceEntries, saved.entries), '\n').utf8_string(), "");
    // Every other character is the source's: the words before the root too.
    std::string expected = KeptChapter;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"../css/style.css", "../Styles/style.css"},
                                   {"../images/bg.png", "../Images/bg.png"},
                                   {"../images/pic.png", "../Images/pic.png"}}) {
        expected.replace(expected.find(from), from.length(), to);
    }
    EXPECT_EQ(saved.Entry("OEBPS/Text/ch1.xhtml").utf8_string(), expected);

    EpubTest::EpubcheckComparison epubcheck;
    epubcheck.Add(saved, "kept");
    epubcheck.ExpectNoMoreErrorsThanSources();
}
