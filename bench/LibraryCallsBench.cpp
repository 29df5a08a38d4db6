// Opens and saves an EPUB as the editor does, and does beside it only the
// library work that opening and saving a book cannot do without: unpacking
// with minizip; per chapter the cleaning Tidy run, the well-formedness test
// and the DOM parse with Xerces, the DOM's serialisation and the second Tidy
// run; the NCX's and the package document's parse and serialisation; and
// packing with zlib. It prints both times and how many times the library
// work the whole open and save takes, next to plain "unzip -q" and
// "zip -qrX". A figure to watch, not a test: nothing here fails on a slow
// machine.
//
//   library_calls_bench [--runs N] book.epub ...
//   library_calls_bench [--runs N]                  (measures the two books below)
//   library_calls_bench --write FOLDER              (only writes them)
//
// The two books it makes: "wide.epub", 2,000 chapters of about 18 KB with
// links between them, a few pictures and a style sheet (36 MB unpacked); and
// "mathml.epub", 100 chapters of which every tenth holds 1 to 2 MB of
// formulas in MathML as pandoc writes them, the others about 80 KB (25 MB
// unpacked). The 1,000-chapter pandoc-shaped book is written by
// "epub_roundtrip_bench --pandoc --write book.epub".
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <unzip.h>
#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLUni.hpp>
#include <zlib.h>

#include "BookModel/Book.h"
#include "BookModel/TempFolder.h"
#include "Exporters/ExporterFactory.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "Importers/ImportNotifier.h"
#include "Platform/FileSystem.h"
#include "Xml/EmbeddedEntityResolver.h"
#include "Xml/EmbeddedGrammarPool.h"
#include "Xml/HtmlCleaner.h"
#include "Xml/XercesPlatformGuard.h"
#include "Zip/ZipArchive.h"

#include "BenchTiming.h"

namespace {

using BenchTiming::Clock;
using BenchTiming::Median;
using BenchTiming::Seconds;

// Reports the largest resident set the process has reached so far, not its current use, so a later
// book's figure includes earlier books' peaks.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss counts kilobytes, so dividing by 1024 gives megabytes: 204800 becomes
    // 200.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Wraps text in single quotes for the shell, so spaces and other shell characters in a path pass
// through as one word.
wxString ShellQuoted(const wxString& text)
{
    wxString quoted = text;
    // A quote cannot stand inside single quotes, so each one closes the quoting, adds an escaped
    // quote and reopens: it's becomes 'it'\''s'.
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

// Removes a folder with everything in it and does nothing when the folder is absent; failures to
// remove entries are passed to a callback that ignores them.
void EmptyFolder(const wxString& folder)
{
    if (wxDirExists(folder)) {
        Platform::RemoveFolderContents(folder, [](Platform::RemoveFailure, const wxString&) {});
        // The contents go first because wxRmdir removes only an empty folder.
        wxRmdir(folder);
    }
}

// Replaces bytes with the file's contents and returns false only when the file cannot be opened.
bool ReadWhole(const std::string& path, std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    char buffer[65536];
    // Reads 64 KB at a time until fread returns 0.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        bytes.append(buffer, got);
    }
    std::fclose(file);
    return true;
}

// Creates or overwrites the file; true only when every byte was written and the close succeeded.
bool WriteWhole(const std::string& path, const std::string& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close is checked as well because buffered data is flushed there.
    return std::fclose(file) == 0 && written;
}

// --- The books --------------------------------------------------------------

using BookFiles = std::vector<std::pair<std::string, std::string>>;

// Every generated book carries this container, which names EPUB/content.opf as the package, the
// path Manifest::Finish writes.
const char* const Container = "<?xml version=\"1.0\"?>\n"
                              "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                              "  <rootfiles>\n"
                              "    <rootfile full-path=\"EPUB/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
                              "  </rootfiles>\n"
                              "</container>\n";

// Wraps a chapter body in an XHTML 1.1 page shaped like pandoc's output, with the DOCTYPE, the
// generator meta and a link to the one stylesheet.
std::string Page(const std::string& title, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">\n<head>\n"
           "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
           "  <meta name=\"generator\" content=\"pandoc\" />\n"
           "  <title>" +
        title +
        "</title>\n"
        "  <link rel=\"stylesheet\" type=\"text/css\" href=\"../styles/stylesheet1.css\" />\n</head>\n<body>\n" +
        body + "</body>\n</html>\n";
}

// Turns a zero-based index into a one-based, four-digit file name: 0 gives ch0001.xhtml and 1999
// gives ch2000.xhtml.
std::string ChapterName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "ch%04d.xhtml", index + 1);
    return name;
}

