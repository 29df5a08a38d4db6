// Books whose package document is no plain UTF-8 text of plain markup (an
// older multi-byte encoding naming non-ASCII files, a long description of
// escaped markup, an entity that stands for markup) open and save: the
// saved book has the chapters, reading order, table of contents and
// metadata a reader finds in the source, decoded by the C library's iconv.
#include <gtest/gtest.h>

#include "Exporters/EpubPackageView.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;

namespace {

/// UTF-8 text in another encoding, by iconv; fails the test when it cannot be converted.
std::string Encoded(const std::string& utf8, const char* encoding)
{
    std::string bytes;
    EXPECT_TRUE(TestSupport::Reencode(utf8, "UTF-8", encoding, bytes)) << encoding;
    return bytes;
}

/// An XML file given in UTF-8, written in the encoding its declaration then names.
std::string XmlIn(std::string utf8, const char* encoding)
{
    const std::string declared = "encoding=\"UTF-8\"";
    utf8.replace(utf8.find(declared), declared.size(), std::string("encoding=\"") + encoding + "\"");
    return Encoded(utf8, encoding);
}

/// The text with every run of blanks and line breaks made one blank.
wxString Collapsed(const wxString& text)
{
    wxString collapsed;
    bool blank = false;
    for (wxUniChar c : text) {
        const bool isBlank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!isBlank) {
            collapsed += c;
        } else if (!blank) {
            collapsed += ' ';
        }
        blank = isBlank;
    }
    return collapsed;
}

struct Row
{
    const char* label;
    BookFiles files;
    std::string spine;                              ///< file names in reading order, one blank between
    std::vector<std::string> tocLabels;             ///< in order
    std::string title;                              ///< dc:title
    std::vector<std::pair<std::string, std::string>> chapters; ///< entry and visible text
    std::string told;                               ///< what the user is shown as it opens; empty for nothing
    std::string mainIdentifier = EpubTest::kUuid;   ///< of the saved package
};

Row StandardRow(const char* label)
{
    return {label,
            BookFiles::Standard(),
            "ch1.xhtml ch2.xhtml",
            {"One", "Two"},
            "Test Book",
            {{"OEBPS/Text/ch1.xhtml", "One First next"}, {"OEBPS/Text/ch2.xhtml", "Two Second"}},
            ""};
}

// The standard book whose second chapter is named in Japanese, its package,
// NCX and that chapter written in the encoding.
Row JapaneseRow(const char* label, const char* encoding)
{
    const std::string name = "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0.xhtml"; // 第一章.xhtml
    const std::string title = "\xE5\x90\xBE\xE8\xBC\xA9\xE3\x81\xAF\xE7\x8C\xAB"; // 吾輩は猫
    const std::string label2 = "\xE7\xAC\xAC\xE4\xB8\x80\xE7\xAB\xA0"; // 第一章
    const std::string body = "\xE6\x9C\xAC\xE6\x96\x87\xE3\x81\xA7\xE3\x81\x99"; // 本文です
    Row row = StandardRow(label);
    BookFiles& files = row.files;
    files.Remove("OEBPS/Text/ch2.xhtml");
    std::string chapter = EpubTest::Chapter(label2, "<h1 id=\"two\">" + body + "</h1>");
    chapter.replace(chapter.find("encoding=\"utf-8\""), 16, std::string("encoding=\"") + encoding + "\"");
    files.Set("OEBPS/Text/" + name, Encoded(chapter, encoding));
    files.Replace("OEBPS/Text/ch1.xhtml", "ch2.xhtml#two", name + "#two");
    files.Replace("OEBPS/content.opf", "Text/ch2.xhtml", "Text/" + name);
    files.Replace("OEBPS/content.opf", "<dc:title>Test Book</dc:title>", "<dc:title>" + title + "</dc:title>");
    files.Set("OEBPS/content.opf", XmlIn(files.Get("OEBPS/content.opf"), encoding));
    files.Replace("OEBPS/toc.ncx", "Text/ch2.xhtml#two", "Text/" + name + "#two");
    files.Replace("OEBPS/toc.ncx", "<text>Two</text>", "<text>" + label2 + "</text>");
    files.Set("OEBPS/toc.ncx", XmlIn(files.Get("OEBPS/toc.ncx"), encoding));
    row.spine = "ch1.xhtml " + name;
    row.tocLabels = {"One", label2};
    row.title = title;
    row.chapters = {{"OEBPS/Text/ch1.xhtml", "One First next"}, {"OEBPS/Text/" + name, label2 + " " + body}};
    return row;
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    rows.push_back(JapaneseRow("Shift_JIS package naming a Japanese file", "Shift_JIS"));
    {
        Row row = JapaneseRow("EUC-JP container and package, both named in Japanese", "EUC-JP");
        const std::string package = "OEBPS/\xE6\x9C\xAC.opf"; // 本.opf
        row.files.Set(package, row.files.Get("OEBPS/content.opf")).Remove("OEBPS/content.opf");
        std::string container = EpubTest::ContainerXml(package);
        container.replace(0, container.find("?>"), "<?xml version=\"1.0\" encoding=\"EUC-JP\"");
        row.files.Set("META-INF/container.xml", Encoded(container, "EUC-JP"));
        rows.push_back(row);
    }
    {
        // The package names no main identifier; of its two, the NCX names the second.
        Row row = StandardRow("Shift_JIS NCX naming the main identifier");
        const std::string second = "\xE6\x9B\xB8\xE7\xB1\x8D-\xE4\xBA\x8C"; // 書籍-二
        row.files.Replace("OEBPS/content.opf", "unique-identifier=\"BookId\"", "unique-identifier=\"Lost\"");
        row.files.Replace("OEBPS/content.opf", "    <dc:title>",
                          "    <dc:identifier id=\"second\">" + second + "</dc:identifier>\n    <dc:title>");
        row.files.Replace("OEBPS/toc.ncx", EpubTest::kUuid, second);
        row.files.Set("OEBPS/toc.ncx", XmlIn(row.files.Get("OEBPS/toc.ncx"), "Shift_JIS"));
        row.mainIdentifier = second;
        rows.push_back(row);
    }
    {
        // Some 84 KB of a description in escaped HTML, a reference or line
        // break every seven characters or so, as converters write them.
        Row row = StandardRow("84 KB description of escaped HTML");
        std::string description;
        for (int line = 0; description.size() < 84000; ++line) {
            description +=
                "&lt;p&gt;&lt;b&gt;" + std::to_string(line) + "&lt;/b&gt; &amp; so &quot;on&quot;&lt;/p&gt;\n";
        }
        row.files.Replace("OEBPS/content.opf", "  </metadata>",
                          "    <dc:description>" + description + "</dc:description>\n  </metadata>");
        rows.push_back(row);
    }
    for (const bool withSpine : {true, false}) {
        // The title's entity is text, the creator's an element.
        Row row = StandardRow(withSpine ? "package entity that expands into markup"
                                        : "package entity that expands into markup, and no spine");
        BookFiles& files = row.files;
        files.Replace("OEBPS/content.opf", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE package [\n"
                      "<!ENTITY title \"Test Book\">\n"
                      "<!ENTITY creator \"<dc:creator opf:role='aut'>Ada Author</dc:creator>\">\n"
                      "]>\n");
        files.Replace("OEBPS/content.opf", "<dc:title>Test Book</dc:title>", "<dc:title>&title;</dc:title>");
        files.Replace("OEBPS/content.opf", "<dc:creator opf:role=\"aut\">Ada Author</dc:creator>", "&creator;");
        if (!withSpine) {
            const std::string opf = files.Get("OEBPS/content.opf");
            const size_t from = opf.find("  <spine");
            files.Set("OEBPS/content.opf", opf.substr(0, from) + opf.substr(opf.find("</spine>\n") + 9));
            // Made from the book's files, the package names every chapter in the order of their names.
            row.told = "The package document \"OEBPS/content.opf\" has no spine element in the OPF namespace, so "
                       "a new one was made from the book's files: its Dublin Core metadata and main identifier "
                       "were kept, the reading order now follows the chapters' file names, and the rest of it "
                       "(other metadata, the guide) is gone.";
        }
        rows.push_back(row);
    }
    return rows;
}

class ImportEpubPackageTextTest : public ::testing::Test
{
protected:
    TestSupport::ScopedTempDir m_dir;
};

} // namespace

