/*
 * Builds EPUB archives on disk for importer tests and runs imports the way the application does.
 * BookFiles keeps an ordered list of path and content pairs that starts from a ready-made book and
 * is edited in place. Write then turns that list into ZipEntry values, and WriteZip stores them in
 * the same order. The free string builders make the markup that tests splice into those files.
 * Import sends a path through ImporterFactory and collects the book, the warnings and the
 * extraction folder, while a RecordingNotifier captures messages only for as long as it lives.
 */
#include "Importers/EpubTestSupport.h"

#include <gtest/gtest.h>
#include <wx/regex.h>
#include <zip.h>

#include "BookModel/FolderKeeper.h"
#include "Importers/ImportEpub.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "ResourceObjects/HTMLResource.h"
#include "support/TestSupport.h"

namespace EpubTest {

// The package's dc:identifier and the NCX's dtb:uid in Standard both use this value, so the two
// agree.
const char* const kUuid = "urn:uuid:12345678-9abc-def0-1234-56789abcdef0";

void WriteZip(const wxString& path, const std::vector<ZipEntry>& entries)
{
    // APPEND_STATUS_CREATE creates the file or overwrites it; each ASSERT below returns from
    // WriteZip at the first failure, so later entries are not written.
    zipFile zip = zipOpen64(path.utf8_str().data(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr) << path;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info {};
        // Stored entries use method 0 at level 0; the others deflate at the default level. The
        // negative window bits give raw deflate, as zip entries need. When utf8Flag is set,
        // flagBase sets general-purpose bit 11 (1 << 11); the name bytes are written unchanged
        // either way, and the final 0 leaves zip64 off.
        int opened = zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                             entry.stored ? 0 : Z_DEFLATED, entry.stored ? 0 : Z_DEFAULT_COMPRESSION, 0,
                                             -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                             entry.utf8Flag ? (1u << 11) : 0u, 0);
        ASSERT_EQ(opened, ZIP_OK) << entry.name;
        // With no data the write call is skipped, leaving an empty entry.
        if (!entry.data.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// The title and body go in unescaped, and the stylesheet link ../Styles/style.css only resolves
// for a chapter one folder below OEBPS, such as OEBPS/Text.
std::string Chapter(const std::string& title, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n<title>" +
        title +
        "</title>\n<link href=\"../Styles/style.css\" rel=\"stylesheet\" type=\"text/css\"/>\n</head>\n<body>\n" +
        body + "\n</body>\n</html>\n";
}

std::string ManifestItems(const std::vector<ManifestItem>& items)
{
    std::string manifest;
    for (const ManifestItem& item : items) {
        // The properties attribute is written only when it is non-empty; no value is escaped.
        manifest += "    <item id=\"" + item.id + "\" href=\"" + item.href + "\" media-type=\"" + item.mediaType +
                    "\"" + (item.properties.empty() ? std::string() : " properties=\"" + item.properties + "\"") +
                    "/>\n";
    }
    return manifest;
}

std::string SpineItemrefs(const std::vector<std::string>& ids)
{
    std::string itemrefs;
    for (const std::string& id : ids) {
        itemrefs += "    <itemref idref=\"" + id + "\"/>\n";
    }
    return itemrefs;
}

std::string ContainerXml(const std::string& fullPath)
{
    return "<?xml version=\"1.0\"?>\n"
           "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
           "  <rootfiles>\n"
           "    <rootfile full-path=\"" +
        fullPath +
        "\" media-type=\"application/oebps-package+xml\"/>\n"
        "  </rootfiles>\n"
        "</container>\n";
}

// Each navPoint's id and playOrder come from its position, so two entries give p1 with playOrder 1
// and p2 with playOrder 2. An empty doctype adds nothing after the XML declaration, and the
// docTitle is always "Book".
std::string Ncx(const std::string& uid, const std::vector<std::pair<std::string, std::string>>& entries,
                const std::string& doctype)
{
    std::string points;
    int order = 0;
    for (const auto& entry : entries) {
        ++order;
        points += "    <navPoint id=\"p" + std::to_string(order) + "\" playOrder=\"" + std::to_string(order) +
            "\"><navLabel><text>" + entry.first + "</text></navLabel><content src=\"" + entry.second +
            "\"/></navPoint>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
        "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
        "  <head><meta name=\"dtb:uid\" content=\"" +
        uid + "\"/></head>\n  <docTitle><text>Book</text></docTitle>\n  <navMap>\n" + points +
        "  </navMap>\n</ncx>\n";
}

// The parts line up: chapter one links to ch2.xhtml#two, which is the h1 id in chapter two and the
// NCX's second target, and the image is named both by chapter one and by the stylesheet's url().
// Because mimetype is set first, Write puts it first in the archive.
BookFiles BookFiles::Standard()
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", ContainerXml("OEBPS/content.opf"));
    files.Set(
        "OEBPS/content.opf",
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"BookId\">\n"
                    "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                    "xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
                    "    <dc:identifier id=\"BookId\" opf:scheme=\"UUID\">") +
            kUuid +
            "</dc:identifier>\n"
            "    <dc:title>Test Book</dc:title>\n"
            "    <dc:language>en</dc:language>\n"
            "    <dc:creator opf:role=\"aut\">Ada Author</dc:creator>\n"
            "  </metadata>\n"
            "  <manifest>\n"
            "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
            "    <item id=\"ch1\" href=\"Text/ch1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
            "    <item id=\"ch2\" href=\"Text/ch2.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
            "    <item id=\"css\" href=\"Styles/style.css\" media-type=\"text/css\"/>\n"
            "    <item id=\"img\" href=\"Images/pic.png\" media-type=\"image/png\"/>\n"
            "  </manifest>\n"
            "  <spine toc=\"ncx\">\n"
            "    <itemref idref=\"ch1\"/>\n"
            "    <itemref idref=\"ch2\"/>\n"
            "  </spine>\n"
            "  <guide>\n"
            "    <reference type=\"text\" title=\"Start\" href=\"Text/ch1.xhtml\"/>\n"
            "  </guide>\n"
            "</package>\n");
    files.Set("OEBPS/toc.ncx",
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
                          "  <head><meta name=\"dtb:uid\" content=\"") +
                  kUuid +
                  "\"/></head>\n"
                  "  <docTitle><text>Test Book</text></docTitle>\n"
                  "  <navMap>\n"
                  "    <navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>One</text></navLabel>"
                  "<content src=\"Text/ch1.xhtml\"/></navPoint>\n"
                  "    <navPoint id=\"n2\" playOrder=\"2\"><navLabel><text>Two</text></navLabel>"
                  "<content src=\"Text/ch2.xhtml#two\"/></navPoint>\n"
                  "  </navMap>\n"
                  "</ncx>\n");
    files.Set(
        "OEBPS/Text/ch1.xhtml",
        Chapter("One", "<p>First <a href=\"ch2.xhtml#two\">next</a> <img src=\"../Images/pic.png\" alt=\"\"/></p>"));
    files.Set("OEBPS/Text/ch2.xhtml", Chapter("Two", "<h1 id=\"two\">Second</h1>"));
    files.Set("OEBPS/Styles/style.css", "body { background-image: url(../Images/pic.png); }\n");
    // The explicit length of 19 keeps every byte of the literal; this is not a complete image,
    // which is why WithSvgChapters swaps in kPng.
    files.Set("OEBPS/Images/pic.png", std::string("\x89PNG\r\n\x1a\n fake image", 19));
    return files;
}

// The new manifest items are inserted by matching the start of the img item and writing that start
// again at the end of the replacement. The spine ends up as titlepage, ch1, scripted, ch2.
BookFiles BookFiles::WithSvgChapters()
{
    BookFiles files = Standard();
    files.Set("OEBPS/Images/pic.png", kPng).Set("OEBPS/Images/cover.png", kPng);
    files.Replace("OEBPS/content.opf", "    <item id=\"img\"",
                  "    <item id=\"titlepage\" href=\"Text/titlepage.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"scripted\" href=\"Text/scripted.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"cover\" href=\"Images/cover.png\" media-type=\"image/png\"/>\n"
                  "    <item id=\"img\"");
    files.Replace("OEBPS/content.opf", "    <itemref idref=\"ch1\"/>\n",
                  "    <itemref idref=\"titlepage\"/>\n    <itemref idref=\"ch1\"/>\n"
                  "    <itemref idref=\"scripted\"/>\n");
    files.Set("OEBPS/Text/titlepage.xhtml",
              "<?xml version='1.0' encoding='utf-8'?>\n"
              "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">\n"
              "    <head>\n"
              "        <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n"
              "        <title>Cover</title>\n"
              "        <style type=\"text/css\" title=\"override_css\">\n"
              "            @page {padding: 0pt; margin:0pt}\n"
              "            body { text-align: center; padding:0pt; margin: 0pt; }\n"
              "        </style>\n"
              "    </head>\n"
              "    <body>\n"
              "        <div>\n"
              "            <svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
              "version=\"1.1\" width=\"100%\" height=\"100%\" viewBox=\"0 0 1200 1600\" "
              "preserveAspectRatio=\"none\">\n"
              "                <image width=\"1200\" height=\"1600\" xlink:href=\"../Images/cover.png\"/>\n"
              "            </svg>\n"
              "        </div>\n"
              "    </body>\n"
              "</html>\n");
    files.Set("OEBPS/Text/scripted.xhtml",
              Chapter("Scripted", "<p>before the drawing</p>\n"
                                  "<div><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                                  "<script type=\"text/javascript\">var drawn = 1;</script>"
                                  "<rect width=\"20\" height=\"20\"/></svg></div>\n"
                                  "<p>after the drawing</p>"));
    return files;
}

// A linear search means that replacing a file keeps its place in archive order, while a new path
// goes last; so no path is ever held twice.
BookFiles& BookFiles::Set(const std::string& path, const std::string& content)
{
    for (auto& file : m_files) {
        if (file.first == path) {
            file.second = content;
            return *this;
        }
    }
    m_files.emplace_back(path, content);
    return *this;
}

// Only the first match is erased, which is enough because Set never makes duplicates; the break
// matters because erase invalidates the loop's iterator.
BookFiles& BookFiles::Remove(const std::string& path)
{
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (it->first == path) {
            m_files.erase(it);
            break;
        }
    }
    return *this;
}