// Returns the PNG signature followed by size random bytes. Random bytes barely deflate, so a
// picture costs packing time close to its full size.
std::string Picture(std::mt19937& random, int size)
{
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < size; ++i) {
        bytes += static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Builds a paragraph of a little over 200 bytes that has inline tags and multi-byte UTF-8
// characters. The number keeps every paragraph of a chapter distinct.
std::string Prose(int number)
{
    return "<p>Paragraph " + std::to_string(number) +
        " has <em>emphasis</em>, <strong>strong words</strong> and plain ones: the quick brown fox \xe2\x80\x94 "
        "caf\xc3\xa9 and na\xc3\xafve \xe2\x80\x94 jumps over the lazy dog while the river runs on past the mill, "
        "the bridge and the sleeping town.</p>\n";
}

/// A formula as pandoc writes it: MathML with the TeX it came from.
std::string Formula(int number)
{
    // The number appears both in the subscript and in the TeX annotation, so no two formulas of a
    // book are alike.
    const std::string n = std::to_string(number);
    return "<math display=\"inline\" xmlns=\"http://www.w3.org/1998/Math/MathML\"><semantics><mrow><msub><mi>x</mi>"
           "<mn>" +
        n +
        "</mn></msub><mo>=</mo><mfrac><mrow><mo>\xe2\x88\x92</mo><mi>b</mi><mo>\xc2\xb1</mo><msqrt><mrow><msup>"
        "<mi>b</mi><mn>2</mn></msup><mo>\xe2\x88\x92</mo><mn>4</mn><mi>a</mi><mi>c</mi></mrow></msqrt></mrow><mrow>"
        "<mn>2</mn><mi>a</mi></mrow></mfrac><mo>+</mo><munderover><mo>\xe2\x88\x91</mo><mrow><mi>k</mi><mo>=</mo>"
        "<mn>1</mn></mrow><mi>n</mi></munderover><msup><mi>\xce\xb1</mi><mi>k</mi></msup></mrow>"
        "<annotation encoding=\"application/x-tex\">x_{" +
        n + "} = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a} + \\sum_{k=1}^{n} \\alpha^k</annotation></semantics></math>";
}

// Collects, chapter by chapter, the three lists that the package document and the NCX need, then
// writes both files and the stylesheet.
struct Manifest
{
    // Manifest item lines. WideBook and MathBook append their picture items here directly before
    // they call Finish.
    std::string items;
    // Spine itemref lines, in reading order.
    std::string spine;
    // NCX navPoint lines, one per chapter, each with a one-based playOrder.
    std::string navPoints;

    // Index 0 gives id c1, href text/ch0001.xhtml and playOrder 1.
    void AddChapter(int index)
    {
        const std::string name = ChapterName(index);
        const std::string id = "c" + std::to_string(index + 1);
        items += "    <item id=\"" + id + "\" href=\"text/" + name + "\" media-type=\"application/xhtml+xml\" />\n";
        spine += "    <itemref idref=\"" + id + "\" />\n";
        navPoints += "    <navPoint id=\"navPoint-" + id + "\" playOrder=\"" + std::to_string(index + 1) +
            "\"><navLabel><text>Chapter " + std::to_string(index + 1) + "</text></navLabel><content src=\"text/" +
            name + "\" /></navPoint>\n";
    }

    // Appends content.opf, toc.ncx and the stylesheet to files. The lists are read only here, so
    // call it after every chapter and picture has been added.
    void Finish(BookFiles& files, const std::string& title) const
    {
        // The identifier's value is the same string as the NCX's dtb:uid below.
        files.emplace_back("EPUB/content.opf",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<package version=\"2.0\" xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"id\">\n"
                           "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                           "xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
                           "    <dc:identifier id=\"id\">urn:uuid:1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f</dc:identifier>\n"
                           "    <dc:title>" +
                               title +
                               "</dc:title>\n    <dc:language>en</dc:language>\n  </metadata>\n  <manifest>\n"
                               "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\" />\n"
                               "    <item id=\"css\" href=\"styles/stylesheet1.css\" media-type=\"text/css\" />\n" +
                               items + "  </manifest>\n  <spine toc=\"ncx\">\n" + spine + "  </spine>\n</package>\n");
        files.emplace_back("EPUB/toc.ncx",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<ncx version=\"2005-1\" xmlns=\"http://www.daisy.org/z3986/2005/ncx/\">\n  <head>\n"
                           "    <meta name=\"dtb:uid\" content=\"urn:uuid:1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f\" />\n"
                           "    <meta name=\"dtb:depth\" content=\"1\" />\n  </head>\n"
                           "  <docTitle><text>" +
                               title + "</text></docTitle>\n  <navMap>\n" + navPoints + "  </navMap>\n</ncx>\n");
        // The stylesheet refers to media/pic1.png, which both books write.
        files.emplace_back("EPUB/styles/stylesheet1.css",
                           "body { margin: 5%; text-align: justify; }\nh1 { text-align: left; }\n"
                           "div.figure { text-align: center; background-image: url(../media/pic1.png); }\n");
    }
};

// Puts mimetype first and the container second. EPUB readers expect mimetype as the first entry,
// and WriteEpub keeps the order of files.
BookFiles StartBook()
{
    BookFiles files;
    files.emplace_back("mimetype", "application/epub+zip");
    files.emplace_back("META-INF/container.xml", Container);
    return files;
}

/// 2,000 chapters of about 18 KB, each linking to two others, a picture every 100.
BookFiles WideBook()
{
    // chapters also bounds the link targets, so the links of the last chapter wrap around to the
    // first.
    const int chapters = 2000;
    BookFiles files = StartBook();
    Manifest manifest;
    // A fixed seed gives the same picture bytes on every run.
    std::mt19937 random(77);
    for (int i = 0; i < chapters; ++i) {
        std::string body = "<div id=\"chapter-" + std::to_string(i + 1) + "\" class=\"section level1\">\n<h1>Chapter " +
            std::to_string(i + 1) + "</h1>\n";
        // Paragraphs are added until the body passes 17,500 bytes, so with the page around it each
        // chapter comes to about 18 KB.
        for (int paragraph = 0; body.size() < 17500; ++paragraph) {
            body += Prose(paragraph + 1);
            // After the fourth paragraph come two links. For i 1999 they point to
            // ch0001.xhtml#chapter-1 and to ch1997.xhtml, because (1999·7+3) mod 2000 is 1996.
            if (paragraph == 3) {
                body += "<p>See <a href=\"" + ChapterName((i + 1) % chapters) + "#chapter-" +
                    std::to_string((i + 1) % chapters + 1) + "\">the next chapter</a> and <a href=\"" +
                    ChapterName((i * 7 + 3) % chapters) + "\">another</a>.</p>\n";
            }
            // Chapters 0, 100, … 1900 show pic1 to pic20 after their eleventh paragraph, matching
            // the 20 pictures written below.
            if (paragraph == 10 && i % 100 == 0) {
                body += "<div class=\"figure\"><img src=\"../media/pic" + std::to_string(i / 100 + 1) +
                    ".png\" alt=\"\" /></div>\n";
            }
        }
        // The appended closing tag ends the div opened before the paragraph loop.
        files.emplace_back("EPUB/text/" + ChapterName(i), Page("Chapter " + std::to_string(i + 1), body + "</div>\n"));
        manifest.AddChapter(i);
    }
    // chapters / 100 gives 20 pictures of 8 KB each, plus the signature.
    for (int i = 0; i < chapters / 100; ++i) {
        const std::string name = "pic" + std::to_string(i + 1) + ".png";
        files.emplace_back("EPUB/media/" + name, Picture(random, 8 * 1024));
        manifest.items +=
            "    <item id=\"p" + std::to_string(i + 1) + "\" href=\"media/" + name + "\" media-type=\"image/png\" />\n";
    }
    manifest.Finish(files, "A Wide Book");
    return files;
}

/// 100 chapters; every tenth holds 1 to 2 MB of text and formulas, the others about 80 KB.
BookFiles MathBook()
{
    const int chapters = 100;
    BookFiles files = StartBook();
    Manifest manifest;
    std::mt19937 random(78);
    // The formula counter runs across all chapters, so every formula in the book gets its own
    // number.
    int formula = 0;
    for (int i = 0; i < chapters; ++i) {
        // Every tenth chapter grows with its index: i 0 aims at 1,048,576 bytes and i 90 at (1024
        // + 990) · 1024 = 2,062,336. Every other chapter aims at 81,920.
        const size_t size = i % 10 == 0 ? (1024 + static_cast<size_t>(i) * 11) * 1024 : 80 * 1024;
        std::string body = "<div id=\"chapter-" + std::to_string(i + 1) + "\" class=\"section level1\">\n<h1>Chapter " +
            std::to_string(i + 1) + "</h1>\n";
        // Each round adds three formulas, the third in a display paragraph, and every fourth round
        // also adds prose. The loop stops once the body passes the target size.
        for (int paragraph = 0; body.size() < size; ++paragraph) {
            body += "<p>By " + Formula(formula + 1) + " and " + Formula(formula + 2) +
                " the sum is bounded, as <a href=\"#chapter-" + std::to_string(i + 1) +
                "\">above</a> \xe2\x80\x94 so that</p>\n<p class=\"display\">" + Formula(formula + 3) + "</p>\n";
            formula += 3;
            if (paragraph % 4 == 0) {
                body += Prose(paragraph + 1);
            }
        }
        files.emplace_back("EPUB/text/" + ChapterName(i), Page("Chapter " + std::to_string(i + 1), body + "</div>\n"));
        manifest.AddChapter(i);
    }
    // One picture, so the stylesheet's pic1.png reference resolves in this book too.
    files.emplace_back("EPUB/media/pic1.png", Picture(random, 8 * 1024));
    manifest.items += "    <item id=\"p1\" href=\"media/pic1.png\" media-type=\"image/png\" />\n";
    manifest.Finish(files, "A Book of Formulas");
    return files;
}

// Writes each file under folder, then adds that copy to a new archive at epubPath, keeping the
// order of files.
bool WriteEpub(const wxString& folder, const wxString& epubPath, const BookFiles& files)
{
    ZipHandle* zip = ZipArchiveCreate(epubPath, nullptr);
    if (zip == nullptr) {
        return false;
    }
    bool good = true;
    for (const auto& [name, bytes] : files) {
        const wxString path = folder + "/" + wxString::FromUTF8(name.c_str());
        // Makes the parent folders, such as folder/EPUB/text, before writing into them.
        wxFileName::Mkdir(wxFileName(path).GetPath(), 0777, wxPATH_MKDIR_FULL);
        // After one failure, good stays false and && skips writing and adding the remaining files.
        // Only mimetype passes true as the last argument.
        good = good && WriteWhole(path.ToStdString(), bytes) &&
            ZipArchiveAddFile(zip, wxString::FromUTF8(name.c_str()), path, name == "mimetype") == ZipOk;
    }
    // The archive is closed even after a failure, and the close must succeed too for a true
    // result.
    return ZipArchiveClose(zip) == ZipOk && good;
}

// --- The library calls alone --------------------------------------------------

struct LibraryFigures
{
    // Seconds per stage of LibraryCalls, summed over all files of one open and save.
    double unpack = 0;
    double tidy = 0;
    double wellFormed = 0;
    // DOM parsing, which includes setting up the parser and, for the NCX and the package, reading
    // the file.
    double parse = 0;
    double serialise = 0;
    // Packing, plus every write of a tidied or serialised file back into the folder.
    double pack = 0;
    // One Tidy pass per chapter, plus a second pass for each chapter that is well-formed after the
    // first.
    int tidyRuns = 0;

    // This sum is the figure the editor's open and save is compared with.
    double Total() const { return unpack + tidy + wellFormed + parse + serialise + pack; }
};

/// Unpacks every entry of the archive into the folder, in chunks of 8 KB.
bool Unpack(const std::string& epub, const std::string& folder, std::vector<std::string>& names)
{
    // Appends each file's name to names in archive order, and Pack writes entries back in that
    // order. A failed entry ends the walk, but the result is still true.
    unzFile zip = unzOpen64(epub.c_str());
    if (zip == nullptr) {
        return false;
    }
    std::vector<char> buffer(8192);
    for (int found = unzGoToFirstFile(zip); found == UNZ_OK; found = unzGoToNextFile(zip)) {
        char name[260];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            break;
        }
        const std::string entry = name;
        // Names ending in / are folder entries. They are skipped because each file's folders are
        // made before it is written.
        if (entry.empty() || entry.back() == '/') {
            continue;
        }
        const std::string target = folder + "/" + entry;
        // Makes the parent folders first, as WriteEpub does.
        wxFileName::Mkdir(wxFileName(wxString::FromUTF8(target.c_str())).GetPath(), 0777, wxPATH_MKDIR_FULL);
        if (unzOpenCurrentFile(zip) != UNZ_OK) {
            break;
        }
        std::FILE* file = std::fopen(target.c_str(), "wb");
        // Copies the inflated entry 8 KB at a time until unzReadCurrentFile returns 0 at its end,
        // or a negative error.
        for (int got; file != nullptr && (got = unzReadCurrentFile(zip, buffer.data(), 8192)) > 0;) {
            std::fwrite(buffer.data(), 1, static_cast<size_t>(got), file);
        }
        if (file != nullptr) {
            std::fclose(file);
        }
        unzCloseCurrentFile(zip);
        names.push_back(entry);
    }
    unzClose(zip);
    return true;
}