TEST_F(ImportEpubPackageTextTest, TheSavedBookHasWhatAReaderFindsInTheSource)
{
    EpubTest::EpubcheckComparison epubcheck;
    int number = 0;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.label);
        const EpubTest::RoundTrip book =
            EpubTest::OpenAndSave(row.files, m_dir.Path(), wxString::Format("book%d", ++number));
        ASSERT_TRUE(book.outcome.book) << wxJoin(book.told, '|').utf8_string();
        ASSERT_TRUE(book.exported) << book.failureReason.utf8_string();
        epubcheck.Add(book, row.label);
        EXPECT_EQ(wxJoin(book.told, '|').utf8_string(), row.told);

        // The source as a reader reads it, and the saved book, hold the same.
        for (const EpubPackageView::Package* package : {&book.source, &book.package}) {
            ASSERT_TRUE(package->problem.empty()) << package->problem;
            // A package made anew has a reading order its source lacked.
            if (package == &book.package || row.told.empty()) {
                EXPECT_EQ(wxJoin(package->spine, ' ').utf8_string(), row.spine);
            }
            std::vector<std::string> labels;
            for (const EpubPackageView::TocEntry& entry : package->toc) {
                labels.push_back(entry.label.utf8_string());
            }
            EXPECT_EQ(labels, row.tocLabels);
            ASSERT_EQ(package->metadata.count("title"), 1u);
            EXPECT_EQ(wxJoin(package->metadata.at("title"), '|').utf8_string(), row.title);
        }
        // Every Dublin Core value of the source, a long description too, is
        // in the saved book; a line break may become a blank.
        for (const auto& [field, values] : book.source.metadata) {
            auto saved = book.package.metadata.find(field);
            ASSERT_NE(saved, book.package.metadata.end()) << field;
            wxArrayString savedValues;
            for (const wxString& value : saved->second) {
                savedValues.Add(Collapsed(value));
            }
            for (const wxString& value : values) {
                EXPECT_NE(savedValues.Index(Collapsed(value)), wxNOT_FOUND) << field << ": " << value.Left(80);
            }
        }
        for (const EpubPackageView::ManifestFile& file : book.package.manifest) {
            EXPECT_TRUE(file.inArchive) << file.name;
        }
        for (const auto& [path, text] : row.chapters) {
            auto entry = book.entries.find(path);
            ASSERT_NE(entry, book.entries.end()) << path;
            EXPECT_EQ(EpubTest::VisibleText(entry->second).utf8_string(), text) << path;
        }
        EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(book.entries), '\n').utf8_string(), "");
        EXPECT_EQ(EpubTest::MainIdentifierOf(book.Entry("OEBPS/content.opf")).utf8_string(), row.mainIdentifier);
    }
    epubcheck.ExpectNoMoreErrorsThanSources();
}
