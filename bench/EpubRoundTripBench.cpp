// Opens and saves an EPUB as the editor does and prints how long each step
// takes, next to the time of plain "unzip -q" and "zip -qrX" of the same file.
// Without arguments the book is a synthetic one of 2,000 chapters that link
// to one another, 200 images and a style sheet; with arguments, each .epub
// given is measured instead. A figure to watch, not a test: nothing here
// fails on a slow machine.
//
//   epub_roundtrip_bench [--chapters N] [--images N] [--runs N] [--keep FOLDER] [book.epub ...]
//   epub_roundtrip_bench --pandoc [--chapters N] [--runs N] [--keep FOLDER]
//   epub_roundtrip_bench --scale [--runs N]
//   epub_roundtrip_bench --large-chapter [--paragraphs N] [--runs N]
//   epub_roundtrip_bench --pandoc [--chapters N] --write book.epub
//
// --pandoc measures a book shaped as pandoc writes EPUB 2 (1,000 chapters
// unless --chapters says otherwise): a title page, chapters with a heading,
// eight paragraphs, a footnote with its back-link and a link to the next
// chapter, an image every 50 chapters, one style sheet. --scale measures that
// book at 300, 1,000 and 3,000 chapters and prints the time per chapter, which
// should stay flat; --large-chapter measures one chapter of 5,000, 10,000 and
// 20,000 paragraphs (an image every 100), or of N paragraphs, and prints the
// time per paragraph.
// --runs gives the median of that many opens and saves. --keep copies each
// saved book into the folder, for a look or a validator. --write only writes
// the pandoc-shaped book to the file (for window_open_bench).
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sys/resource.h>
#include <string>
#include <vector>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "BookModel/Book.h"
#include "BookModel/TempFolder.h"
#include "Exporters/ExporterFactory.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "Importers/ImportNotifier.h"
#include "Platform/FileSystem.h"
#include "Util/TextFiles.h"
#include "Xml/XercesPlatformGuard.h"
#include "Zip/ZipArchive.h"

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a run cannot distort the figure;
// the result is in seconds with a fraction.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

/// Prints the messages the importer would show in a message box.
class PrintingNotifier : public ImportNotifier
{
public:
    // The caption is ignored, and the text is printed as UTF-8 so that the bench needs no window
    // to show what the importer says.
    void ShowMessage(const wxString& text, const wxString&) override
    {
        std::printf("  message: %s\n", text.utf8_str().data());
    }
};

// Wraps the text in single quotes for the shell; each single quote inside becomes '\'' (close the
// quote, an escaped quote, reopen), so O'Neil becomes 'O'\''Neil'.
wxString ShellQuoted(const wxString& text)
{
    wxString quoted = text;
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

bool WriteBinary(const wxString& path, const std::string& bytes)
{
    // Creates every missing parent folder first, because generated names such as
    // OEBPS/Text/ch0001.xhtml have folders that do not exist yet.
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0777, wxPATH_MKDIR_FULL);
    std::FILE* file = std::fopen(path.utf8_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // The write result is taken before closing, so the file is closed even after a short write;
    // false when either the write or the close failed.
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Turns the zero-based index into a one-based name padded to four digits: index 0 gives
// ch0001.xhtml. Larger numbers only widen the name, and 32 bytes hold any int.
std::string ChapterName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "ch%04d.xhtml", index + 1);
    return name;
}

std::string ImageName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "img%03d.png", index + 1);
    return name;
}

// Builds one XHTML chapter: a heading, eight paragraphs with ids p0 to p7, links to other chapters
// in the first three paragraphs, and an image when there are any. chapters must be at least 1,
// because the targets are taken modulo it.
std::string Chapter(int index, int chapters, int images)
{
    const std::string sentence =
        "The quick brown fox jumps over the lazy dog while the river runs on past the mill and the town. ";
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                       "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
                       "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n<title>Chapter " +
        std::to_string(index + 1) +
        "</title>\n<link href=\"../Styles/style.css\" rel=\"stylesheet\" type=\"text/css\"/>\n</head>\n<body>\n"
        "<h1 id=\"top\">Chapter " +
        std::to_string(index + 1) + "</h1>\n";
    // Three link targets that wrap round the book: for index 9 of 2,000 chapters they are 10, 16
    // and 122, and for the last chapter the first target is chapter 0.
    const int targets[] = {(index + 1) % chapters, (index + 7) % chapters, (index * 13 + 5) % chapters};
    for (int paragraph = 0; paragraph < 8; ++paragraph) {
        text += "<p id=\"p" + std::to_string(paragraph) + "\">";
        for (int repeat = 0; repeat < 3; ++repeat) {
            text += sentence;
        }
        // Paragraph k (k from 0 to 2) links to the anchor p(k+2) of its target, so the anchors p2,
        // p3 and p4 must exist. The link text gives the one-based number.
        if (paragraph < 3) {
            text += "See <a href=\"" + ChapterName(targets[paragraph]) + "#p" + std::to_string(paragraph + 2) +
                "\">chapter " + std::to_string(targets[paragraph] + 1) + "</a>.";
        }
        text += "</p>\n";
    }
    // Chapters share the images in turn through index % images; the guard keeps a book with no
    // images from taking a modulo by zero.
    if (images > 0) {
        text += "<p><img src=\"../Images/" + ImageName(index % images) + "\" alt=\"picture\"/></p>\n";
    }
    return text + "</body>\n</html>\n";
}