// A missing file and an empty file both return an empty string here.
std::string BookFiles::Get(const std::string& path) const
{
    for (const auto& file : m_files) {
        if (file.first == path) {
            return file.second;
        }
    }
    return std::string();
}

BookFiles& BookFiles::Replace(const std::string& path, const std::string& from, const std::string& to)
{
    std::string content = Get(path);
    // EXPECT_NE only records the failure; the content is then written back unchanged, and a
    // missing path is added as an empty file.
    EXPECT_NE(content.find(from), std::string::npos) << from << " not in " << path;
    // The search restarts after the inserted text (at + to.size()), so a replacement that itself
    // contains from is not matched again. WithSvgChapters relies on this: its replacement ends
    // with the very text it replaces, and restarting at at would loop forever.
    for (size_t at = content.find(from); at != std::string::npos; at = content.find(from, at + to.size())) {
        content.replace(at, from.size(), to);
    }
    return Set(path, content);
}

// Each Replace expects text from Standard's files, so a second call records failures
// (version="2.0" is gone). nav.xhtml is added through Set, so it goes last in the archive, and its
// manifest item, placed before css, is never added to the spine.
BookFiles& BookFiles::AsEpub3(const std::string& navHtmlStartTag)
{
    Replace("OEBPS/Text/ch1.xhtml",
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">",
            "<!DOCTYPE html>");
    Set("OEBPS/Text/nav.xhtml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n" + navHtmlStartTag +
            "<head><title>Contents</title></head><body><nav epub:type=\"toc\"><ol>"
            "<li><a href=\"ch1.xhtml\">One</a></li><li><a href=\"ch2.xhtml\">Two</a></li></ol></nav>"
            "</body></html>\n");
    Replace("OEBPS/content.opf", "version=\"2.0\"", "version=\"3.0\"");
    Replace("OEBPS/content.opf", "  </metadata>",
            "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n  </metadata>");
    return Replace("OEBPS/content.opf", "    <item id=\"css\"",
                   "    <item id=\"nav\" href=\"Text/nav.xhtml\" media-type=\"application/xhtml+xml\" "
                   "properties=\"nav\"/>\n    <item id=\"css\"");
}

