// Books whose texts are not plain UTF-8 (UTF-16, an older encoding that the
// XML declaration names, stray bytes, NUL bytes) are opened and saved: every
// chapter keeps its visible text, the saved texts are UTF-8 and say so, and
// nothing the import drops goes without a warning.
#include <algorithm>
#include <gtest/gtest.h>
#include <wx/regex.h>

#include "BookModel/FolderKeeper.h"
#include "Exporters/EpubPackageView.h"
#include "Exporters/ExporterFactory.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "ResourceObjects/HTMLResource.h"
#include "Util/TextDecoding.h"
#include "Util/Utf16.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::DecodedByIconv;

namespace {

// Base that a byte not valid in its encoding is expected to map to: the byte b becomes P + b, as
// in Chars({P + 0xE9}) below.
const wxUint32 P = TextDecoding::StrayBytePrivateUse;

// The two byte orders AsUtf16 can write.
enum class Encoding
{
    Utf16Le,
    Utf16Be,
};

/// UTF-8 text as UTF-16 bytes with their mark, the declaration naming UTF-16.
std::string AsUtf16(std::string utf8, Encoding encoding)
{
    // Either spelling of the UTF-8 declaration is rewritten, but only at its first occurrence; a
    // text with neither spelling is encoded with its declaration unchanged.
    for (const std::string declared : {"encoding=\"UTF-8\"", "encoding=\"utf-8\""}) {
        const size_t at = utf8.find(declared);
        if (at != std::string::npos) {
            utf8.replace(at, declared.size(), "encoding=\"UTF-16\"");
        }
    }
    const bool bigEndian = encoding == Encoding::Utf16Be;
    // Starts with the byte order mark that matches the chosen order.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Each UTF-16 unit becomes two bytes, high byte first for big endian. A character outside the
    // Basic Multilingual Plane comes from ToUtf16 as two units, so both units of the pair are
    // written.
    for (char16_t unit : ToUtf16(wxString::FromUTF8(utf8))) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

/// A chapter whose declaration names the encoding and whose body is given as bytes in it.
std::string ChapterIn(const std::string& encoding, const std::string& title, const std::string& bodyBytes)
{
    std::string chapter = EpubTest::Chapter(title, bodyBytes);
    // 16 is the length of encoding="utf-8", so EpubTest::Chapter must write that exact lowercase
    // declaration; otherwise find returns npos and replace throws std::out_of_range.
    chapter.replace(chapter.find("encoding=\"utf-8\""), 16, "encoding=\"" + encoding + "\"");
    return chapter;
}

// Builds a string from code points, one wxUniChar each, for the expected texts that hold
// stray-byte characters.
wxString Chars(std::initializer_list<wxUint32> codes)
{
    wxString text;
    for (wxUint32 code : codes) {
        text += wxUniChar(code);
    }
    return text;
}

/// Every occurrence of each text replaced, in order.
wxString Replaced(wxString text, std::initializer_list<std::pair<const char*, const char*>> replacements)
{
    // Pairs are applied one after another, so a later pair sees the output of the earlier ones.
    for (const auto& [from, to] : replacements) {
        text.Replace(from, to);
    }
    return text;
}

/// The standard book with its picture beside the package, where the import
/// moves it into Images: the references to it change, and so does the style sheet.
BookFiles WithPictureBesideThePackage(BookFiles files)
{
    // Manifest, file and chapter link all move together, so the source book stays consistent
    // before the import moves the picture back.
    files.Replace("OEBPS/content.opf", "href=\"Images/pic.png\"", "href=\"pic.png\"");
    files.Set("OEBPS/pic.png", files.Get("OEBPS/Images/pic.png")).Remove("OEBPS/Images/pic.png");
    files.Replace("OEBPS/Text/ch1.xhtml", "../Images/pic.png", "../pic.png");
    return files;
}

/// The encoding a leading XML declaration names; empty when it names none.
wxString DeclaredEncoding(const wxString& text)
{
    // Anchored at the start of the text, so a declaration found later in the text is not read.
    // Group 2 is the name between the quotes, and single or double quotes both match.
    wxRegEx declaration("^(\xEF\xBB\xBF)?<\\?xml[^?]*encoding=[\"']([^\"']*)[\"']");
    return declaration.Matches(text) ? declaration.GetMatch(text, 2) : wxString();
}

struct Row
{
    const char* label;
    BookFiles files;
    /// The visible text (title and body) of each chapter, as its source means it.
    std::vector<std::pair<std::string, wxString>> chapters;
    /// A warning the import must give; empty when none is expected.
    wxString warning;
    wxString title = "Test Book";
    wxString secondTocLabel = "Two";
    /// What a message shown as the book opens must say; when empty, no
    /// message may speak of bytes not valid in their encoding.
    wxString told = wxString();
    /// Entries saved byte for byte as the source holds them.
    std::vector<std::string> keptBytes = {};
    /// Entries whose saved text must be exactly this.
    std::vector<std::pair<std::string, wxString>> texts = {};
    /// Entries whose saved text must hold this.
    std::vector<std::pair<std::string, std::string>> holds = {};
};

// Expectations for the unchanged standard book. Each row below changes one or more files and
// adjusts the matching expectation, for example chapters[1] for ch2.xhtml or told for the file
// whose bytes are not valid.
Row StandardRow(const char* label)
{
    return {label,
            BookFiles::Standard(),
            {{"OEBPS/Text/ch1.xhtml", "One First next"}, {"OEBPS/Text/ch2.xhtml", "Two Second"}},
            wxString(),
            "Test Book",
            "Two"};
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    // Used in the chapter, the NCX label and the package title of the UTF-16 rows, so the same
    // text must come through each kind of file.
    const std::string accented = "Caf\xC3\xA9 \xC3\xA0 l'\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80";
    // The chapter and the NCX are both re-encoded, so both chapters[1] and secondTocLabel take the
    // accented text.
    for (Encoding encoding : {Encoding::Utf16Le, Encoding::Utf16Be}) {
        Row row = StandardRow(encoding == Encoding::Utf16Le ? "UTF-16LE chapter and NCX" : "UTF-16BE chapter and NCX");
        row.files.Set("OEBPS/Text/ch2.xhtml",
                      AsUtf16(EpubTest::Chapter("Two", "<h1 id=\"two\">Second " + accented + "</h1>"), encoding));
        row.files.Replace("OEBPS/toc.ncx", "<text>Two</text>", "<text>Two " + accented + "</text>");
        row.files.Set("OEBPS/toc.ncx", AsUtf16(row.files.Get("OEBPS/toc.ncx"), encoding));
        row.chapters[1].second = wxString::FromUTF8("Two Second " + accented);
        row.secondTocLabel = wxString::FromUTF8("Two " + accented);
        rows.push_back(row);
    }
    {
        Row row = StandardRow("UTF-16 package");
        row.files.Replace("OEBPS/content.opf", "<dc:title>Test Book</dc:title>",
                          "<dc:title>" + accented + "</dc:title>");
        // Only the little-endian order is tried for the package; the title expectation follows the
        // changed dc:title.
        row.files.Set("OEBPS/content.opf", AsUtf16(row.files.Get("OEBPS/content.opf"), Encoding::Utf16Le));
        row.title = wxString::FromUTF8(accented);
        rows.push_back(row);
    }
    {
        Row row = StandardRow("ISO-8859-1 chapter");
        row.files.Set("OEBPS/Text/ch2.xhtml",
                      ChapterIn("ISO-8859-1", "Two", "<h1 id=\"two\">Caf\xE9 \xE0 l'\xE9t\xE9 \xAB\xA0oui\xA0\xBB</h1>"));
        // The expected text is written as UTF-8 bytes; the source body holds the same characters
        // in the declared encoding.
        row.chapters[1].second = wxString::FromUTF8("Two Caf\xC3\xA9 \xC3\xA0 l'\xC3\xA9t\xC3\xA9 \xC2\xAB\xC2\xA0oui\xC2\xA0\xC2\xBB");
        rows.push_back(row);
    }
    {
        Row row = StandardRow("windows-1252 chapter");
        row.files.Set("OEBPS/Text/ch2.xhtml",
                      ChapterIn("windows-1252", "Two", "<h1 id=\"two\">\x93Quoted\x94 \x96 5 \x80 na\xEFve</h1>"));
        row.chapters[1].second =
            wxString::FromUTF8("Two \xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\x93 5 \xE2\x82\xAC na\xC3\xAFve");
        rows.push_back(row);
    }
    {
        // Each of the four bytes is expected back as its own stray-byte character. told names the
        // file, because a message shown on opening must mention it.
        Row row = StandardRow("above U+10FFFF in a chapter");
        row.files.Set("OEBPS/Text/ch2.xhtml", EpubTest::Chapter("Two", "<h1 id=\"two\">Se\xF4\x90\x80\x80" "cond</h1><p>kept</p>"));
        row.chapters[1].second = "Two Se" + Chars({P + 0xF4, P + 0x90, P + 0x80, P + 0x80}) + "cond kept";
        row.told = "OEBPS/Text/ch2.xhtml";
        rows.push_back(row);
    }
    {
        // Only a message is expected: the chapters keep the standard text, and the sheet's
        // reference line is still checked after the save.
        Row row = StandardRow("above U+10FFFF in a style sheet");
        row.files.Set("OEBPS/Styles/style.css",
                      "/* \xF4\x90\x80\x80 */\nbody { background-image: url(../Images/pic.png); }\n");
        row.told = "OEBPS/Styles/style.css";
        rows.push_back(row);
    }
    {
        // The NUL is missing from the expected visible text, and the warning states how many were
        // found.
        Row row = StandardRow("NUL in a chapter");
        row.files.Set("OEBPS/Text/ch2.xhtml",
                      EpubTest::Chapter("Two", "<h1 id=\"two\">Sec" + std::string(1, '\0') + "ond</h1><p>after the NUL</p>"));
        row.chapters[1].second = "Two Second after the NUL";
        row.warning = "The file \"OEBPS/Text/ch2.xhtml\" held 1 NUL characters";
        rows.push_back(row);
    }
    {
        Row row = StandardRow("chapter in an encoding the toolkit does not know");
        // The body bytes are expected back read as UTF-8, together with a warning that names the
        // unknown encoding.
        row.files.Set("OEBPS/Text/ch2.xhtml", ChapterIn("x-unknown", "Two", "<h1 id=\"two\">Caf\xC3\xA9</h1>"));
        row.chapters[1].second = wxString::FromUTF8("Two Caf\xC3\xA9");
        row.warning = "The file \"OEBPS/Text/ch2.xhtml\" names the encoding \"x-unknown\"";
        rows.push_back(row);
    }
    {
        Row row = StandardRow("Latin-1 chapter declared UTF-8");
        row.files.Set("OEBPS/Text/ch2.xhtml", EpubTest::Chapter("Two", "<h1 id=\"two\">Caf\xE9 na\xEFve</h1>"));
        // The declaration says UTF-8, so the bytes that are not valid UTF-8 are expected as
        // stray-byte characters rather than read in another encoding.
        row.chapters[1].second = "Two Caf" + Chars({P + 0xE9}) + " na" + Chars({P + 0xEF}) + "ve";
        row.told = "OEBPS/Text/ch2.xhtml";
        rows.push_back(row);
    }
    {
        Row row = StandardRow("Shift_JIS chapter with one stray byte and characters of the extended table");
        const std::string before = "\x88\x9F\x88\xA2";
        const std::string after = " \x87\x40\x87\x41\x87\x42 \x87\x8A \xFB\xFC \x81\x60";
        row.files.Set("OEBPS/Text/ch2.xhtml",
                      ChapterIn("Shift_JIS", "Two", "<h1 id=\"two\">" + before + "\xFF" + after + "</h1>"));
        // iconv with CP932 gives the reference text, so the characters of the extended table must
        // decode too. The single byte between before and after is expected as P + 0xFF, and the
        // opening message must name the chapter.
        row.chapters[1].second =
            "Two " + DecodedByIconv("CP932", before) + Chars({P + 0xFF}) + DecodedByIconv("CP932", after);
        row.told = "OEBPS/Text/ch2.xhtml";
        rows.push_back(row);
    }
    {
        Row row = StandardRow("backslash and tilde in Shift_JIS text, links and NCX");
        const std::string text = "C:\\dir\\ ~user \x88\x9F";
        row.files.Set("OEBPS/Text/ch2.xhtml",
                      ChapterIn("Shift_JIS", "Two",
                                "<h1 id=\"two\">" + text +
                                    "</h1><p><a href=\"http://example.com/~user/\">home</a></p>"));
        // The NCX is declared Shift_JIS as well, so its label is read in that encoding; holds
        // checks that the link's href is saved unchanged.
        row.files.Replace("OEBPS/toc.ncx", "encoding=\"UTF-8\"", "encoding=\"Shift_JIS\"");
        row.files.Replace("OEBPS/toc.ncx", "<text>Two</text>", "<text>Two ~\\ \x88\x9F</text>");
        row.chapters[1].second = "Two " + DecodedByIconv("CP932", text) + " home";
        row.secondTocLabel = "Two " + DecodedByIconv("CP932", "~\\ \x88\x9F");
        row.holds = {{"OEBPS/Text/ch2.xhtml", "href=\"http://example.com/~user/\""}};
        rows.push_back(row);
    }
    {
        Row row = StandardRow("EUC-KR chapter with syllables only its superset CP949 has");
        const std::string text = "\x8C\x63 \xB0\xA1";
        row.files.Set("OEBPS/Text/ch2.xhtml", ChapterIn("euc-kr", "Two", "<h1 id=\"two\">" + text + "</h1>"));
        // The reference text comes from CP949, the superset the label names, rather than from
        // plain EUC-KR.
        row.chapters[1].second = "Two " + DecodedByIconv("CP949", text);
        rows.push_back(row);
    }
    {
        Row row = StandardRow("EUC-JP chapter with a lone byte of the C1 range");
        row.files.Set("OEBPS/Text/ch2.xhtml",
                      ChapterIn("EUC-JP", "Two", "<h1 id=\"two\">\xB0\xA1\x85 \xA4\xA2</h1>"));
        // Only the lone byte becomes a stray-byte character; the two-byte characters on either
        // side decode normally.
        row.chapters[1].second = "Two " + DecodedByIconv("EUC-JP", "\xB0\xA1") + Chars({P + 0x85}) + " " +
            DecodedByIconv("EUC-JP", "\xA4\xA2");
        row.told = "OEBPS/Text/ch2.xhtml";
        rows.push_back(row);
    }
    // Style sheets under their own @charset: one the import leaves as it
    // was keeps its bytes, one whose references move is UTF-8 and says so.
    {
        Row row = StandardRow("Latin-1 style sheet left as it was");
        row.files.Set("OEBPS/Styles/style.css", "@charset \"ISO-8859-1\";\n/* caf\xE9 */\n"
                                                "body { background-image: url(../Images/pic.png); }\n");
        // keptBytes demands the saved sheet be byte for byte the source; these sheets are also
        // skipped by the UTF-8 checks that follow the save.
        row.keptBytes = {"OEBPS/Styles/style.css"};
        rows.push_back(row);
    }
    {
        Row row = StandardRow("UTF-16 style sheet left as it was");
        row.files.Set("OEBPS/Styles/style.css",
                      AsUtf16("@charset \"UTF-16\";\n/* caf\xC3\xA9 */\nbody { background-image: url(../Images/pic.png); }\n",
                              Encoding::Utf16Le));
        row.keptBytes = {"OEBPS/Styles/style.css"};
        rows.push_back(row);
    }
    // The reference change that every moved-sheet row expects, applied after the charset name is
    // replaced.
    const std::pair<const char*, const char*> moved = {"url(../pic.png)", "url(../Images/pic.png)"};
    // A style sheet beside a picture that moves: it is saved as UTF-8, its
    // @charset rule saying so, and its reference follows the picture.
    const auto movedSheet = [&](const char* label, const std::string& sheet, const char* iconvName,
                                const char* quotedCharset) {
        Row row = StandardRow(label);
        row.files = WithPictureBesideThePackage(row.files);
        row.files.Set("OEBPS/Styles/style.css", sheet);
        row.texts = {{"OEBPS/Styles/style.css",
                      Replaced(DecodedByIconv(iconvName, sheet), {{quotedCharset, "\"UTF-8\""}, moved})}};
        rows.push_back(row);
    };
    movedSheet("Latin-1 style sheet whose references move",
               "@charset \"ISO-8859-1\";\n/* caf\xE9 */\nbody { background-image: url(../pic.png); }\n", "ISO-8859-1",
               "\"ISO-8859-1\"");
    movedSheet("Shift_JIS style sheet whose references move",
               "@charset \"Shift_JIS\";\n/* \x88\x9F ~ \\ */\n"
               "body { background-image: url(../pic.png); }\np::before { content: \"\x87\x40\"; }\n",
               "CP932", "\"Shift_JIS\"");
    movedSheet("UTF-16 style sheet whose references move",
               AsUtf16("@charset \"UTF-16\";\n/* caf\xC3\xA9 */\nbody { background-image: url(../pic.png); }\n",
                       Encoding::Utf16Be),
               "UTF-16", "\"UTF-16\"");
    {
        Row row = StandardRow("overlong NUL in a chapter");
        row.files.Set("OEBPS/Text/ch2.xhtml",
                      EpubTest::Chapter("Two", "<h1 id=\"two\">Sec\xE0\x80\x80ond</h1><p>after it</p>"));
        // The three bytes are expected as stray-byte characters rather than as a NUL, so no NUL
        // warning is expected; told names the chapter.
        row.chapters[1].second = "Two Sec" + Chars({P + 0xE0, P + 0x80, P + 0x80}) + "ond after it";
        row.told = "OEBPS/Text/ch2.xhtml";
        rows.push_back(row);
    }
    return rows;
}

// One temporary folder and one notifier per test.
class ImportEpubEncodingTest : public ::testing::Test
{
protected:
    /// Opens and saves the row's book and checks what the saved book holds;
    /// the source and the saved book go to epubcheck.
    void OpenSaveAndCheck(const Row& row, const wxString& name, EpubTest::EpubcheckComparison& epubcheck);

    TestSupport::ScopedTempDir m_dir;
    EpubTest::RecordingNotifier m_notifier;
};

// Checks run in this order: the visible text of each chapter, kept bytes, exact texts, contained
// snippets, the opening messages, the encoding of every other text, the sheet's reference, then
// the package as a reader sees it, and last the warnings. An ASSERT here returns only from this
// helper, so the calling loop goes on with the next row.
void ImportEpubEncodingTest::OpenSaveAndCheck(const Row& row, const wxString& name,
                                              EpubTest::EpubcheckComparison& epubcheck)
{
    const EpubTest::RoundTrip book = EpubTest::OpenAndSave(row.files, m_dir.Path(), name);
    ASSERT_TRUE(book.outcome.book) << wxJoin(book.told, '|').utf8_string();
    ASSERT_TRUE(book.exported) << book.failureReason.utf8_string();
    // Added before any of the checks below, so that a row that fails a check is still compared by
    // epubcheck.
    epubcheck.Add(book);
    const EpubTest::Outcome& outcome = book.outcome;
    // A non-const copy, so entries[path] can be used while book stays const.
    EpubTest::Entries entries = book.entries;

    for (const auto& [path, text] : row.chapters) {
        EXPECT_EQ(EpubTest::VisibleText(entries[path]), text) << path << "\n" << entries[path];
    }
    for (const std::string& path : row.keptBytes) {
        EXPECT_TRUE(entries[path] == row.files.Get(path)) << path << "\n" << entries[path];
    }
    for (const auto& [path, text] : row.texts) {
        EXPECT_EQ(wxString::FromUTF8(entries[path]), text) << path;
    }
    for (const auto& [path, text] : row.holds) {
        EXPECT_NE(entries[path].find(text), std::string::npos) << path << "\n" << entries[path];
    }
    const wxString told = wxJoin(book.told, '|');
    // With no file expected in told, no message may speak of bytes not valid in their encoding;
    // otherwise such a message must appear and name that file.
    if (row.told.empty()) {
        EXPECT_FALSE(told.Contains("not valid in the encoding")) << told;
    } else {
        EXPECT_TRUE(told.Contains("not valid in the encoding") && told.Contains(row.told)) << told;
    }
    // Every other text of the saved book is UTF-8 and declares no other encoding.
    for (const auto& [path, bytes] : entries) {
        // Pictures, the mimetype entry and the entries kept byte for byte are left out of the text
        // checks.
        if (wxString(path).EndsWith(".png") || path == "mimetype" ||
            std::find(row.keptBytes.begin(), row.keptBytes.end(), path) != row.keptBytes.end()) {
            continue;
        }
        EXPECT_FALSE(bytes.empty()) << path;
        EXPECT_TRUE(TextDecoding::IsWellFormedUtf8(bytes.data(), bytes.size())) << path;
        EXPECT_EQ(bytes.find('\0'), std::string::npos) << path;
        const wxString declared = DeclaredEncoding(wxString::FromUTF8(bytes));
        EXPECT_TRUE(declared.empty() || declared.Upper() == "UTF-8") << path << ": " << declared;
    }
    // For the moved-sheet rows, the sheet's source said ../pic.png, so this line holds only if the
    // reference followed the picture back into Images.
    if (row.keptBytes.empty()) {
        const std::string& sheet = entries["OEBPS/Styles/style.css"];
        EXPECT_NE(sheet.find("body { background-image: url(../Images/pic.png); }"), std::string::npos) << sheet;
    }

    // Reading order, files, table of contents and title, as a reader finds them.
    const EpubPackageView::Package& package = book.package;
    ASSERT_TRUE(package.problem.empty()) << package.problem;
    for (const EpubPackageView::ManifestFile& file : package.manifest) {
        EXPECT_TRUE(file.inArchive) << file.name;
    }
    EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(entries), '\n').utf8_string(), "");
    EXPECT_EQ(wxJoin(package.spine, ' '), "ch1.xhtml ch2.xhtml");
    ASSERT_EQ(package.toc.size(), 2u);
    EXPECT_EQ(package.toc[0].target, "ch1.xhtml");
    // The second entry targets the heading id "two", which every row's second chapter keeps.
    EXPECT_EQ(package.toc[1].target, "ch2.xhtml#two");
    EXPECT_EQ(package.toc[1].label, row.secondTocLabel);
    ASSERT_EQ(package.metadata.count("title"), 1u);
    // Exactly one title entry is required, and all of its values are joined for the comparison.
    EXPECT_EQ(wxJoin(package.metadata.at("title"), '|'), row.title);