// The generator is passed in and shared across calls, so every image gets different bytes, yet a
// fixed seed makes the same book each time. Each byte is the low eight bits of one draw.
std::string Image(std::mt19937& random, int size = 16 * 1024)
{
    // A PNG signature and random bytes: as incompressible as a real picture.
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < size; ++i) {
        bytes += static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Builds the OPF package. Manifest and spine are filled in the same loop, so the chapter ids c1 to
// cN appear in reading order; images go only into the manifest.
std::string Package(int chapters, int images)
{
    std::string manifest;
    std::string spine;
    for (int i = 0; i < chapters; ++i) {
        manifest += "    <item id=\"c" + std::to_string(i + 1) + "\" href=\"Text/" + ChapterName(i) +
            "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "    <itemref idref=\"c" + std::to_string(i + 1) + "\"/>\n";
    }
    for (int i = 0; i < images; ++i) {
        manifest += "    <item id=\"i" + std::to_string(i + 1) + "\" href=\"Images/" + ImageName(i) +
            "\" media-type=\"image/png\"/>\n";
    }
    // The ncx and css items come ahead of the generated ones, and the spine's toc attribute names
    // the ncx item by its id.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" unique-identifier=\"BookId\">\n"
           "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
           "    <dc:identifier id=\"BookId\" opf:scheme=\"UUID\">urn:uuid:0b7e6c52-3f0a-4a3c-9d1e-5a2b8c7d6e4f"
           "</dc:identifier>\n"
           "    <dc:title>A Large Book</dc:title>\n"
           "    <dc:language>en</dc:language>\n"
           "    <dc:creator opf:role=\"aut\">Bench Author</dc:creator>\n"
           "  </metadata>\n"
           "  <manifest>\n"
           "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
           "    <item id=\"css\" href=\"Styles/style.css\" media-type=\"text/css\"/>\n" +
        manifest + "  </manifest>\n  <spine toc=\"ncx\">\n" + spine + "  </spine>\n</package>\n";
}

// One navPoint per chapter. Its id, playOrder and label use the same one-based number, and it
// points to the chapter file under Text/.
std::string Ncx(int chapters)
{
    std::string points;
    for (int i = 0; i < chapters; ++i) {
        const std::string number = std::to_string(i + 1);
        points += "    <navPoint id=\"n" + number + "\" playOrder=\"" + number + "\"><navLabel><text>Chapter " +
            number + "</text></navLabel><content src=\"Text/" + ChapterName(i) + "\"/></navPoint>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE ncx PUBLIC \"-//NISO//DTD ncx 2005-1//EN\" \"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd\">\n"
           "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
           "  <head>\n"
           "    <meta name=\"dtb:uid\" content=\"urn:uuid:0b7e6c52-3f0a-4a3c-9d1e-5a2b8c7d6e4f\"/>\n"
           "    <meta name=\"dtb:depth\" content=\"1\"/>\n"
           "    <meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
           "    <meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n"
           "  </head>\n"
           "  <docTitle><text>A Large Book</text></docTitle>\n"
           "  <navMap>\n" +
        points + "  </navMap>\n</ncx>\n";
}

using BookFiles = std::vector<std::pair<std::string, std::string>>;

/// The mimetype and a container naming the package document at the path.
BookFiles ContainerFiles(const std::string& packagePath)
{
    // The mimetype goes first in the list. WriteEpub adds the files in list order, so it becomes
    // the first entry in the archive, as EPUB requires.
    BookFiles files;
    files.emplace_back("mimetype", "application/epub+zip");
    files.emplace_back("META-INF/container.xml",
                       "<?xml version=\"1.0\"?>\n"
                       "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                       "  <rootfiles>\n"
                       "    <rootfile full-path=\"" +
                           packagePath +
                           "\" media-type=\"application/oebps-package+xml\"/>\n"
                           "  </rootfiles>\n"
                           "</container>\n");
    return files;
}

/// Writes the files into the folder and zips them with the program's own
/// writer; false when a file could not be written or added.
bool WriteEpub(const wxString& folder, const wxString& epubPath, const BookFiles& files)
{
    // Every file is written to disk under the folder and then added from that copy, so the folder
    // must be one the caller can fill.
    ZipHandle* zip = ZipArchiveCreate(epubPath, nullptr);
    if (zip == nullptr) {
        return false;
    }
    bool good = true;
    // Once one file fails, the short-circuit skips writing and adding all later ones, but the loop
    // still runs to the end.
    for (const auto& [name, bytes] : files) {
        const wxString path = folder + "/" + wxString::FromUTF8(name.c_str());
        // The last argument is true only for the mimetype entry.
        good = good && WriteBinary(path, bytes) &&
            ZipArchiveAddFile(zip, wxString::FromUTF8(name.c_str()), path, name == "mimetype") == ZipOk;
    }
    // The archive is closed even when a file failed, which releases the handle; the result is true
    // only when the close and every add succeeded.
    return ZipArchiveClose(zip) == ZipOk && good;
}

/// The synthetic book's files.
BookFiles SyntheticFiles(int chapters, int images)
{
    // Lays the book out under OEBPS. The style sheet refers to the first image through url(), so
    // image references are also found outside the chapters.
    BookFiles files = ContainerFiles("OEBPS/content.opf");
    files.emplace_back("OEBPS/content.opf", Package(chapters, images));
    files.emplace_back("OEBPS/toc.ncx", Ncx(chapters));
    files.emplace_back("OEBPS/Styles/style.css",
                       "body { font-family: serif; margin: 1em; }\np { text-indent: 1.5em; }\n"
                       "h1 { background-image: url(../Images/" +
                           ImageName(0) + "); }\n");
    for (int i = 0; i < chapters; ++i) {
        files.emplace_back("OEBPS/Text/" + ChapterName(i), Chapter(i, chapters, images));
    }
    // Uses a fixed seed, so every run makes the same image bytes and zips to the same size.
    std::mt19937 random(12345);
    for (int i = 0; i < images; ++i) {
        files.emplace_back("OEBPS/Images/" + ImageName(i), Image(random));
    }
    return files;
}

// --- A book as pandoc writes it -------------------------------------------

// Pictures the size of a photograph in a book: a 1,000-chapter book with
// its 20 images then zips to about 6 MB.
const int PandocImageBytes = 200 * 1024;
// The many pictures of one long chapter are small ones.
const int ChapterImageBytes = 16 * 1024;

// An inline style element that PandocPage puts into the head of every page, ahead of the link to
// the shared style sheet.
const char* const PandocStyleElement = "  <style type=\"text/css\">\n"
                                       "    code{white-space: pre-wrap;}\n"
                                       "    span.smallcaps{font-variant: small-caps;}\n"
                                       "    span.underline{text-decoration: underline;}\n"
                                       "    div.column{display: inline-block; vertical-align: top; width: 50%;}\n"
                                       "  </style>\n";

// Three-digit padding gives ch001.xhtml; the 1,000th chapter widens to ch1000.xhtml.
std::string PandocChapterName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "ch%03d.xhtml", index + 1);
    return name;
}