/// One Tidy run over UTF-8 bytes with the editor's options of the mode.
std::string RunTidy(const std::string& source, HtmlCleaner::TidyMode mode)
{
    // The wide copy is used only to find tags. Tidy itself parses the UTF-8 source.
    const wxString text = wxString::FromUTF8(source.data(), source.size());
    // Declaring a tag costs Tidy more than a chapter does: as the editor
    // does, only the tags the text uses are declared (found before the clock).
    const wxString blockTags = HtmlCleaner::TagsUsedIn(HtmlCleaner::TidyBlockLevelTags, text);
    const wxString inlineTags = HtmlCleaner::TagsUsedIn(HtmlCleaner::TidyInlineTags, text);
    // output receives the cleaned document, and errors collects Tidy's messages so that they are
    // not printed. Both are freed at the end.
    TidyBuffer output;
    TidyBuffer errors;
    tidyBufInit(&output);
    tidyBufInit(&errors);
    TidyDoc document = tidyCreate();
    tidySetErrorBuffer(document, &errors);
    // Applies the editor's options for the mode, with the class prefix and only the tags found
    // above.
    HtmlCleaner::SetTidyOptions(document, mode, HtmlCleaner::GeneratedClassPrefix, blockTags, inlineTags);
    // Runs parse, clean and repair, diagnose and save in the order Tidy expects. c_str passes the
    // source as a NUL-terminated string.
    tidyParseString(document, source.c_str());
    tidyCleanAndRepair(document);
    tidyRunDiagnostics(document);
    tidySaveBuffer(document, &output);
    // The output is copied before its buffer is freed below.
    std::string tidied(reinterpret_cast<const char*>(output.bp), output.size);
    // The chapter's DOCTYPE in place of Tidy's: with the DTD whose grammar
    // the parsers hold ready, the XML library loads no DTD per chapter.
    if (mode == HtmlCleaner::TidyMode::Clean) {
        tidied = HtmlCleaner::Utf8::WithChapterDoctype(tidied, source);
    }
    tidyRelease(document);
    tidyBufFree(&output);
    tidyBufFree(&errors);
    return tidied;
}