    const wxString warnings = wxJoin(outcome.warnings, '|');
    // With no warning expected, no warning may mention NUL or an encoding; otherwise the expected
    // warning text must be among them.
    if (row.warning.empty()) {
        EXPECT_FALSE(warnings.Contains("NUL") || warnings.Contains("encoding")) << warnings;
    } else {
        EXPECT_TRUE(warnings.Contains(row.warning)) << warnings;
    }
}

} // namespace

TEST_F(ImportEpubEncodingTest, EveryTextKeepsItsVisibleTextAndIsSavedAsUtf8SayingSo)
{
    EpubTest::EpubcheckComparison epubcheck;
    int number = 0;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.label);
        OpenSaveAndCheck(row, wxString::Format("book%d", ++number), epubcheck);
    }
    epubcheck.ExpectNoMoreErrorsThanSources();
}

TEST_F(ImportEpubEncodingTest, ASaveWithATextUtf8CannotHoldFailsAndLeavesTheOldBook)
{
    const wxString source = m_dir.Join("book.epub");
    BookFiles::Standard().Write(source);
    const EpubTest::Outcome outcome = EpubTest::Import(source);
    ASSERT_TRUE(outcome.book);
    const wxString target = m_dir.Join("target.epub");
    const std::string oldBook = TestSupport::ReadBytes(source);
    // The target starts as a copy of the old book, so the check after the failed export can
    // compare its bytes with it.
    TestSupport::WriteBytes(target, oldBook);

    // No file read gives such a character; a text set some other way still must not empty the chapter.
    auto* chapter =
        static_cast<HTMLResource*>(outcome.book->GetFolderKeeper().FindResourceByFilename("ch2.xhtml"));
    ASSERT_NE(chapter, nullptr);
    // Read before SetText, so it holds what the import wrote to disk.
    const std::string chapterOnDisk = TestSupport::ReadBytes(chapter->GetFullPath());
    chapter->SetText(EpubTest::Chapter("Two", "<h1 id=\"two\">x</h1>") + wxString(wxUniChar(0x110000)));
    ExporterFactory exporters;
    // The exporter is chosen for the target path; null means none could be found for it, which
    // ends the test.
    Exporter* exporter = exporters.GetExporter(target, outcome.book);
    ASSERT_NE(exporter, nullptr);
    EXPECT_FALSE(exporter->ExportBook());
    EXPECT_FALSE(exporter->GetFailureReason().empty());
    EXPECT_TRUE(TestSupport::ReadBytes(target) == oldBook) << "the book on disk changed";
    EXPECT_EQ(TestSupport::ReadBytes(chapter->GetFullPath()), chapterOnDisk);
}