// Only the entry named exactly mimetype is stored uncompressed; the utf8Flag stays false for every
// entry.
void BookFiles::Write(const wxString& archivePath) const
{
    std::vector<ZipEntry> entries;
    for (const auto& file : m_files) {
        ZipEntry entry;
        entry.name = file.first;
        entry.data = file.second;
        entry.stored = file.first == "mimetype";
        entries.push_back(entry);
    }
    WriteZip(archivePath, entries);
}

// The constructor installs this object as the current notifier and keeps whatever was current
// before. The destructor puts that one back, so nested notifiers unwind in reverse order. Copying
// is deleted so that the restore happens exactly once.
RecordingNotifier::RecordingNotifier()
    : m_previous(ImportNotifier::SetCurrent(this))
{
}

RecordingNotifier::~RecordingNotifier()
{
    ImportNotifier::SetCurrent(m_previous);
}

// Each message and its caption are appended at the same index of the two arrays.
void RecordingNotifier::ShowMessage(const wxString& text, const wxString& caption)
{
    messages.Add(text);
    captions.Add(caption);
}

// When no importer matches, the failed EXPECT is recorded and an empty Outcome returns, with no
// book and no warnings. Otherwise well-formedness is checked first, expecting line -1, and then
// LoadBook runs. The warnings are read after loading so they include any it added.
Outcome Import(const wxString& path)
{
    Outcome outcome;
    ImporterFactory factory;
    Importer* importer = factory.ImporterForPath(path);
    EXPECT_NE(importer, nullptr) << path;
    if (importer == nullptr) {
        return outcome;
    }
    EXPECT_EQ(importer->CheckWellFormed().GetLine(), -1);
    outcome.book = importer->LoadBook();
    outcome.warnings = importer->Warnings();
    // Only EPUB importers report an extraction folder; for any other importer it stays empty.
    if (auto* epub = dynamic_cast<ImportEpub*>(importer)) {
        outcome.extractionFolder = epub->GetExtractionFolder();
    }
    return outcome;
}

// The names come in the order the folder keeper lists its HTML resources.
wxArrayString ChapterNames(const Book& book)
{
    wxArrayString names;
    for (HTMLResource* chapter : book.GetFolderKeeper().ListHtmlResources(true)) {
        names.Add(chapter->GetFilename());
    }
    return names;
}

wxString ReadText(const wxString& path)
{
    // The bytes are decoded as UTF-8 with their explicit length, so a zero byte does not end the
    // text.
    std::string bytes = TestSupport::ReadBytes(path);
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

// Group 1 captures the quoted value, and group 0 gives the whole match's start and length within
// rest. Cutting rest past that match moves the next search forward, so src="a" src="b" yields a
// and then b. Values are returned without unescaping.
wxArrayString NcxSources(const wxString& ncx)
{
    wxArrayString sources;
    wxRegEx src("src=\"([^\"]*)\"");
    for (wxString rest = ncx; src.Matches(rest);) {
        sources.Add(src.GetMatch(rest, 1));
        size_t start = 0;
        size_t length = 0;
        src.GetMatch(&start, &length, 0);
        rest = rest.Mid(start + length);
    }
    return sources;
}

} // namespace EpubTest