// The image number stays zero-based: index 0 gives file0.png.
std::string PandocImageName(int index)
{
    return "file" + std::to_string(index) + ".png";
}

// Puts title and body into a full XHTML 1.1 page without escaping them, so callers must pass text
// that is already valid markup.
std::string PandocPage(const std::string& title, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\">\n<head>\n"
           "  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
           "  <meta http-equiv=\"Content-Style-Type\" content=\"text/css\" />\n"
           "  <meta name=\"generator\" content=\"pandoc\" />\n"
           "  <title>" +
        title + "</title>\n" + PandocStyleElement +
        "  <link rel=\"stylesheet\" type=\"text/css\" href=\"../styles/stylesheet1.css\" />\n</head>\n<body>\n" + body +
        "</body>\n</html>\n";
}

// One paragraph with inline em and strong elements, so the importer has nested inline markup to
// parse.
std::string PandocParagraph(int number)
{
    return "<p>Paragraph " + std::to_string(number) +
        " has <em>emphasis</em>, <strong>strong words</strong> and plain ones: the quick brown fox jumps over "
        "the lazy dog while the river runs on past the mill, the bridge and the sleeping town.</p>\n";
}

// The image number is zero-based in the file name and one-based in the caption: image 0 is
// file0.png, captioned Figure 1.
std::string PandocFigure(int image)
{
    return "<div class=\"figure\">\n<img src=\"../media/" + PandocImageName(image) +
        "\" alt=\"\" />\n<p class=\"caption\">Figure " + std::to_string(image + 1) + "</p>\n</div>\n";
}

