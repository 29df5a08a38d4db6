// Opens and saves an EPUB as the editor does and prints how long each step
// takes, next to the time of plain "unzip -q" and "zip -qr" of the same file.
// Without arguments the book is a synthetic one of 2,000 chapters that link
// to one another, 200 images and a style sheet; with arguments, each .epub
// given is measured instead. A figure to watch, not a test: nothing here
// fails on a slow machine.
//
//   epub_roundtrip_bench [--chapters N] [--images N] [--keep FOLDER] [book.epub ...]
//
// --keep copies each saved book into the folder, for a look or a validator.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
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

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

/// Prints the messages the importer would show in a message box.
class PrintingNotifier : public ImportNotifier
{
public:
    void ShowMessage(const wxString& text, const wxString&) override
    {
        std::printf("  message: %s\n", text.utf8_str().data());
    }
};

wxString ShellQuoted(const wxString& text)
{
    wxString quoted = text;
    quoted.Replace("'", "'\\''");
    return "'" + quoted + "'";
}

bool WriteBinary(const wxString& path, const std::string& bytes)
{
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0777, wxPATH_MKDIR_FULL);
    std::FILE* file = std::fopen(path.utf8_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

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
    const int targets[] = {(index + 1) % chapters, (index + 7) % chapters, (index * 13 + 5) % chapters};
    for (int paragraph = 0; paragraph < 8; ++paragraph) {
        text += "<p id=\"p" + std::to_string(paragraph) + "\">";
        for (int repeat = 0; repeat < 3; ++repeat) {
            text += sentence;
        }
        if (paragraph < 3) {
            text += "See <a href=\"" + ChapterName(targets[paragraph]) + "#p" + std::to_string(paragraph + 2) +
                "\">chapter " + std::to_string(targets[paragraph] + 1) + "</a>.";
        }
        text += "</p>\n";
    }
    if (images > 0) {
        text += "<p><img src=\"../Images/" + ImageName(index % images) + "\" alt=\"picture\"/></p>\n";
    }
    return text + "</body>\n</html>\n";
}

