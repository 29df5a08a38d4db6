/*
 * Checks EPUB import end to end: each test builds a book's archive in memory, writes it to a
 * scratch folder and imports it, then inspects the resulting Book, the warnings gathered in the
 * Outcome, and the messages caught by a RecordingNotifier. Valid books must import with rewritten
 * references and stay unmodified. Refused archives must give no book and exactly the expected
 * message. Damaged, escaping, missing or duplicated parts are dropped or renamed with a warning
 * while the rest imports. EncryptionXml builds the encryption files for the DRM tests, and
 * RecordingLog catches toolkit log output that must stay empty.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <wx/filename.h>
#include <wx/log.h>

#include "BookModel/FolderKeeper.h"
#include "Importers/EpubTestSupport.h"
#include "Importers/ImportEpub.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/AppConstants.h"
#include "Util/TextFiles.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::ChapterNames;
using EpubTest::Import;
using EpubTest::Outcome;
using EpubTest::ReadText;
using EpubTest::RecordingNotifier;
using TestSupport::PathExists;
using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;

namespace {

// Writes the book's archive into a scratch folder and imports it.
class ImportEpubTest : public ::testing::Test
{
protected:
    // Every call writes over the same archive path in the fixture's scratch folder.
    Outcome ImportFiles(const BookFiles& files)
    {
        files.Write(m_archive);
        return Import(m_archive);
    }

    static Resource* FindFile(const Book& book, const wxString& name)
    {
        // Finds a resource by bare file name, without its folder.
        return book.GetFolderKeeper().FindResourceByFilename(name);
    }

    static bool AnyContains(const wxArrayString& texts, const wxString& part)
    {
        // True when any text holds the fragment; an empty array gives false.
        for (const wxString& text : texts) {
            if (text.Contains(part)) {
                return true;
            }
        }
        return false;
    }

    // Declared before m_archive, so the folder exists when m_archive is initialised from it.
    ScopedTempDir m_dir;
    wxString m_archive = m_dir.Join("book.epub");
    RecordingNotifier m_notifier;
};

// Algorithm URIs that the fonts-only case expects the import to accept without refusing the book.
const std::string IdpfUri = "http://www.idpf.org/2008/embedding";
const std::string AdobeUri = "http://ns.adobe.com/pdf/enc#RC";

// An encryption file with one encrypted file per (algorithm, URI), the XML
// encryption namespace bound as `binding` (e.g. xmlns:e="...") and names written with `prefix`.
std::string EncryptionXml(const std::string& binding, const std::string& prefix,
                          const std::vector<std::pair<std::string, std::string>>& files)
{
    // The root element always uses the container namespace; only the encryption elements vary with
    // binding and prefix.
    std::string xml = "<?xml version=\"1.0\"?>\n<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"";
    std::string inner;
    // A starts-with test: a default-namespace binding goes on each EncryptedData element, since
    // the root's default namespace is already taken. A prefixed binding is declared once on the
    // root.
    if (binding.rfind("xmlns=", 0) == 0) {
        inner = " " + binding; // a default namespace on each encrypted-data element
    } else {
        xml += " " + binding;
    }
    xml += ">\n";
    // With binding xmlns:e="...", prefix "e:" and one pair, this writes
    // <e:EncryptedData><e:EncryptionMethod Algorithm="..."/><e:CipherData><e:CipherReference
    // URI="..."/></e:CipherData></e:EncryptedData>.
    for (const auto& file : files) {
        xml += "<" + prefix + "EncryptedData" + inner + ">";
        // An empty algorithm leaves out the EncryptionMethod element, which gives the cipher
        // reference without a method.
        if (!file.first.empty()) {
            xml += "<" + prefix + "EncryptionMethod Algorithm=\"" + file.first + "\"/>";
        }
        xml += "<" + prefix + "CipherData><" + prefix + "CipherReference URI=\"" + file.second + "\"/></" + prefix +
            "CipherData></" + prefix + "EncryptedData>\n";
    }
    return xml + "</encryption>\n";
}

} // namespace

TEST_F(ImportEpubTest, AValidBookImportsWithItsFilesAndUpdatedReferencesAndIsNotModified)
{
    Outcome outcome = ImportFiles(BookFiles::Standard());

    ASSERT_TRUE(outcome.book);
    const Book& book = *outcome.book;
    EXPECT_TRUE(outcome.warnings.empty()) << outcome.warnings[0];
    EXPECT_TRUE(m_notifier.messages.empty());
    EXPECT_FALSE(book.IsModified());
    EXPECT_EQ(ChapterNames(book), wxArrayString(2, std::vector<wxString> {"ch1.xhtml", "ch2.xhtml"}.data()));
    ASSERT_NE(FindFile(book, "pic.png"), nullptr);
    EXPECT_EQ(FindFile(book, "pic.png")->Type(), Resource::ImageResourceType);
    EXPECT_EQ(ReadBytes(FindFile(book, "pic.png")->GetFullPath()), BookFiles::Standard().Get("OEBPS/Images/pic.png"));
    ASSERT_NE(FindFile(book, "style.css"), nullptr);
    EXPECT_EQ(FindFile(book, "style.css")->Type(), Resource::CSSResourceType);

    wxString opf = book.GetOpfResource()->GetText();
    for (const char* href : {"Text/ch1.xhtml", "Text/ch2.xhtml", "Styles/style.css", "Images/pic.png", "toc.ncx"}) {
        EXPECT_TRUE(opf.Contains(wxString("href=\"") + href + "\"")) << href << "\n" << opf;
    }
    EXPECT_EQ(book.GetOpfResource()->GetMainIdentifierValue(), EpubTest::kUuid);
    EXPECT_TRUE(opf.Contains("toc=\"ncx\""));

    wxString chapter = static_cast<HTMLResource*>(FindFile(book, "ch1.xhtml"))->GetText();
    EXPECT_TRUE(chapter.Contains("src=\"../Images/pic.png\"")) << chapter;
    EXPECT_TRUE(chapter.Contains("href=\"../Text/ch2.xhtml#two\"")) << chapter;

    EXPECT_EQ(book.GetSourceNcxPath(), outcome.extractionFolder + "/OEBPS/toc.ncx");
    wxString ncx = ReadText(book.GetSourceNcxPath());
    EXPECT_TRUE(ncx.Contains("src=\"Text/ch2.xhtml#two\"")) << ncx;
}

TEST_F(ImportEpubTest, RefusedArchivesShowTheirMessageAndGiveNoBook)
{
    // 4 << 20 is 4194304 zero bytes. They compress to little, so the archive unpacks to far more
    // than the 200-times limit the expected message names.
    std::string zeros(4 << 20, '\0');
    struct Case
    {
        const char* what;
        std::function<void(const wxString&)> write;
        std::function<wxArrayString(const wxString&)> messages;
    };
    // Expected text of the DRM refusal, with the product name, a CRLF and the archive path.
    auto drm = [](const wxString& path) {
        wxString text = wxString::Format("%s can not open \"%s\",\r\n This file has been encrypted with DRM.",
                                         PRODUCT_FULL_NAME, path);
        return wxArrayString(1, &text);
    };
    // A book that is not encrypted is never said to be: the second line tells what is wrong.
    auto unreadable = [](const wxString& reason) {
        // The expected message is built from the path at check time, since each case writes into
        // its own scratch folder.
        return [reason](const wxString& path) {
            wxString text = "Cannot read EPUB: " + path + "\n" + reason;
            return wxArrayString(1, &text);
        };
    };
    // Shared reason for every container that parses but yields no usable package-document path.
    const wxString namesNoPackage = "META-INF/container.xml names no package document.";
    // Each archive starts from the standard book and applies one change before it is written, so
    // each case differs from a good book in one way only.
    auto withFiles = [](std::function<void(BookFiles&)> change) {
        return [change](const wxString& path) {
            BookFiles files = BookFiles::Standard();
            change(files);
            files.Write(path);
        };
    };
    const Case cases[] = {
        {"no zip archive", [](const wxString& path) { TestSupport::WriteBytes(path, "PK but not really"); },
         [](const wxString& path) {
             // The temporary string lives until the end of the full expression, which is long
             // enough to build the one-element array from its address.
             return wxArrayString(1, &static_cast<const wxString&>(wxString("Can not open file: ") + path));
         }},
        {"zip bomb", withFiles([&zeros](BookFiles& files) { files.Set("OEBPS/zeros.bin", zeros); }),
         [](const wxString& path) {
             wxString text = "Cannot read EPUB: " + path + "\nThe archive unpacks to more than 200 times its own size.";
             return wxArrayString(1, &text);
         }},
        {"no container file", withFiles([](BookFiles& files) { files.Remove("META-INF/container.xml"); }),
         unreadable("The book has no META-INF/container.xml, which names its package document.")},
        {"container without elements", withFiles([](BookFiles& files) {
             files.Set("META-INF/container.xml", "<?xml version=\"1.0\"?>\n<container/>");
         }),
         unreadable(namesNoPackage)},
        {"container with an empty rootfiles", withFiles([](BookFiles& files) {
             files.Set("META-INF/container.xml", "<container><rootfiles/></container>");
         }),
         unreadable(namesNoPackage)},
        {"garbage container and no package document", withFiles([](BookFiles& files) {
             // Garbage container with no package document to fall back on: the message gives the
             // parse error and then why no replacement could be found.
             files.Set("META-INF/container.xml", "\x01\x02 garbage <<<");
             files.Remove("OEBPS/content.opf");
         }),
         unreadable("META-INF/container.xml: XML parsing error: 'not well-formed (invalid token)' at line 1\n"
                    "The book holds no package document to name in its place.")},
        {"rootfile of another media type", withFiles([](BookFiles& files) {
             files.Replace("META-INF/container.xml", "application/oebps-package+xml", "application/pdf");
         }),
         unreadable(namesNoPackage)},
        {"package document outside the book", withFiles([](BookFiles& files) {
             files.Set("META-INF/container.xml", EpubTest::ContainerXml("../../content.opf"));
         }),
         unreadable("The package document \"../../content.opf\" named in META-INF/container.xml is not in the book.")},
        {"package document missing", withFiles([](BookFiles& files) { files.Remove("OEBPS/content.opf"); }),
         unreadable("The package document \"OEBPS/content.opf\" named in META-INF/container.xml is not in the book.")},
        {"package document not well formed",
         withFiles([](BookFiles& files) { files.Set("OEBPS/content.opf", "<package><metadata></package>"); }),
         unreadable("OEBPS/content.opf: XML parsing error: 'mismatched tag' at line 1")},
        {"package document with an unbound prefix", withFiles([](BookFiles& files) {
             files.Replace("OEBPS/content.opf", "<dc:language>en</dc:language>",
                           "<dc:language>en</dc:language>\n    <foo:elem/>");
         }),
         unreadable("OEBPS/content.opf: line 7, column 16: prefix 'foo' can not be resolved to namespace URI")},
        {"encrypted with the e: prefix", withFiles([](BookFiles& files) {
             files.Set("META-INF/encryption.xml",
                       EncryptionXml("xmlns:e=\"http://www.w3.org/2001/04/xmlenc#\"",
                                     "e:", {{"http://www.w3.org/2001/04/xmlenc#aes128-cbc", "OEBPS/Text/ch1.xhtml"}}));
         }),
         drm},
        {"encrypted with another prefix", withFiles([](BookFiles& files) {
             files.Set("META-INF/encryption.xml",
                       EncryptionXml("xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"", "enc:",
                                     {{IdpfUri, "OEBPS/Fonts/a.otf"},
                                      {"http://www.w3.org/2001/04/xmlenc#aes128-cbc", "OEBPS/Text/ch1.xhtml"}}));
         }),
         drm},
        {"encrypted with the namespace as default", withFiles([](BookFiles& files) {
             files.Set("META-INF/encryption.xml",
                       EncryptionXml("xmlns=\"http://www.w3.org/2001/04/xmlenc#\"", "",
                                     {{"http://www.w3.org/2001/04/xmlenc#aes128-cbc", "OEBPS/Text/ch1.xhtml"}}));
         }),
         drm},
        {"a cipher reference without a method", withFiles([](BookFiles& files) {
             files.Set("META-INF/encryption.xml",
                       EncryptionXml("xmlns:e=\"http://www.w3.org/2001/04/xmlenc#\"",
                                     "e:", {{AdobeUri, "OEBPS/Fonts/a.otf"}, {"", "OEBPS/Text/ch1.xhtml"}}));
         }),
         drm},
    };
    // Each case runs in its own scratch folder with its own notifier, so messages from one case do
    // not carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingNotifier notifier;
        ScopedTempDir dir;
        wxString path = dir.Join("book.epub");
        c.write(path);

        Outcome outcome = Import(path);

        EXPECT_FALSE(outcome.book);
        EXPECT_EQ(notifier.messages, c.messages(path)) << wxJoin(notifier.messages, '|').utf8_string();
        // Every caption shown must be empty.
        for (const wxString& caption : notifier.captions) {
            EXPECT_EQ(caption, ""); // the toolkit's default caption
        }
    }
}

namespace {

/// Takes every toolkit log message while it lives; in the program the log
/// target would show them in a window of its own.
class RecordingLog : public wxLog
{
public:
    // Installs itself as the active log target and keeps the one it replaced.
    RecordingLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    // Restores the previous target, so the log is caught only while this object lives.
    ~RecordingLog() override { wxLog::SetActiveTarget(m_previous); }
    // Copying is deleted because a copy would hold the same previous target and restore it a
    // second time.
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    wxArrayString messages;

protected:
    // Every record is kept whatever its level, so any log output at all makes the test fail.
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override { messages.Add(message); }

private:
    wxLog* m_previous;
};

} // namespace

TEST_F(ImportEpubTest, XmlFilesThatDoNotParseAreToldOnlyInTheImportsOneMessage)
{
    // Every case starts from the standard package text.
    const std::string package = BookFiles::Standard().Get("OEBPS/content.opf");
    const long junkLine = static_cast<long>(std::count(package.begin(), package.end(), '\n')) + 1;
    const struct
    {
        const char* what;
        const char* path;
        std::string content;
        wxString reason; // empty: the book opens without a message
    } cases[] = {
        {"text after the package element", "OEBPS/content.opf", package + "<junk/>\n",
         wxString::Format("OEBPS/content.opf: XML parsing error: 'junk after document element' at line %ld",
                          junkLine)},
        {"a container that is rewritten", "META-INF/container.xml", "<container><rootfiles>", ""},
        {"an encryption list that does not parse", "META-INF/encryption.xml", "<encryption><broken", ""},
    };
    // Container and encryption files that do not parse must open the book silently. A package
    // document that does not parse must give one notifier message. In every case nothing may reach
    // the toolkit log.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingNotifier notifier;
        RecordingLog log;
        BookFiles files = BookFiles::Standard();
        files.Set(c.path, c.content);
        Outcome outcome = ImportFiles(files);

        EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        if (c.reason.empty()) {
            EXPECT_TRUE(outcome.book);
            EXPECT_TRUE(notifier.messages.empty()) << notifier.messages[0];
        } else {
            EXPECT_FALSE(outcome.book);
            ASSERT_EQ(notifier.messages.size(), 1u);
            // The single message joins the archive path and the reason with a newline.
            EXPECT_EQ(notifier.messages[0], "Cannot read EPUB: " + m_archive + "\n" + c.reason);
        }
    }
}

TEST_F(ImportEpubTest, AnUnreadableSourceIsReportedTwice)
{
    // The path is never written, so the archive does not exist.
    wxString missing = m_dir.Join("missing.epub");
    Outcome outcome = Import(missing);

    EXPECT_FALSE(outcome.book);
    // Both messages are expected, in this order: the import's own line first, then the file-open
    // failure.
    ASSERT_EQ(m_notifier.messages.size(), 2u);
    EXPECT_EQ(m_notifier.messages[0], "Cannot read EPUB: " + missing);
    EXPECT_EQ(m_notifier.messages[1], "Can not open file: " + missing);
}

TEST_F(ImportEpubTest, FontObfuscationOrAForeignNamespaceDoesNotRefuseTheBook)
{
    // None of these encryption files may refuse the book: only font algorithms, encryption
    // elements outside the XML encryption namespace, or a file that does not parse.
    const std::pair<const char*, std::string> cases[] = {
        {"fonts only",
         EncryptionXml("xmlns:e=\"http://www.w3.org/2001/04/xmlenc#\"",
                       "e:", {{IdpfUri, "OEBPS/Fonts/a.otf"}, {AdobeUri, "OEBPS/Fonts/b.otf"}})},
        {"elements of another namespace",
         EncryptionXml("xmlns:e=\"http://example.com/not-xmlenc\"",
                       "e:", {{"http://www.w3.org/2001/04/xmlenc#aes128-cbc", "OEBPS/Text/ch1.xhtml"}})},
        {"encryption file that does not load", "<encryption><broken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        RecordingNotifier notifier;
        BookFiles files = BookFiles::Standard();
        files.Set("META-INF/encryption.xml", c.second);
        Outcome outcome = ImportFiles(files);
        EXPECT_TRUE(outcome.book);
        EXPECT_TRUE(notifier.messages.empty());
    }
}

TEST_F(ImportEpubTest, AContainerThatDoesNotParseIsRewrittenFromThePackageDocumentFound)
{
    // The empty string counts as a container that does not parse too.
    for (const char* broken : {"", "not xml at all", "<container><rootfiles>"}) {
        SCOPED_TRACE(broken);
        BookFiles files = BookFiles::Standard();
        files.Set("META-INF/container.xml", broken);
        Outcome outcome = ImportFiles(files);

        ASSERT_TRUE(outcome.book);
        EXPECT_EQ(ChapterNames(*outcome.book).size(), 2u);
        // The rewritten container must equal the format filled with the package path found in the
        // archive.
        EXPECT_EQ(ReadText(outcome.extractionFolder + "/META-INF/container.xml"),
                  wxString::Format(ImportEpub::ContainerXmlFormat, "OEBPS/content.opf"));
    }
}

TEST_F(ImportEpubTest, CommentsBeforeTheContainersElementsAreSkipped)
{
    // Comments sit before the root element, between elements and inside rootfiles; none of them
    // may hide the rootfile.
    BookFiles files = BookFiles::Standard();
    files.Set("META-INF/container.xml",
              "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n"
              "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
              "<!-- the one rendition --><rootfiles><!-- here -->\n"
              "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
              "</rootfiles></container>\n");
    Outcome outcome = ImportFiles(files);

    ASSERT_TRUE(outcome.book);
    EXPECT_TRUE(m_notifier.messages.empty());
    EXPECT_EQ(ChapterNames(*outcome.book).size(), 2u);
}

TEST_F(ImportEpubTest, ArchiveEntriesThatLeaveTheFolderAreNotWrittenAndAreReported)
{
    BookFiles files = BookFiles::Standard();
    // An absolute path inside the scratch folder makes the check at the end a real file location.
    const std::string absolute = m_dir.Join("absolute.xhtml").utf8_string();
    // Set returns the BookFiles, so the three entries are chained. Each one leaves the extraction
    // folder in a different way: a parent step, an absolute path, and a climb from inside a
    // folder.
    files.Set("../escaped.xhtml", "x").Set(absolute, "x").Set("OEBPS/../../../escaped2.xhtml", "x");
    Outcome outcome = ImportFiles(files);

    ASSERT_TRUE(outcome.book);
    // Dropping entries counts as a change to the book.
    EXPECT_TRUE(outcome.book->IsModified());
    for (const wxString& name :
         {wxString("../escaped.xhtml"), wxString::FromUTF8(absolute), wxString("OEBPS/../../../escaped2.xhtml")}) {
        EXPECT_TRUE(AnyContains(outcome.warnings, "\"" + name + "\"")) << name;
    }
    // The parent of the extraction folder: "../escaped.xhtml" would land here, and
    // "OEBPS/../../../escaped2.xhtml" one folder above it.
    wxString scratchpad = wxFileName(outcome.extractionFolder).GetPath();
    EXPECT_FALSE(PathExists(scratchpad + "/escaped.xhtml"));
    EXPECT_FALSE(PathExists(wxFileName(scratchpad).GetPath() + "/escaped2.xhtml"));
    EXPECT_FALSE(PathExists(m_dir.Join("absolute.xhtml")));
}

TEST_F(ImportEpubTest, ADamagedEntryIsLeftOutWithAWarningAndTheRestImports)
{
    BookFiles files = BookFiles::Standard();
    files.Set("OEBPS/Text/ch2.xhtml", EpubTest::Chapter("Two", "<p>DAMAGED-CHAPTER-MARKER</p>"));
    // Entries are stored, not compressed, so the marker's bytes appear as-is in the archive and
    // can be found and altered.
    std::vector<EpubTest::ZipEntry> entries;
    for (const char* path :
         {"mimetype", "META-INF/container.xml", "OEBPS/content.opf", "OEBPS/toc.ncx", "OEBPS/Text/ch1.xhtml",
          "OEBPS/Text/ch2.xhtml", "OEBPS/Styles/style.css", "OEBPS/Images/pic.png"}) {
        EpubTest::ZipEntry entry;
        entry.name = path;
        entry.data = files.Get(path);
        entry.stored = true;
        entries.push_back(entry);
    }
    // The archive is written by hand in place of files.Write so each entry can be marked as
    // stored.
    EpubTest::WriteZip(m_archive, entries);
    std::string bytes = ReadBytes(m_archive);
    size_t at = bytes.find("DAMAGED-CHAPTER-MARKER");
    ASSERT_NE(at, std::string::npos);
    // Replaces the fourth character of the stored marker. The entry's data then no longer matches
    // the archive's record of it, while the archive itself still opens.
    bytes[at + 3] = 'X';
    TestSupport::WriteBytes(m_archive, bytes);

    Outcome outcome = Import(m_archive);

    ASSERT_TRUE(outcome.book);
    // One warning names the archive entry as damaged.
    EXPECT_TRUE(AnyContains(outcome.warnings, "\"OEBPS/Text/ch2.xhtml\" is damaged"));
    // Another names the manifest href, which is relative to the package document.
    EXPECT_TRUE(AnyContains(outcome.warnings, "\"Text/ch2.xhtml\""));
    EXPECT_EQ(ChapterNames(*outcome.book), wxArrayString(1, std::vector<wxString> {"ch1.xhtml"}.data()));
    EXPECT_NE(FindFile(*outcome.book, "pic.png"), nullptr);
    // The chapter's href is gone from the package document too.
    EXPECT_FALSE(outcome.book->GetOpfResource()->GetText().Contains("ch2.xhtml\""));
}

TEST_F(ImportEpubTest, ManifestItemsOutsideTheBookOrMissingAreLeftOutWithTheirSpineAndGuideEntries)
{
    BookFiles files = BookFiles::Standard();
    // Lies at the archive root, outside the package's folder but still inside the book.
    files.Set("outside.xhtml", EpubTest::Chapter("Out", "<p>out of OEBPS but inside the archive</p>"));
    // Four items are added: a parent-step escape, an absolute path, a file the archive lacks, and
    // a parent-step href that stays inside the archive.
    files.Replace("OEBPS/content.opf", "  </manifest>",
                  "    <item id=\"passwd\" href=\"../../../../../../etc/passwd\" media-type=\"text/plain\"/>\n"
                  "    <item id=\"abs\" href=\"/etc/hostname\" media-type=\"text/plain\"/>\n"
                  "    <item id=\"gone\" href=\"Text/gone.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"up\" href=\"../outside.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "  </manifest>");
    // Spine entries for the missing item and the root-level one, to check which of them is kept.
    files.Replace("OEBPS/content.opf", "  </spine>",
                  "    <itemref idref=\"gone\"/>\n    <itemref idref=\"up\"/>\n  </spine>");
    // A guide reference to the missing file, with a fragment, which must go with its item.
    files.Replace("OEBPS/content.opf", "  </guide>",
                  "    <reference type=\"toc\" title=\"Gone\" href=\"Text/gone.xhtml#x\"/>\n  </guide>");
    Outcome outcome = ImportFiles(files);

    ASSERT_TRUE(outcome.book);
    const Book& book = *outcome.book;
    EXPECT_TRUE(book.IsModified());
    // Both escaping hrefs get the warning that they lie outside; the missing file gets a different
    // one.
    for (const char* href : {"../../../../../../etc/passwd", "/etc/hostname"}) {
        EXPECT_TRUE(
            AnyContains(outcome.warnings, wxString("\"") + href + "\" named in the package document lies outside"))
            << href;
    }
    EXPECT_TRUE(AnyContains(outcome.warnings, "\"Text/gone.xhtml\" named in the package document is missing"));
    EXPECT_EQ(FindFile(book, "passwd"), nullptr);
    EXPECT_EQ(FindFile(book, "hostname"), nullptr);
    EXPECT_EQ(FindFile(book, "gone.xhtml"), nullptr);
    // A file of the archive outside the package's folder is still inside the book.
    EXPECT_NE(FindFile(book, "outside.xhtml"), nullptr);

    wxString opf = book.GetOpfResource()->GetText();
    for (const char* gone : {"passwd", "hostname", "gone"}) {
        EXPECT_FALSE(opf.Contains(gone)) << gone << "\n" << opf;
    }
    // The kept item's spine entry survives under its original id.
    EXPECT_TRUE(opf.Contains("idref=\"up\""));
    // The root-level file was moved into Text and its href rewritten to match.
    EXPECT_TRUE(opf.Contains("href=\"Text/outside.xhtml\""));
    EXPECT_TRUE(opf.Contains("href=\"Text/ch1.xhtml\"")); // the other guide reference stays
}

TEST_F(ImportEpubTest, PercentEncodedHrefsFindTheirFiles)
{
    BookFiles files = BookFiles::Standard();
    // Renames the chapter to one with a space, so only a percent-decoded href can find it.
    files.Set("OEBPS/Text/ch 1.xhtml", files.Get("OEBPS/Text/ch1.xhtml")).Remove("OEBPS/Text/ch1.xhtml");
    // The image's file name is the UTF-8 form of the name the manifest href writes as %C3%A9.
    files.Set(u8"OEBPS/Images/caf\u00e9.png", files.Get("OEBPS/Images/pic.png"));
    // The two Replace calls rewrite the two occurrences of the chapter's href in the package,
    // which are told apart by what follows them.
    files.Replace("OEBPS/content.opf", "href=\"Text/ch1.xhtml\" media", "href=\"Text/ch%201.xhtml\" media");
    files.Replace("OEBPS/content.opf", "href=\"Text/ch1.xhtml\"/>", "href=\"Text/ch%201.xhtml\"/>");
    files.Replace("OEBPS/content.opf", "  </manifest>",
                  "    <item id=\"cafe\" href=\"Images/caf%C3%A9.png\" media-type=\"image/png\"/>\n  </manifest>");
    files.Replace("OEBPS/toc.ncx", "src=\"Text/ch1.xhtml\"", "src=\"Text/ch%201.xhtml\"");
    // A link between chapters, also percent-encoded, to check that chapter references resolve the
    // same way.
    files.Set("OEBPS/Text/ch2.xhtml",
              EpubTest::Chapter("Two", "<h1 id=\"two\">Back to <a href=\"ch%201.xhtml\">one</a></h1>"));
    Outcome outcome = ImportFiles(files);

    ASSERT_TRUE(outcome.book);
    // Any warning would mean a percent-encoded href failed to find its file.
    EXPECT_TRUE(outcome.warnings.empty()) << outcome.warnings[0];
    wxArrayString chapters = ChapterNames(*outcome.book);
    chapters.Sort();
    EXPECT_EQ(chapters, wxArrayString(2, std::vector<wxString> {"ch 1.xhtml", "ch2.xhtml"}.data()));
    wxString opf = outcome.book->GetOpfResource()->GetText();
    // Rewritten hrefs keep their percent encoding.
    EXPECT_TRUE(opf.Contains("href=\"Text/ch%201.xhtml\"")) << opf;
    EXPECT_TRUE(opf.Contains("href=\"Images/caf%C3%A9.png\"")) << opf;
    wxString two = static_cast<HTMLResource*>(FindFile(*outcome.book, "ch2.xhtml"))->GetText();
    EXPECT_TRUE(two.Contains("href=\"../Text/ch%201.xhtml\"")) << two;
    EXPECT_NE(FindFile(*outcome.book, wxString::FromUTF8(u8"caf\u00e9.png")), nullptr);
    wxString ncx = ReadText(outcome.book->GetSourceNcxPath());
    EXPECT_TRUE(ncx.Contains("src=\"Text/ch%201.xhtml\"")) << ncx;
}

TEST_F(ImportEpubTest, DuplicateManifestIdsAreRenamedWithAWarningThatNamesBoth)
{
    BookFiles files = BookFiles::Standard();
    files.Set("OEBPS/Text/b.html", EpubTest::Chapter("B", "<p>b</p>"));
    files.Set("OEBPS/Text/c.html", EpubTest::Chapter("C", "<p>c</p>"));
    files.Set("OEBPS/Text/d.html", EpubTest::Chapter("D", "<p>d</p>"));
    // The package already has an item with id "ch1"; two more items reuse it. "b.html1" is taken
    // in advance by another file, and two items point at ch2.xhtml, one of them with a fragment.
    files.Replace("OEBPS/content.opf", "  </manifest>",
                  "    <item id=\"b.html1\" href=\"Text/d.html\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"dup\" href=\"Text/ch2.xhtml#dup\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"ch1\" href=\"Text/b.html\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"ch1\" href=\"Text/c.html\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"other\" href=\"Text/ch2.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "  </manifest>");
    Outcome outcome = ImportFiles(files);

    ASSERT_TRUE(outcome.book);
    EXPECT_TRUE(outcome.book->IsModified());
    // The warning names the repeated id and the new one. The b.html item gets "b.html2" because
    // "b.html1" is already used by the d.html item.
    EXPECT_TRUE(AnyContains(outcome.warnings, "\"ch1\"") && AnyContains(outcome.warnings, "\"b.html2\""));
    EXPECT_TRUE(AnyContains(outcome.warnings, "\"c.html1\""));
    // Both renamed items keep their files.
    EXPECT_NE(FindFile(*outcome.book, "b.html"), nullptr);
    EXPECT_NE(FindFile(*outcome.book, "c.html"), nullptr);
    // The repeated href "Text/ch2.xhtml" is imported once.
    int copies = 0;
    // Counts chapters whose file name starts with "ch2"; the false argument is passed as the call
    // takes it.
    for (HTMLResource* chapter : outcome.book->GetFolderKeeper().ListHtmlResources(false)) {
        copies += chapter->GetFilename().StartsWith("ch2") ? 1 : 0;
    }
    EXPECT_EQ(copies, 1);
}

TEST_F(ImportEpubTest, XmlFilesThatAreNotXhtmlAreNoChaptersAndOnlyTheirReferencesChange)
{
    // A non-XHTML XML file with CRLF line ends and trailing spaces, whose page element points at a
    // chapter.
    const std::string pageMap = "<?xml version='1.0'?>\r\n<page-map xmlns=\"http://www.idpf.org/2007/opf\">"
                                "<page name=\"1\" href=\"Text/ch1.xhtml\"/></page-map>   \r\n";
    BookFiles files = BookFiles::Standard();
    files.Set("OEBPS/page-map.xml", pageMap);
    files.Set("OEBPS/Text/chapter.xml", EpubTest::Chapter("X", "<p>xml chapter</p>"));
    files.Set("OEBPS/Text/plain.html", EpubTest::Chapter("P", "<p>html as text/html</p>"));
    files.Replace("OEBPS/content.opf", "  </manifest>",
                  "    <item id=\"map\" href=\"page-map.xml\" media-type=\"application/oebps-page-map+xml\"/>\n"
                  "    <item id=\"xmlch\" href=\"Text/chapter.xml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"plain\" href=\"Text/plain.html\" media-type=\"text/html\"/>\n"
                  "  </manifest>");
    Outcome outcome = ImportFiles(files);

    ASSERT_TRUE(outcome.book);
    Resource* map = FindFile(*outcome.book, "page-map.xml");
    ASSERT_NE(map, nullptr);
    // Valid XML but not XHTML, so it must not become an HTML resource.
    EXPECT_NE(map->Type(), Resource::HTMLResourceType);
    // The map moved into Misc: its reference follows the chapter, and
    // nothing makes a page of it.
    outcome.book->SaveAllResourcesToDisk();
    // The saved bytes must point at the chapter's new path, relative to the map's folder. The
    // expected text lists href before name, unlike the source.
    const std::string saved = ReadBytes(map->GetFullPath());
    EXPECT_NE(saved.find("<page href=\"../" + FindFile(*outcome.book, "ch1.xhtml")->GetBookRelativePath().utf8_string() +
                         "\" name=\"1\"/>"),
              std::string::npos)
        << saved;
    // No HTML wrapper or doctype may be added to the map.
    EXPECT_EQ(saved.find("<html"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("DOCTYPE"), std::string::npos) << saved;
    // A second save must give the same bytes, so the reference update is not applied again.
    outcome.book->SaveAllResourcesToDisk();
    EXPECT_EQ(ReadBytes(map->GetFullPath()), saved);
    EXPECT_TRUE(outcome.book->GetOpfResource()->GetText().Contains("href=\"" + map->GetBookRelativePath() + "\""));

    // Files listed as application/xhtml+xml or text/html are chapters whatever their extension.
    for (const char* chapter : {"chapter.xml", "plain.html"}) {
        ASSERT_NE(FindFile(*outcome.book, chapter), nullptr) << chapter;
        EXPECT_EQ(FindFile(*outcome.book, chapter)->Type(), Resource::HTMLResourceType) << chapter;
    }
}

TEST_F(ImportEpubTest, AChapterThatCannotBeUpdatedKeepsItsTextAndTheImportGoesOn)
{
    // Entity a is "ha", and each of b through k uses the previous one ten times. So &k; expands to
    // 10^10 copies of "ha".
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE html [\n<!ENTITY a \"ha\">\n";
    for (char c = 'b'; c <= 'k'; ++c) {
        std::string uses;
        for (int i = 0; i < 10; ++i) {
            uses += std::string("&") + static_cast<char>(c - 1) + ";";
        }
        laughs += std::string("<!ENTITY ") + c + " \"" + uses + "\">\n";
    }
    laughs += "]>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title></head>"
              "<body><p>&k;</p></body></html>\n";
    struct Case
    {
        const char* what;
        std::string text;
        bool reported; // false: the cleaner repairs it and the update goes through
    };
    // The first case is broken markup the cleaner fixes; the second is well-formed but too large
    // to expand, so its update must fail with a warning.
    const Case cases[] = {
        {"tags the cleaner can repair", "<html><body><p>open <b>bold</p></body>", false},
        {"entities nested a billion deep", laughs, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BookFiles files = BookFiles::Standard();
        files.Set("OEBPS/Text/ch2.xhtml", c.text);
        Outcome outcome = ImportFiles(files);

        ASSERT_TRUE(outcome.book);
        Resource* chapter = FindFile(*outcome.book, "ch2.xhtml");
        ASSERT_NE(chapter, nullptr);
        wxString text = static_cast<HTMLResource*>(chapter)->GetText();
        if (c.reported) {
            // Exactly one warning, naming the chapter by file name.
            EXPECT_EQ(outcome.warnings,
                      wxArrayString(1,
                                    std::vector<wxString> {
                                        "ch2.xhtml: Cannot perform HTML updates since the file is not well formed"}
                                        .data()));
            // The chapter keeps its source text unchanged.
            EXPECT_EQ(text, wxString::FromUTF8(c.text));
        } else {
            EXPECT_TRUE(outcome.warnings.empty()) << outcome.warnings[0];
            EXPECT_TRUE(text.Contains("<b>bold</b>")) << text;
        }
        // The book counts as modified only in the case that gives the warning.
        EXPECT_EQ(outcome.book->IsModified(), c.reported);
        // The other chapter is updated all the same.
        EXPECT_TRUE(
            static_cast<HTMLResource*>(FindFile(*outcome.book, "ch1.xhtml"))->GetText().Contains("../Images/pic.png"));
    }
}

TEST_F(ImportEpubTest, TheXmlDeclarationsVersionBecomesOneZeroAndThePackagesVersionStays)
{
    BookFiles files = BookFiles::Standard();
    // Only the XML declaration's version changes; the package element keeps its version="2.0".
    files.Replace("OEBPS/content.opf", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                  "<?xml version=\"1.1\" encoding=\"UTF-8\"?>");
    Outcome outcome = ImportFiles(files);

    ASSERT_TRUE(outcome.book);
    wxString opf = outcome.book->GetOpfResource()->GetText();
    // No version="1.1" may remain anywhere in the package text.
    EXPECT_FALSE(opf.Contains("version=\"1.1\"")) << opf;
    EXPECT_TRUE(opf.Contains("version=\"2.0\"")) << opf;
}

TEST_F(ImportEpubTest, ASpineWithoutItemrefsIsRebuiltWithAWarning)
{
    BookFiles files = BookFiles::Standard();
    // Removes both itemrefs, which leaves an empty spine.
    files.Replace("OEBPS/content.opf", "    <itemref idref=\"ch1\"/>\n    <itemref idref=\"ch2\"/>\n", "");
    Outcome outcome = ImportFiles(files);

    ASSERT_TRUE(outcome.book);
    EXPECT_TRUE(AnyContains(outcome.warnings,
                            "The OPF file does not contain a valid spine.\nVarek has created a new one for you."));
    // The rebuilt spine lists both chapters in this order.
    EXPECT_EQ(ChapterNames(*outcome.book), wxArrayString(2, std::vector<wxString> {"ch1.xhtml", "ch2.xhtml"}.data()));
    EXPECT_EQ(outcome.book->GetOpfResource()->GetSpineOrderFilenames().size(), 2u);
}

TEST_F(ImportEpubTest, EveryTextTheReferenceUpdateChangedIsInItsWorkingFileAtOnce)
{
    // Files in folders of the source's own naming: the import moves them
    // into the book's folders and rewrites every reference to them.
    BookFiles files = BookFiles::Standard();
    // Both files are removed from the book's usual folders and put back under other folder names.
    files.Remove("OEBPS/Styles/style.css").Remove("OEBPS/Images/pic.png");
    // The stylesheet points at the image through its old folder.
    files.Set("OEBPS/css/look.css", "li { background: url(../pics/dot.png) no-repeat; }\n");
    files.Set("OEBPS/pics/dot.png", BookFiles::Standard().Get("OEBPS/Images/pic.png"));
    files.Replace("OEBPS/content.opf", "href=\"Styles/style.css\"", "href=\"css/look.css\"");
    files.Replace("OEBPS/content.opf", "href=\"Images/pic.png\"", "href=\"pics/dot.png\"");
    files.Set("OEBPS/Text/ch1.xhtml",
              EpubTest::Chapter("One", "<ul><li>item <img src=\"../pics/dot.png\" alt=\"\"/></li></ul>"));
    files.Replace("OEBPS/Text/ch1.xhtml", "../Styles/style.css", "../css/look.css");

    Outcome outcome = ImportFiles(files);
    ASSERT_TRUE(outcome.book);
    EXPECT_TRUE(outcome.warnings.empty()) << outcome.warnings[0];
    struct Case
    {
        const char* file;
        const char* updated;
    };
    // Each rewritten reference is checked in the text on disk, not in memory, and the book must
    // still count as unmodified.
    const Case cases[] = {
        {"look.css", "url(../Images/dot.png)"},
        {"ch1.xhtml", "src=\"../Images/dot.png\""},
        {"ch1.xhtml", "href=\"../Styles/look.css\""},
        {"content.opf", "href=\"Styles/look.css\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Resource* resource = FindFile(*outcome.book, c.file);
        ASSERT_NE(resource, nullptr);
        const wxString onDisk = ReadText(resource->GetFullPath());
        EXPECT_TRUE(onDisk.Contains(c.updated)) << onDisk;
        // No reference to the old image folder may remain in the file.
        EXPECT_FALSE(onDisk.Contains("pics/")) << onDisk;
        EXPECT_FALSE(outcome.book->IsModified());
    }
}