// Gives Xerces the bytes without handing over the buffer (the last argument is false), so bytes
// must outlive the parse. "bench" is the id that messages name.
std::unique_ptr<xercesc::MemBufInputSource> Input(const std::string& bytes)
{
    return std::make_unique<xercesc::MemBufInputSource>(reinterpret_cast<const XMLByte*>(bytes.data()),
                                                        bytes.size(), u"bench", false);
}

// Tests well-formedness with a SAX2 reader that builds nothing: the result is true when the parse
// throws no Xerces exception.
bool IsWellFormed(const std::string& bytes)
{
    XercesExt::EmbeddedEntityResolver resolver;
    xercesc::SecurityManager securityManager;
    // Caps entity expansions at 100,000, the same limit the DOM parse uses.
    securityManager.setEntityExpansionLimit(100000);
    xercesc::DefaultHandler handler;
    // Shares the embedded grammar pool, so a DOCTYPE whose grammar is cached there is not loaded
    // again for each chapter.
    auto reader = std::make_unique<xercesc::SAX2XMLReaderImpl>(xercesc::XMLPlatformUtils::fgMemoryManager,
                                                               EmbeddedGrammarPool::Get());
    reader->setFeature(xercesc::XMLUni::fgXercesSchema, false);
    reader->setFeature(xercesc::XMLUni::fgXercesLoadSchema, false);
    // Schemas stay off, and the cached grammar is used instead of a parsed DTD.
    reader->setFeature(xercesc::XMLUni::fgXercesUseCachedGrammarInParse, true);
    reader->setFeature(xercesc::XMLUni::fgXercesSkipDTDValidation, true);
    reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
    // Uses the same DTD-only scanner as ParseAndSerialise.
    reader->setProperty(xercesc::XMLUni::fgXercesScannerName, const_cast<XMLCh*>(xercesc::XMLUni::fgDGXMLScanner));
    reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &securityManager);
    reader->setXMLEntityResolver(&resolver);
    reader->setErrorHandler(&handler);
    // Either exception type counts as not well-formed.
    try {
        reader->parse(*Input(bytes));
    } catch (const xercesc::SAXException&) {
        return false;
    } catch (const xercesc::XMLException&) {
        return false;
    }
    return true;
}