std::string Image(std::mt19937& random)
{
    // A PNG signature and random bytes: as incompressible as a real picture.
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 16 * 1024; ++i) {
        bytes += static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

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

/// Writes the synthetic book's files into the folder and zips them with the
/// program's own writer; false when a file could not be written or added.
bool MakeSyntheticEpub(const wxString& folder, const wxString& epubPath, int chapters, int images)
{
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("mimetype", "application/epub+zip");
    files.emplace_back("META-INF/container.xml",
                       "<?xml version=\"1.0\"?>\n"
                       "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                       "  <rootfiles>\n"
                       "    <rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
                       "  </rootfiles>\n"
                       "</container>\n");
    files.emplace_back("OEBPS/content.opf", Package(chapters, images));
    files.emplace_back("OEBPS/toc.ncx", Ncx(chapters));
    files.emplace_back("OEBPS/Styles/style.css",
                       "body { font-family: serif; margin: 1em; }\np { text-indent: 1.5em; }\n"
                       "h1 { background-image: url(../Images/" +
                           ImageName(0) + "); }\n");
    for (int i = 0; i < chapters; ++i) {
        files.emplace_back("OEBPS/Text/" + ChapterName(i), Chapter(i, chapters, images));
    }
    std::mt19937 random(12345);
    for (int i = 0; i < images; ++i) {
        files.emplace_back("OEBPS/Images/" + ImageName(i), Image(random));
    }

    ZipHandle* zip = ZipArchiveCreate(epubPath, nullptr);
    if (zip == nullptr) {
        return false;
    }
    bool good = true;
    for (const auto& [name, bytes] : files) {
        const wxString path = folder + "/" + wxString::FromUTF8(name.c_str());
        good = good && WriteBinary(path, bytes) &&
            ZipArchiveAddFile(zip, wxString::FromUTF8(name.c_str()), path, name == "mimetype") == ZipOk;
    }
    return ZipArchiveClose(zip) == ZipOk && good;
}

/// The time of "unzip -q" and "zip -qr" of the book in a fresh folder; negative when a tool failed.
double UnzipZipSeconds(const wxString& epubPath, const wxString& scratch)
{
    const wxString folder = scratch + "/unzipped";
    const wxString output = scratch + "/rezipped.epub";
    wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
    const wxString command = "cd " + ShellQuoted(folder) + " && unzip -q " + ShellQuoted(epubPath) +
        " && zip -qr " + ShellQuoted(output) + " .";
    Clock::time_point start = Clock::now();
    int status = std::system(command.utf8_str());
    double seconds = Seconds(start);
    return status == 0 ? seconds : -1.0;
}

/// Opens and saves the book, printing the figures; false when a step failed.
bool Measure(const wxString& epubPath, const wxString& scratch, const wxString& keepFolder)
{
    std::printf("%s\n", epubPath.utf8_str().data());
    PrintingNotifier notifier;
    ImportNotifier* previous = ImportNotifier::SetCurrent(&notifier);

    Clock::time_point start = Clock::now();
    BookPtr book;
    {
        ImporterFactory importers;
        Importer* importer = importers.ImporterForPath(epubPath);
        book = importer == nullptr ? BookPtr() : importer->LoadBook();
        if (importer != nullptr) {
            for (const wxString& warning : importer->Warnings()) {
                std::printf("  warning: %s\n", warning.utf8_str().data());
            }
        }
    }
    double importing = Seconds(start);
    ImportNotifier::SetCurrent(previous);
    if (!book) {
        std::printf("  the import was refused after %.3f s\n", importing);
        return false;
    }

    const wxString saved = scratch + "/saved.epub";
    start = Clock::now();
    ExporterFactory exporters;
    Exporter* exporter = exporters.GetExporter(saved, book);
    bool exported = exporter != nullptr && exporter->ExportBook();
    double exporting = Seconds(start);
    if (!exported) {
        std::printf("  the export failed after %.3f s\n", exporting);
        return false;
    }
    if (!keepFolder.empty()) {
        wxCopyFile(saved, keepFolder + "/" + wxFileName(epubPath).GetName() + "-saved.epub");
    }
    double plain = UnzipZipSeconds(epubPath, scratch);
    double total = importing + exporting;
    std::printf("  import %.3f s, export %.3f s, total %.3f s\n", importing, exporting, total);
    if (plain > 0) {
        std::printf("  unzip -q + zip -qr %.3f s; open + save take %.1f times as long\n", plain, total / plain);
    } else {
        std::printf("  unzip or zip failed; no comparison\n");
    }
    return true;
}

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
    std::setlocale(LC_ALL, "");
    wxInitializer wx(argc, argv);
    XercesPlatformGuard xml;

    int chapters = 2000;
    int images = 200;
    wxString keepFolder;
    std::vector<wxString> books;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--chapters" && i + 1 < argc) {
            chapters = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--images" && i + 1 < argc) {
            images = std::max(0, std::atoi(argv[++i]));
        } else if (argument == "--keep" && i + 1 < argc) {
            keepFolder = wxFileName(wxString::FromUTF8(argv[++i])).GetAbsolutePath();
        } else {
            books.push_back(wxFileName(wxString::FromUTF8(argv[i])).GetAbsolutePath());
        }
    }

    // Every book leaves scratch folders for the program's next start to
    // empty; the bench removes the ones it made itself.
    const std::set<wxString> before = ScratchFolders();
    int failures = 0;
    if (books.empty()) {
        TempFolder scratch;
        const wxString epub = scratch.GetPath() + "/synthetic.epub";
        Clock::time_point start = Clock::now();
        if (!MakeSyntheticEpub(scratch.GetPath() + "/book", epub, chapters, images)) {
            std::printf("the synthetic book could not be written\n");
            return 1;
        }
        std::printf("synthetic book of %d chapters and %d images written in %.3f s\n", chapters, images,
                    Seconds(start));
        failures += Measure(epub, scratch.GetPath(), keepFolder) ? 0 : 1;
    }
    for (const wxString& book : books) {
        TempFolder scratch;
        failures += Measure(book, scratch.GetPath(), keepFolder) ? 0 : 1;
    }
    for (const wxString& folder : ScratchFolders()) {
        if (before.count(folder) == 0) {
            Platform::RemoveFolderContents(folder, nullptr);
            wxRmdir(folder);
        }
    }
    return failures == 0 ? 0 : 1;
}