/// One chapter: a section with a heading, paragraphs with the figures of
/// the images from firstImage on spread among them, a link to the next
/// chapter with a footnote, and the footnote with its back-link.
std::string PandocChapter(int index, int chapters, int paragraphs, int firstImage, int figures)
{
    // The section id chapter-N is the anchor that the previous chapter's link, the ncx and the nav
    // page all point to.
    const std::string number = std::to_string(index + 1);
    std::string body = "<div id=\"chapter-" + number + "\" class=\"section level1\">\n<h1>Chapter " + number +
        "</h1>\n";
    // The number of paragraphs per figure, at least 1. With no figures it is 0, and the placed <
    // figures test then fails before paragraph % spacing can divide by zero.
    const int spacing = figures > 0 ? std::max(1, paragraphs / figures) : 0;
    int placed = 0;
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph) {
        body += PandocParagraph(paragraph + 1);
        // Puts a figure after the middle paragraph of each group. With 8 paragraphs and 1 figure,
        // spacing is 8 and the figure follows the fifth paragraph (index 4). With 5,000 paragraphs
        // and 50 figures, spacing is 100 and the figures follow indexes 50, 150 and so on.
        if (placed < figures && paragraph % spacing == spacing / 2) {
            body += PandocFigure(firstImage + placed++);
        }
    }
    // The last chapter links back to the first; a one-chapter book links to itself.
    const int next = (index + 1) % chapters;
    // The footnote ids fn1 and fnref1 repeat in every chapter, which works because each chapter is
    // a page of its own.
    body += "<p>Go on with <a href=\"" + PandocChapterName(next) + "#chapter-" + std::to_string(next + 1) +
        "\">chapter " + std::to_string(next + 1) +
        "</a>.<a href=\"#fn1\" class=\"footnote-ref\" id=\"fnref1\"><sup>1</sup></a></p>\n</div>\n"
        "<div class=\"footnotes footnotes-end-of-document\">\n<hr />\n<ol>\n"
        "<li id=\"fn1\"><p>A footnote of chapter " +
        number + " &amp; its text.<a href=\"#fnref1\" class=\"footnote-back\">\u21a9\ufe0e</a></p></li>\n</ol>\n</div>\n";
    // The page title is built from the unpadded number (ch1.xhtml), unlike the padded file name.
    return PandocPage("ch" + number + ".xhtml", body);
}