/// Parses the bytes into a DOM and serialises it again as UTF-8; empty when it does not parse.
std::string ParseAndSerialise(const std::string& bytes, LibraryFigures& figures)
{
    // The parse time also covers creating and setting up the parser, which happens on every call.
    Clock::time_point start = Clock::now();
    XercesExt::EmbeddedEntityResolver resolver;
    xercesc::SecurityManager securityManager;
    securityManager.setEntityExpansionLimit(100000);
    // HandlerBase throws on fatal errors, so a malformed document ends the parse in the catch
    // clauses below.
    xercesc::HandlerBase raiseFatalErrors;
    xercesc::XercesDOMParser parser(nullptr, xercesc::XMLPlatformUtils::fgMemoryManager, EmbeddedGrammarPool::Get());
    parser.useScanner(xercesc::XMLUni::fgDGXMLScanner);
    parser.setValidationScheme(xercesc::XercesDOMParser::Val_Never);
    parser.useCachedGrammarInParse(true);
    // The DOCTYPE's DTD is looked for through the resolver and the cached grammar, because default
    // entity resolution is disabled below.
    parser.setLoadExternalDTD(true);
    parser.setDoNamespaces(true);
    parser.setXMLEntityResolver(&resolver);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&securityManager);
    parser.setErrorHandler(&raiseFatalErrors);
    try {
        parser.parse(*Input(bytes));
    } catch (const xercesc::SAXException&) {
        // When the parse fails, its time is not added, so figures.parse counts only successful
        // parses.
        return std::string();
    } catch (const xercesc::XMLException&) {
        return std::string();
    }
    // adoptDocument gives the document to the caller, so it outlives the parser and has to be
    // released below.
    xercesc::DOMDocument* document = parser.adoptDocument();
    figures.parse += Seconds(start);

    start = Clock::now();
    xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
    xercesc::DOMLSSerializer* serializer = implementation->createLSSerializer();
    // Attributes that the DTD supplies by default are written out rather than dropped.
    serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMWRTDiscardDefaultContent, false);
    xercesc::MemBufFormatTarget target;
    xercesc::DOMLSOutput* output = implementation->createLSOutput();
    output->setByteStream(&target);
    output->setEncoding(u"UTF-8");
    serializer->write(document, output);
    // The bytes are copied before the output, the serializer and the document are released.
    std::string text(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
    output->release();
    serializer->release();
    document->release();
    figures.serialise += Seconds(start);
    return text;
}

// Compares the extension case-sensitively. A name without a dot is compared whole, since npos + 1
// wraps to 0.
bool IsChapter(const std::string& name)
{
    const std::string extension = name.substr(name.rfind('.') + 1);
    return extension == "xhtml" || extension == "html" || extension == "htm";
}

