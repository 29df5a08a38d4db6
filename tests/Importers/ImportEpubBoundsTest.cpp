// Books shaped to break a reader: nested far deeper than any book is, a
// text of megabytes where a few words stand, entities that expand into the
// package's own elements. Each is refused, or its chapter kept as it came,
// with a message that says where, and nothing escapes the import.
#include <gtest/gtest.h>
#include <algorithm>

#include "BookModel/FolderKeeper.h"
#include "Importers/EpubTestSupport.h"
#include "ResourceObjects/HTMLResource.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::Import;
using EpubTest::Outcome;
using EpubTest::RecordingNotifier;
using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;

namespace {

std::string Repeated(const std::string& piece, size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t index = 0; index < count; ++index) {
        text += piece;
    }
    return text;
}

// Lines of letters that do not repeat, so that the archive does not shrink
// them past the ratio at which it is refused as a bomb.
std::string Words(size_t lines)
{
    std::string text;
    text.reserve(lines * 6);
    unsigned state = 12345;
    for (size_t line = 0; line < lines; ++line) {
        for (int letter = 0; letter < 5; ++letter) {
            state = state * 1103515245u + 12345u;
            text += static_cast<char>('a' + (state >> 16) % 26);
        }
        text += '\n';
    }
    return text;
}

// Words of letters that do not repeat, each followed by a reference.
std::string WordsAndReferences(size_t count)
{
    std::string text;
    text.reserve(count * 12);
    unsigned state = 54321;
    for (size_t word = 0; word < count; ++word) {
        for (int letter = 0; letter < 5; ++letter) {
            state = state * 1103515245u + 12345u;
            text += static_cast<char>('a' + (state >> 16) % 26);
        }
        text += " &amp; ";
    }
    return text;
}

// The line (from 1) on which the marker starts in the text.
long LineOf(const std::string& text, const std::string& marker)
{
    const size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    return 1 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

const char* const DeepMessage = "line %ld: the elements are nested more than 1000 levels deep";
const char* const LongMessage = "line %ld: a text between two tags is longer than 1048576 characters";
const char* const BrokenMessage = "line %ld: a text between two tags of 900000 characters holds 75000 references "
                                  "and line breaks, more than can be read in reasonable time";

} // namespace