/// A pandoc-shaped EPUB 2 of the chapters: per chapter the given paragraphs
/// and, every imageChapters chapters, a figure (or, when imageParagraphs is
/// not 0, a figure every imageParagraphs paragraphs of every chapter).
BookFiles PandocFiles(int chapters, int paragraphs, int imageChapters, int imageParagraphs)
{
    // Lays the book out under EPUB/, with text, media and styles folders, a nav page, an ncx and
    // an extra display-options file in META-INF.
    BookFiles files = ContainerFiles("EPUB/content.opf");
    files.emplace_back("META-INF/com.apple.ibooks.display-options.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<display_options>\n  <platform name=\"*\">\n"
                       "    <option name=\"specified-fonts\">false</option>\n  </platform>\n</display_options>\n");
    // Fixed items first; image and chapter items are appended in the loop, each image ahead of the
    // chapter that shows it.
    std::string manifest = "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\" />\n"
                           "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" />\n"
                           "    <item id=\"stylesheet1\" href=\"styles/stylesheet1.css\" media-type=\"text/css\" />\n"
                           "    <item id=\"title_page_xhtml\" href=\"text/title_page.xhtml\" "
                           "media-type=\"application/xhtml+xml\" />\n";
    // The spine opens with the title page; the nav page is in the manifest but never in the spine.
    std::string spine = "    <itemref idref=\"title_page_xhtml\" linear=\"yes\" />\n";
    std::string navPoints = "    <navPoint id=\"navPoint-0\">\n      <navLabel>\n        <text>A Pandoc Book</text>\n"
                            "      </navLabel>\n      <content src=\"text/title_page.xhtml\" />\n    </navPoint>\n";
    std::string navList;
    // A fixed seed, so the same arguments always give the same book.
    std::mt19937 random(4242);
    int images = 0;
    for (int i = 0; i < chapters; ++i) {
        const std::string name = PandocChapterName(i);
        // The manifest id is the name up to its first dot plus _xhtml: ch001.xhtml gives
        // ch001_xhtml.
        const std::string id = name.substr(0, name.find('.')) + "_xhtml";
        const std::string number = std::to_string(i + 1);
        // Sets the figures in this chapter. Per-paragraph mode gives paragraphs / imageParagraphs
        // (10,000 / 100 = 100). Per-chapter mode gives 1 on chapters 0, 50, 100 and so on, which
        // makes 20 images in 1,000 chapters; otherwise 0.
        const int used = imageParagraphs > 0 ? paragraphs / imageParagraphs
            : imageChapters > 0 && i % imageChapters == 0 ? 1
                                                           : 0;
        // The chapter is built with the current image count as its first index, before the images
        // are added, so its figure numbers match the files created next.
        const std::string text = PandocChapter(i, chapters, paragraphs, images, used);
        for (int image = images; image < images + used; ++image) {
            // Per-paragraph books use the small image size and per-chapter books the photograph
            // size.
            files.emplace_back("EPUB/media/" + PandocImageName(image), Image(random, imageParagraphs > 0 ? ChapterImageBytes : PandocImageBytes));
            manifest += "    <item id=\"file" + std::to_string(image) + "_png\" href=\"media/" +
                PandocImageName(image) + "\" media-type=\"image/png\" />\n";
        }
        images += used;
        files.emplace_back("EPUB/text/" + name, text);
        manifest += "    <item id=\"" + id + "\" href=\"text/" + name + "\" media-type=\"application/xhtml+xml\" />\n";
        spine += "    <itemref idref=\"" + id + "\" />\n";
        navPoints += "    <navPoint id=\"navPoint-" + number + "\">\n      <navLabel>\n        <text>Chapter " + number +
            "</text>\n      </navLabel>\n      <content src=\"text/" + name + "#chapter-" + number +
            "\" />\n    </navPoint>\n";
        // The same entries as the navPoints, as list items for the nav page.
        navList += "<li><a href=\"text/" + name + "#chapter-" + number + "\">Chapter " + number + "</a></li>\n";
    }
    // The package is written after the loop because it needs the complete manifest and spine.
    files.emplace_back("EPUB/content.opf",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<package version=\"2.0\" xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"epub-id-1\">\n"
                       "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
                       "    <dc:identifier id=\"epub-id-1\">urn:uuid:5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e2f</dc:identifier>\n"
                       "    <dc:title id=\"epub-title-1\">A Pandoc Book</dc:title>\n"
                       "    <dc:date id=\"epub-date-1\">2021-03-04</dc:date>\n"
                       "    <dc:language>en</dc:language>\n"
                       "    <dc:creator id=\"epub-creator-1\" opf:role=\"aut\">Bench Author</dc:creator>\n"
                       "  </metadata>\n  <manifest>\n" +
                           manifest + "  </manifest>\n  <spine toc=\"ncx\">\n" + spine +
                           "  </spine>\n  <guide>\n"
                           "    <reference type=\"toc\" title=\"A Pandoc Book\" href=\"nav.xhtml\" />\n"
                           "  </guide>\n</package>\n");
    files.emplace_back("EPUB/toc.ncx",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<ncx version=\"2005-1\" xmlns=\"http://www.daisy.org/z3986/2005/ncx/\">\n  <head>\n"
                       "    <meta name=\"dtb:uid\" content=\"urn:uuid:5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e2f\" />\n"
                       "    <meta name=\"dtb:depth\" content=\"1\" />\n"
                       "    <meta name=\"dtb:totalPageCount\" content=\"0\" />\n"
                       "    <meta name=\"dtb:maxPageNumber\" content=\"0\" />\n  </head>\n"
                       "  <docTitle>\n    <text>A Pandoc Book</text>\n  </docTitle>\n  <navMap>\n" +
                           navPoints + "  </navMap>\n</ncx>\n");
    files.emplace_back("EPUB/nav.xhtml",
                       PandocPage("A Pandoc Book", "<div id=\"toc\">\n<h1 id=\"toc-title\">A Pandoc Book</h1>\n<ul>\n" +
                                                       navList + "</ul>\n</div>\n"));
    files.emplace_back("EPUB/text/title_page.xhtml",
                       PandocPage("A Pandoc Book", "<h1 class=\"title\">A Pandoc Book</h1>\n"
                                                   "<p class=\"author\">Bench Author</p>\n"
                                                   "<p class=\"date\">2021-03-04</p>\n"));
    files.emplace_back("EPUB/styles/stylesheet1.css",
                       "body { margin: 5%; text-align: justify; font-size: medium; }\n"
                       "h1 { text-align: left; }\n"
                       "div.figure { text-align: center; }\n"
                       "a.footnote-ref { vertical-align: super; }\n");
    return files;
}