// Picks out the NCX and the package document by their .ncx and .opf endings.
bool IsXmlDocument(const std::string& name)
{
    return name.size() > 4 && (name.compare(name.size() - 4, 4, ".ncx") == 0 || name.compare(name.size() - 4, 4, ".opf") == 0);
}

// Appends the low bytes of value, least significant first, as ZIP fields require: 0x1234 with 2
// bytes gives 0x34, then 0x12.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

/// Deflates every file into one archive as the editor's writer does (level
/// 8, raw deflate), with a local header per entry and the central directory.
bool Pack(const std::string& folder, const std::vector<std::string>& names, const std::string& epub)
{
    std::FILE* out = std::fopen(epub.c_str(), "wb");
    if (out == nullptr) {
        return false;
    }
    z_stream stream{};
    // Level 8 with -15 window bits gives raw deflate with no zlib header or checksum, the form a
    // ZIP entry holds. One stream is reset for each entry.
    deflateInit2(&stream, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string central;
    std::string bytes;
    std::vector<unsigned char> compressed;
    // Where the next local header starts. Each central entry records it, and at the end it marks
    // where the central directory starts.
    std::uint32_t offset = 0;
    for (const std::string& name : names) {
        // A file that cannot be read is left out of the archive.
        if (!ReadWhole(folder + "/" + name, bytes)) {
            continue;
        }
        // mimetype is stored without compression, as EPUB requires.
        const bool stored = name == "mimetype";
        // The CRC is taken over the uncompressed bytes, for stored and deflated entries alike.
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
        if (stored) {
            compressed.assign(bytes.begin(), bytes.end());
        } else {
            deflateReset(&stream);
            // deflateBound leaves room for the worst case, so a single deflate call with Z_FINISH
            // completes the whole file.
            compressed.resize(deflateBound(&stream, bytes.size()));
            stream.next_in = reinterpret_cast<Bytef*>(&bytes[0]);
            stream.avail_in = static_cast<uInt>(bytes.size());
            stream.next_out = compressed.data();
            stream.avail_out = static_cast<uInt>(compressed.size());
            deflate(&stream, Z_FINISH);
            // avail_out is the unused room, so this trims the buffer to the bytes deflate
            // produced.
            compressed.resize(compressed.size() - stream.avail_out);
        }
        std::string header;
        // Local header: the signature, version 2.0 needed, flag 0x800 marking the name as UTF-8,
        // method 0 (stored) or 8 (deflated), and zero time and date.
        PutLittleEndian(header, 0x04034b50, 4);
        PutLittleEndian(header, 20, 2);
        PutLittleEndian(header, 0x800, 2);
        PutLittleEndian(header, stored ? 0 : 8, 2);
        PutLittleEndian(header, 0, 4);
        // Then the CRC, both sizes, the name length and an empty extra field, followed by the
        // name.
        PutLittleEndian(header, crc, 4);
        PutLittleEndian(header, static_cast<std::uint32_t>(compressed.size()), 4);
        PutLittleEndian(header, static_cast<std::uint32_t>(bytes.size()), 4);
        PutLittleEndian(header, static_cast<std::uint32_t>(name.size()), 2);
        PutLittleEndian(header, 0, 2);
        header += name;
        std::fwrite(header.data(), 1, header.size(), out);
        std::fwrite(compressed.data(), 1, compressed.size(), out);
        // Central entry: the signature and version made by, then the local header's 26 bytes from
        // version needed through extra length, which both records share.
        PutLittleEndian(central, 0x02014b50, 4);
        PutLittleEndian(central, 20, 2);
        central += header.substr(4, 26);
        PutLittleEndian(central, 0, 4); // comment length, disk
        PutLittleEndian(central, 0, 2); // internal attributes
        PutLittleEndian(central, 0, 4); // external attributes
        // This points back at the entry's local header.
        PutLittleEndian(central, offset, 4);
        central += name;
        offset += static_cast<std::uint32_t>(header.size() + compressed.size());
    }
    deflateEnd(&stream);
    std::string end;
    // End record: the signature, zero disk numbers, the entry count for this disk and in total,
    // the directory's size and start, and no comment.
    PutLittleEndian(end, 0x06054b50, 4);
    PutLittleEndian(end, 0, 4);
    PutLittleEndian(end, static_cast<std::uint32_t>(names.size()), 2);
    PutLittleEndian(end, static_cast<std::uint32_t>(names.size()), 2);
    PutLittleEndian(end, static_cast<std::uint32_t>(central.size()), 4);
    PutLittleEndian(end, offset, 4);
    PutLittleEndian(end, 0, 2);
    std::fwrite(central.data(), 1, central.size(), out);
    std::fwrite(end.data(), 1, end.size(), out);
    return std::fclose(out) == 0;
}

/// The library calls of one open and save, in a fresh folder under the scratch folder.
LibraryFigures LibraryCalls(const wxString& epub, const wxString& scratch)
{
    // The stages follow one open and save. First the unpack; then each NCX or package is read,
    // parsed, serialised and written back. Each chapter is tidied, checked, parsed and serialised,
    // tidied again and written back. Finally everything is packed.
    LibraryFigures figures;
    const std::string folder = (scratch + "/library").ToStdString();
    // Clears what an earlier run left behind, so each run unpacks into an empty folder.
    EmptyFolder(folder);
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);

    Clock::time_point start = Clock::now();
    std::vector<std::string> names;
    // The result is not checked. A failed open leaves names empty, and the later stages then find
    // nothing to do.
    Unpack(epub.ToStdString(), folder, names);
    figures.unpack = Seconds(start);

    std::string bytes;
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        if (IsXmlDocument(name)) {
            start = Clock::now();
            // Reading the NCX or the package counts as parse time.
            ReadWhole(path, bytes);
            figures.parse += Seconds(start);
            const std::string written = ParseAndSerialise(bytes, figures);
            start = Clock::now();
            // A document that did not parse is written back unchanged.
            WriteWhole(path, written.empty() ? bytes : written);
            figures.pack += Seconds(start);
            continue;
        }
        // Pictures, the stylesheet, mimetype and the container are only packed.
        if (!IsChapter(name)) {
            continue;
        }
        start = Clock::now();
        ReadWhole(path, bytes);
        // Clean mode restores the chapter's DOCTYPE, so the parses below can use the cached
        // grammar.
        std::string tidied = RunTidy(bytes, HtmlCleaner::TidyMode::Clean);
        figures.tidy += Seconds(start);
        ++figures.tidyRuns;

        start = Clock::now();
        const bool wellFormed = IsWellFormed(tidied);
        figures.wellFormed += Seconds(start);
        // A chapter that is not well-formed after Tidy keeps its original bytes on disk and gets
        // no second Tidy pass.
        if (!wellFormed) {
            continue;
        }
        // Adds to figures.parse and figures.serialise by itself.
        const std::string serialised = ParseAndSerialise(tidied, figures);

        start = Clock::now();
        // The second pass cleans the serialised text, or the first pass's result when the DOM
        // parse failed.
        tidied = RunTidy(serialised.empty() ? tidied : serialised, HtmlCleaner::TidyMode::Clean);
        figures.tidy += Seconds(start);
        ++figures.tidyRuns;

        start = Clock::now();
        WriteWhole(path, tidied);
        figures.pack += Seconds(start);
    }

    start = Clock::now();
    // Packs into library.epub next to the folder, with the same names in the same order as they
    // were unpacked.
    Pack(folder, names, (scratch + "/library.epub").ToStdString());
    figures.pack += Seconds(start);
    // Removes the unpacked files. library.epub stays in the scratch folder.
    EmptyFolder(folder);
    return figures;
}