TEST(ImportEpubBounds, BooksBeyondWhatAReaderTakesAreRefusedWithWhereAndWhy)
{
    const BookFiles standard = BookFiles::Standard();
    const std::string ncx = standard.Get("OEBPS/toc.ncx");
    const std::string package = standard.Get("OEBPS/content.opf");
    const std::string deepPoints =
        "<navPoint id=\"deep\">" + Repeated("<navPoint>", 100000) + Repeated("</navPoint>", 100001) + "\n";
    const std::string longLabel = "<navPoint id=\"long\"><navLabel><text>" + Words(800000) +
        "</text></navLabel><content src=\"Text/ch1.xhtml\"/></navPoint>\n";
    const std::string deepMetadata = "<x:deep xmlns:x=\"urn:x\">" + Repeated("<x:deep>", 3000) +
        Repeated("</x:deep>", 3001) + "\n";
    const std::string longDescription = "<dc:description>" + Words(800000) + "</dc:description>\n";
    const std::string brokenLabel = "<navPoint id=\"broken\"><navLabel><text>" + WordsAndReferences(75000) +
        "</text></navLabel><content src=\"Text/ch1.xhtml\"/></navPoint>\n";
    const std::string entityPackage = [&] {
        std::string text = package;
        text.insert(text.find('\n') + 1, "<!DOCTYPE package [<!ENTITY m \"<item id='ent' href='../../x.xhtml' "
                                         "media-type='application/xhtml+xml'/>\">]>\n");
        text.insert(text.find("  <manifest>\n") + 13, "&m;\n");
        return text;
    }();
    const auto inserted = [](const std::string& text, const std::string& before, const std::string& piece) {
        std::string changed = text;
        changed.insert(changed.find(before), piece);
        return changed;
    };
    struct Case
    {
        const char* what;
        const char* path;
        std::string content;
        wxString reason;
    };
    const Case cases[] = {
        {"an NCX nested 100,000 deep", "OEBPS/toc.ncx", inserted(ncx, "  </navMap>", deepPoints),
         wxString::Format(wxString("OEBPS/toc.ncx: ") + DeepMessage, LineOf(ncx, "  </navMap>"))},
        {"an NCX with a label of 4 MB", "OEBPS/toc.ncx", inserted(ncx, "  </navMap>", longLabel),
         wxString::Format(wxString("OEBPS/toc.ncx: ") + LongMessage, LineOf(ncx, "  </navMap>"))},
        {"a package nested 3,000 deep", "OEBPS/content.opf", inserted(package, "  </metadata>", deepMetadata),
         wxString::Format(wxString("OEBPS/content.opf: ") + DeepMessage, LineOf(package, "  </metadata>"))},
        {"a package with a text of 4 MB", "OEBPS/content.opf", inserted(package, "  </metadata>", longDescription),
         wxString::Format(wxString("OEBPS/content.opf: ") + LongMessage, LineOf(package, "  </metadata>"))},
        // The package is read by a parser that is linear in such a text; the NCX by one that is not.
        {"an NCX with a label of 900 KB cut by 75,000 references", "OEBPS/toc.ncx",
         inserted(ncx, "  </navMap>", brokenLabel),
         wxString::Format(wxString("OEBPS/toc.ncx: ") + BrokenMessage, LineOf(ncx, "  </navMap>"))},
        {"a package whose entity expands into an item", "OEBPS/content.opf", entityPackage,
         "OEBPS/content.opf: attempt is made to modify an object where modifications are not allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir;
        const wxString archive = dir.Join("book.epub");
        BookFiles files = standard;
        files.Set(c.path, c.content);
        // Deep markup shrinks a thousandfold; beside it, a file that does not
        // keeps the archive from being refused as a bomb first.
        files.Set("OEBPS/notes.txt", Words(10000));
        files.Write(archive);
        const std::string before = ReadBytes(archive);
        RecordingNotifier notifier;

        Outcome outcome;
        EXPECT_NO_THROW(outcome = Import(archive));

        EXPECT_FALSE(outcome.book);
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_EQ(notifier.messages[0], "Cannot read EPUB: " + archive + "\n" + c.reason);
        EXPECT_EQ(ReadBytes(archive), before) << "the book on disk is left as it was";
    }
}

TEST(ImportEpubBounds, AChapterNestedTooDeepIsKeptAsItCameWithAWarningAndTheBookOpens)
{
    const std::string chapter =
        EpubTest::Chapter("Two", "<div id=\"two\">\n" + Repeated("<blockquote>", 10000) + "deep" +
                                     Repeated("</blockquote>", 10000) + "</div>");
    BookFiles files = BookFiles::Standard();
    files.Set("OEBPS/Text/ch2.xhtml", chapter);
    ScopedTempDir dir;
    const wxString archive = dir.Join("book.epub");
    files.Write(archive);
    RecordingNotifier notifier;

    const Outcome outcome = Import(archive);

    ASSERT_TRUE(outcome.book);
    EXPECT_EQ(outcome.warnings,
              wxArrayString(1, std::vector<wxString>{wxString::Format(
                                   wxString("ch2.xhtml: ") + DeepMessage +
                                       "; the file was kept as it is, neither cleaned nor updated.",
                                   LineOf(chapter, "<blockquote>"))}
                                   .data()));
    // Its references still name the files' old places: the user hears of it as the book opens.
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].Contains(outcome.warnings[0])) << notifier.messages[0];
    auto* kept = static_cast<HTMLResource*>(outcome.book->GetFolderKeeper().FindResourceByFilename("ch2.xhtml"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetText(), wxString::FromUTF8(chapter));
    EXPECT_TRUE(outcome.book->IsModified());
    // The other chapter is cleaned and updated as usual.
    auto* other = static_cast<HTMLResource*>(outcome.book->GetFolderKeeper().FindResourceByFilename("ch1.xhtml"));
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->GetText().Contains("../Images/pic.png"));
}