/// The time of "unzip -q" and "zip -qrX" of the book in a fresh folder; negative when a tool failed.
double UnzipZipSeconds(const wxString& epubPath, const wxString& scratch)
{
    // Clears what an earlier run left behind, so unzip fills an empty folder and zip writes a new
    // archive instead of updating an old one.
    const wxString folder = scratch + "/unzipped";
    const wxString output = scratch + "/rezipped.epub";
    if (wxDirExists(folder)) {
        Platform::RemoveFolderContents(folder, [](Platform::RemoveFailure, const wxString&) {});
    }
    if (wxFileExists(output)) {
        wxRemoveFile(output);
    }
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    // Changes into the folder first, so the archive paths stay relative; the time includes
    // starting the shell. The -X option leaves out extra file attributes.
    const wxString command = "cd " + ShellQuoted(folder) + " && unzip -q " + ShellQuoted(epubPath) +
        " && zip -qrX " + ShellQuoted(output) + " .";
    Clock::time_point start = Clock::now();
    int status = std::system(command.utf8_str());
    double seconds = Seconds(start);
    // Any non-zero status from the shell, unzip or zip gives -1, which the callers read as no
    // comparison.
    return status == 0 ? seconds : -1.0;
}

/// The process's peak resident size so far, in MB.
double PeakMegabytes()
{
    // The division assumes ru_maxrss in kilobytes, as Linux reports it. The peak never falls, so
    // later readings include all earlier books.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Takes its argument by value, so sorting leaves the caller's vector alone. With an even count it
// picks the upper middle value: {1, 2, 3, 4} gives 3. Empty input gives 0.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Times in seconds for one open and save; plain stays -1 when the unzip-and-zip comparison is
// missing.
struct Figures
{
    double importing = 0;
    double exporting = 0;
    double plain = -1;

    double Total() const { return importing + exporting; }
};

/// Opens and saves the book once; false when a step failed.
bool OpenAndSave(const wxString& epubPath, const wxString& saved, bool printWarnings, Figures& figures)
{
    // The printing notifier is installed only for the import, and the previous one is restored
    // before either way out.
    PrintingNotifier notifier;
    ImportNotifier* previous = ImportNotifier::SetCurrent(&notifier);

    Clock::time_point start = Clock::now();
    BookPtr book;
    {
        ImporterFactory importers;
        Importer* importer = importers.ImporterForPath(epubPath);
        // A path no importer accepts gives an empty book, which is reported below as a refused
        // import.
        book = importer == nullptr ? BookPtr() : importer->LoadBook();
        if (importer != nullptr && printWarnings) {
            for (const wxString& warning : importer->Warnings()) {
                std::printf("  warning: %s\n", warning.utf8_str().data());
            }
        }
    }
    figures.importing = Seconds(start);
    ImportNotifier::SetCurrent(previous);
    if (!book) {
        std::printf("  the import was refused after %.3f s\n", figures.importing);
        return false;
    }

    start = Clock::now();
    ExporterFactory exporters;
    // The exporter is chosen from the target path, so the saved name must end in .epub.
    Exporter* exporter = exporters.GetExporter(saved, book);
    bool exported = exporter != nullptr && exporter->ExportBook();
    figures.exporting = Seconds(start);
    if (!exported) {
        std::printf("  the export failed after %.3f s\n", figures.exporting);
        return false;
    }
    return true;
}

/// Opens and saves the book the given number of times, printing the median
/// figures; false when a step failed.
bool Measure(const wxString& epubPath, const wxString& scratch, const wxString& keepFolder, int runs,
             Figures& median)
{
    std::printf("%s\n", epubPath.utf8_str().data());
    // Taken before the runs, so the printout can tell this book's growth from the peak that
    // earlier books left.
    const double startPeak = PeakMegabytes();
    const wxString saved = scratch + "/saved.epub";
    std::vector<double> importing;
    std::vector<double> exporting;
    std::vector<double> totals;
    std::vector<double> plain;
    for (int run = 0; run < runs; ++run) {
        Figures figures;
        // Warnings are printed only on the first run; later runs would repeat them.
        if (!OpenAndSave(epubPath, saved, run == 0, figures)) {
            return false;
        }
        importing.push_back(figures.importing);
        exporting.push_back(figures.exporting);
        totals.push_back(figures.Total());
        plain.push_back(UnzipZipSeconds(epubPath, scratch));
        // A failed tool drops every comparison time and also stops the remaining open-and-save
        // runs.
        if (plain.back() < 0) {
            plain.clear();
            break;
        }
    }
    if (!keepFolder.empty()) {
        // Copies the saved book of the last run, named after the input file with -saved added.
        wxCopyFile(saved, keepFolder + "/" + wxFileName(epubPath).GetName() + "-saved.epub");
    }
    median.importing = Median(importing);
    median.exporting = Median(exporting);
    median.plain = plain.empty() ? -1.0 : Median(plain);
    // The median of the per-run totals, not the sum of the two medians, so it can differ from
    // import plus export.
    const double total = Median(totals);
    std::printf("  import %.3f s, export %.3f s, total %.3f s%s\n", median.importing, median.exporting, total,
                runs > 1 ? wxString::Format(" (median of %d)", runs).utf8_str().data() : "");
    if (median.plain > 0) {
        std::printf("  unzip -q + zip -qrX %.3f s; open + save take %.1f times as long\n", median.plain,
                    total / median.plain);
    } else {
        std::printf("  unzip or zip failed; no comparison\n");
    }
    std::printf("  peak memory %.0f MB (%.0f MB before this book)\n", PeakMegabytes(), startPeak);
    return true;
}

// Adds up the raw content bytes, with no zip headers and no compression.
double UnpackedMegabytes(const BookFiles& files)
{
    size_t bytes = 0;
    for (const auto& file : files) {
        bytes += file.second.size();
    }
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

/// Writes the files as an .epub of the name in a new scratch folder and measures it.
bool MeasureGenerated(const BookFiles& files, const std::string& name, const wxString& keepFolder, int runs,
                      Figures& median)
{
    // Each book gets its own scratch folder: the unpacked files go under book/, and the .epub, the
    // saved copy and the unzip outputs sit beside it.
    TempFolder scratch;
    const wxString epub = scratch.GetPath() + "/" + wxString::FromUTF8(name.c_str()) + ".epub";
    if (!WriteEpub(scratch.GetPath() + "/book", epub, files)) {
        std::printf("the book %s could not be written\n", name.c_str());
        return false;
    }
    std::printf("%s: %zu files, %.1f MB unpacked, %.1f MB zipped\n", name.c_str(), files.size(),
                UnpackedMegabytes(files), static_cast<double>(wxFileName::GetSize(epub).ToDouble()) / (1024.0 * 1024.0));
    return Measure(epub, scratch.GetPath(), keepFolder, runs, median);
}

// Lists every subfolder of the scratchpad, hidden ones included, as full paths; the set is empty
// when the scratchpad cannot be opened.
std::set<wxString> ScratchFolders()
{
    std::set<wxString> folders;
    wxDir scratchpad(TempFolder::GetScratchpadPath());
    wxString name;
    for (bool found = scratchpad.IsOpened() && scratchpad.GetFirst(&name, wxEmptyString, wxDIR_DIRS | wxDIR_HIDDEN);
         found; found = scratchpad.GetNext(&name)) {
        folders.insert(TempFolder::GetScratchpadPath() + "/" + name);
    }
    return folders;
}

} // namespace

int main(int argc, char** argv)
{
    // Uses the locale from the environment.
    std::setlocale(LC_ALL, "");
    // wxWidgets is initialised, and the XML platform guard is held, for the whole of main.
    wxInitializer wx(argc, argv);
    XercesPlatformGuard xml;

    // 0 means the default of each mode: 1,000 chapters for the pandoc-shaped book and for --write,
    // 2,000 for the synthetic one.
    int chapters = 0;
    int images = 200;
    int runs = 1;
    bool pandoc = false;
    bool scale = false;
    bool largeChapter = false;
    wxString keepFolder;
    wxString writePath;
    std::vector<int> paragraphCounts = {5000, 10000, 20000};
    std::vector<wxString> books;
    // An option takes a value only when one follows. A trailing --runs falls through to the last
    // branch and is treated as a book path. Values that atoi cannot read become 0, which is then
    // clamped to 1 (or to 0 for --images).
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--chapters" && i + 1 < argc) {
            chapters = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--images" && i + 1 < argc) {
            images = std::max(0, std::atoi(argv[++i]));
        } else if (argument == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--keep" && i + 1 < argc) {
            keepFolder = wxFileName(wxString::FromUTF8(argv[++i])).GetAbsolutePath();
        } else if (argument == "--write" && i + 1 < argc) {
            writePath = wxFileName(wxString::FromUTF8(argv[++i])).GetAbsolutePath();
        } else if (argument == "--pandoc") {
            pandoc = true;
        } else if (argument == "--scale") {
            scale = true;
        } else if (argument == "--large-chapter") {
            largeChapter = true;
        } else if (argument == "--paragraphs" && i + 1 < argc) {
            // Replaces the three default paragraph counts with the one given.
            paragraphCounts = {std::max(1, std::atoi(argv[++i]))};
        } else {
            // Any other argument is taken as a book to measure and made absolute.
            books.push_back(wxFileName(wxString::FromUTF8(argv[i])).GetAbsolutePath());
        }
    }

    // Every book leaves scratch folders for the program's next start to
    // empty; the bench removes the ones it made itself.
    const std::set<wxString> before = ScratchFolders();
    // Counts the books that failed; any failure makes the exit status 1.
    int failures = 0;
    Figures figures;
    if (!writePath.empty()) {
        TempFolder scratch;
        const int count = chapters > 0 ? chapters : 1000;
        failures += WriteEpub(scratch.GetPath() + "/book", writePath, PandocFiles(count, 8, 50, 0)) ? 0 : 1;
        // Clearing pandoc keeps --write from also measuring the book it wrote.
        pandoc = false;
    }
    if (pandoc) {
        const int count = chapters > 0 ? chapters : 1000;
        failures += MeasureGenerated(PandocFiles(count, 8, 50, 0), "pandoc-" + std::to_string(count), keepFolder,
                                     runs, figures)
            ? 0
            : 1;
    }
    if (scale) {
        std::vector<std::string> lines;
        // Each measurement overwrites figures, so the line is built at once. A failed size is
        // counted and skipped, and the lines are printed after all sizes, so the table is not
        // mixed with the output of each book.
        for (int count : {300, 1000, 3000}) {
            if (!MeasureGenerated(PandocFiles(count, 8, 50, 0), "pandoc-" + std::to_string(count), keepFolder, runs,
                                  figures)) {
                ++failures;
                continue;
            }
            // For example, 1,000 chapters with a 2.5 s total give 2.50 ms a chapter; without a
            // comparison time the ratio shows 0.
            lines.push_back(wxString::Format("  %5d chapters: %.2f ms a chapter (import %.2f, export %.2f); "
                                             "%.1f times unzip + zip",
                                             count, 1000.0 * figures.Total() / count,
                                             1000.0 * figures.importing / count, 1000.0 * figures.exporting / count,
                                             figures.plain > 0 ? figures.Total() / figures.plain : 0.0)
                                .ToStdString());
        }
        std::printf("time per chapter of the pandoc-shaped book:\n");
        for (const std::string& line : lines) {
            std::printf("%s\n", line.c_str());
        }
    }
    if (largeChapter) {
        std::vector<std::string> lines;
        for (int paragraphs : paragraphCounts) {
            // One chapter with no per-chapter images and a figure every 100 paragraphs: 5,000
            // paragraphs give 50 figures of ChapterImageBytes each.
            if (!MeasureGenerated(PandocFiles(1, paragraphs, 0, 100), "chapter-" + std::to_string(paragraphs),
                                  keepFolder, runs, figures)) {
                ++failures;
                continue;
            }
            // For example, an import of 0.5 s over 10,000 paragraphs gives 50.0 us a paragraph.
            lines.push_back(wxString::Format("  %6d paragraphs: import %.3f s, %.1f us a paragraph; export %.3f s",
                                             paragraphs, figures.importing, 1e6 * figures.importing / paragraphs,
                                             figures.exporting)
                                .ToStdString());
        }
        std::printf("one large chapter:\n");
        for (const std::string& line : lines) {
            std::printf("%s\n", line.c_str());
        }
    }
    // The synthetic book is measured only when no other mode and no book was asked for. Its making
    // is timed apart from the open and save.
    if (books.empty() && !pandoc && !scale && !largeChapter && writePath.empty()) {
        const int count = chapters > 0 ? chapters : 2000;
        Clock::time_point start = Clock::now();
        BookFiles files = SyntheticFiles(count, images);
        std::printf("synthetic book of %d chapters and %d images made in %.3f s\n", count, images, Seconds(start));
        failures += MeasureGenerated(files, "synthetic", keepFolder, runs, figures) ? 0 : 1;
    }
    // Each given book gets its own scratch folder for the saved copy and the unzip outputs.
    for (const wxString& book : books) {
        TempFolder scratch;
        failures += Measure(book, scratch.GetPath(), keepFolder, runs, figures) ? 0 : 1;
    }
    // Removes only the scratch folders that appeared during this run; the folders the editor had
    // before are left alone.
    for (const wxString& folder : ScratchFolders()) {
        if (before.count(folder) == 0) {
            // What cannot be removed is left for the next start of the editor.
            Platform::RemoveFolderContents(folder, [](Platform::RemoveFailure, const wxString&) {});
            wxRmdir(folder);
        }
    }
    // 0 only when every book was written, opened and saved.
    return failures == 0 ? 0 : 1;
}