// --- The editor's open and save -------------------------------------------------

class PrintingNotifier : public ImportNotifier
{
public:
    // Prints each import message so that problems with a book show in the output. The second
    // argument is ignored.
    void ShowMessage(const wxString& text, const wxString&) override
    {
        std::printf("  message: %s\n", text.utf8_str().data());
    }
};

/// Opens and saves the book; negative when a step failed.
double OpenAndSave(const wxString& epub, const wxString& saved, double& importing)
{
    PrintingNotifier notifier;
    // The printer is installed for the import only, and the previous notifier is restored
    // afterwards.
    ImportNotifier* previous = ImportNotifier::SetCurrent(&notifier);
    Clock::time_point start = Clock::now();
    BookPtr book;
    {
        ImporterFactory importers;
        Importer* importer = importers.ImporterForPath(epub);
        // A path no importer takes yields an empty book, which is reported as a failure below.
        book = importer == nullptr ? BookPtr() : importer->LoadBook();
    }
    // importing is set before the book is checked, so the caller receives it even on failure.
    importing = Seconds(start);
    ImportNotifier::SetCurrent(previous);
    if (!book) {
        return -1;
    }
    ExporterFactory exporters;
    Exporter* exporter = exporters.GetExporter(saved, book);
    if (exporter == nullptr || !exporter->ExportBook()) {
        return -1;
    }
    // Measured from the same start, so the result includes the import; Measure derives the export
    // time as the difference.
    return Seconds(start);
}

// Times command-line unzip and then zip of the same book as a plain baseline. Returns -1 when the
// command fails, for example when either tool is missing.
double UnzipZipSeconds(const wxString& epub, const wxString& scratch)
{
    const wxString folder = scratch + "/unzipped";
    const wxString output = scratch + "/rezipped.epub";
    EmptyFolder(folder);
    if (wxFileExists(output)) {
        wxRemoveFile(output);
    }
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    // Runs inside the unpacked folder so that zip stores paths relative to it; -X leaves out extra
    // file attributes.
    const wxString command = "cd " + ShellQuoted(folder) + " && unzip -q " + ShellQuoted(epub) + " && zip -qrX " +
        ShellQuoted(output) + " .";
    Clock::time_point start = Clock::now();
    // The time includes starting the shell.
    const int status = std::system(command.utf8_str());
    const double seconds = Seconds(start);
    EmptyFolder(folder);
    return status == 0 ? seconds : -1.0;
}

// Takes runs rounds of measures and prints medians. Returns false as soon as the editor fails in
// any round.
bool Measure(const wxString& epub, int runs)
{
    TempFolder scratch;
    std::printf("%s\n", epub.utf8_str().data());
    std::vector<LibraryFigures> library;
    std::vector<double> libraryTotals, wholes, imports, plains, ratios;
    // Each round runs the library calls first, then the editor, then the baseline.
    for (int run = 0; run < runs; ++run) {
        library.push_back(LibraryCalls(epub, scratch.GetPath()));
        libraryTotals.push_back(library.back().Total());
        double importing = 0;
        const double whole = OpenAndSave(epub, scratch.GetPath() + "/saved.epub", importing);
        if (whole < 0) {
            std::printf("  the editor could not open or save it\n");
            return false;
        }
        wholes.push_back(whole);
        // The machine's speed drifts between runs: the two measures of one
        // run, taken one after the other, are the fairest pair.
        ratios.push_back(whole / libraryTotals.back());
        imports.push_back(importing);
        plains.push_back(UnzipZipSeconds(epub, scratch.GetPath()));
    }
    // Takes the median of one stage over all runs, chosen by member pointer, as in
    // median(&LibraryFigures::tidy).
    const auto median = [&](double LibraryFigures::*field) {
        std::vector<double> values;
        for (const LibraryFigures& figures : library) {
            values.push_back(figures.*field);
        }
        return Median(values);
    };
    // The stage medians need not add up to this total, since each median may come from a different
    // run.
    const double calls = Median(libraryTotals);
    const double whole = Median(wholes);
    const double plain = Median(plains);
    std::printf("  library calls %.3f s: unpack %.3f, Tidy %.3f (%d runs), well-formed %.3f, parse %.3f, "
                "serialise %.3f, write and pack %.3f\n",
                calls, median(&LibraryFigures::unpack), median(&LibraryFigures::tidy), library.front().tidyRuns,
                median(&LibraryFigures::wellFormed), median(&LibraryFigures::parse),
                median(&LibraryFigures::serialise), median(&LibraryFigures::pack));
    // The export figure is the median whole time minus the median import time, not a median of its
    // own.
    std::printf("  open + save   %.3f s (import %.3f, export %.3f)%s\n", whole, Median(imports),
                whole - Median(imports), runs > 1 ? wxString::Format(", median of %d", runs).utf8_str().data() : "");
    // A ratio of medians; with several runs, the spread of the per-run ratios follows.
    std::printf("  open + save take %.2f times the library calls", whole / calls);
    // A failed baseline gives -1. When the median is not positive, the comparison is left out.
    if (plain > 0) {
        std::printf(", %.1f times unzip -q + zip -qrX (%.3f s)", whole / plain, plain);
    }
    if (runs > 1) {
        std::printf("\n  each run's own ratio: median %.2f, from %.2f to %.2f", Median(ratios),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    }
    std::printf("\n  peak memory %.0f MB\n", PeakMegabytes());
    return true;
}

} // namespace

// Reads the options, writes the two generated books when no book is named, and measures each book.
// The exit code is 1 if any book failed.
int main(int argc, char** argv)
{
    // Takes the locale from the environment.
    std::setlocale(LC_ALL, "");
    wxInitializer wx(argc, argv);
    // Keeps the Xerces platform set up for the whole program, so every parse happens within its
    // lifetime.
    XercesPlatformGuard xml;

    int runs = 1;
    wxString writeFolder;
    std::vector<wxString> books;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            // A count that is not a number, or is below 1, becomes 1.
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--write" && i + 1 < argc) {
            writeFolder = wxFileName(wxString::FromUTF8(argv[++i])).GetAbsolutePath();
        } else {
            // Any other argument is a book path, made absolute.
            books.push_back(wxFileName(wxString::FromUTF8(argv[i])).GetAbsolutePath());
        }
    }

    // When no --write folder is given, made holds a temporary folder for the generated books. It
    // lives until main returns, which is after every measure.
    std::unique_ptr<TempFolder> made;
    if (books.empty()) {
        if (writeFolder.empty()) {
            made = std::make_unique<TempFolder>();
        }
        // made is set exactly when writeFolder is empty, so it is never null here.
        const wxString folder = writeFolder.empty() ? made->GetPath() : writeFolder;
        wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
        const std::pair<const char*, BookFiles (*)()> makers[] = {{"wide", WideBook}, {"mathml", MathBook}};
        for (const auto& [name, maker] : makers) {
            // A separate temporary folder holds each book's loose files while WriteEpub packs
            // them.
            TempFolder files;
            const wxString epub = folder + "/" + name + ".epub";
            // maker() builds the whole book in memory before anything is written.
            if (!WriteEpub(files.GetPath(), epub, maker())) {
                std::printf("%s could not be written\n", epub.utf8_str().data());
                return 1;
            }
            EmptyFolder(files.GetPath());
            books.push_back(epub);
        }
        // With --write, the books are only written. When books are named, --write has no effect.
        if (!writeFolder.empty()) {
            return 0;
        }
    }
    // Each failed book counts once, and the other books are still measured.
    int failures = 0;
    for (const wxString& book : books) {
        failures += Measure(book, runs) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
