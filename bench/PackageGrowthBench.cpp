// Prints how the time of reading and repairing a package document grows
// with its size: each case is measured at two sizes, and the ratio of the
// two times is printed beside the ratio of the sizes (2), so that linear
// growth shows as a ratio near 2 and quadratic growth as one near 4.
// A figure to watch, not a test: nothing here fails on a slow machine.
//
//   package_growth_bench [--size N] [--runs N]
//
// The cases, each at N and 2N (N is 10,000 unless --size says otherwise):
//   repair   the shape repair of a package of N chapter items and N itemrefs,
//            written in no namespace (so every element is renamed), parsed once;
//   open     the open and save of a book whose package lists N/5 tiny chapters
//            (the chapters are the book's, so most of the time is theirs).
// --runs gives the median of that many runs of each. On a busy machine the
// processor time's ratio is the figure to read.
#include <clocale>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>

#include "BenchTiming.h"
#include "BookModel/Book.h"
#include "BookModel/TempFolder.h"
#include "Exporters/ExporterFactory.h"
#include "Importers/ImportNotifier.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "Importers/PackageShapeRepair.h"
#include "Platform/FileSystem.h"
#include "Xml/DomUtil.h"
#include "Xml/XercesPlatformGuard.h"
#include "Zip/ZipArchive.h"

using BenchTiming::Clock;
using BenchTiming::Seconds;

namespace {

/// The messages an open would show, swallowed: a bench prints figures only.
class QuietNotifier : public ImportNotifier
{
public:
    void ShowMessage(const wxString&, const wxString&) override {}
};

std::string ChapterName(int index)
{
    return "c" + std::to_string(index + 1) + ".xhtml";
}

/// A package of the chapters; `xmlns` is the declaration its root carries.
std::string PackageText(int chapters, const std::string& xmlns)
{
    std::string manifest;
    std::string spine;
    for (int i = 0; i < chapters; ++i) {
        const std::string id = "c" + std::to_string(i + 1);
        manifest += "<item id=\"" + id + "\" href=\"Text/" + ChapterName(i) + "\" media-type=\"application/xhtml+xml\"/>\n";
        spine += "<itemref idref=\"" + id + "\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package " + xmlns +
        " version=\"2.0\" unique-identifier=\"BookId\">\n"
        "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
        "<dc:identifier id=\"BookId\">urn:uuid:6a1d7c0e-2b3f-4c4d-9e5f-0a1b2c3d4e5f</dc:identifier>\n"
        "<dc:title>Growth</dc:title>\n<dc:language>en</dc:language>\n</metadata>\n"
        "<manifest>\n<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n" +
        manifest + "</manifest>\n<spine toc=\"ncx\">\n" + spine + "</spine>\n</package>\n";
}

std::string Chapter(int index)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
           "<head><title>Chapter " +
        std::to_string(index + 1) + "</title></head>\n<body><p>Chapter " + std::to_string(index + 1) +
        ".</p></body>\n</html>\n";
}

std::string Ncx(int chapters)
{
    std::string points;
    for (int i = 0; i < chapters; ++i) {
        const std::string number = std::to_string(i + 1);
        points += "<navPoint id=\"n" + number + "\" playOrder=\"" + number + "\"><navLabel><text>Chapter " + number +
            "</text></navLabel><content src=\"Text/" + ChapterName(i) + "\"/></navPoint>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
           "version=\"2005-1\">\n<head><meta name=\"dtb:uid\" content=\"urn:uuid:6a1d7c0e-2b3f-4c4d-9e5f-"
           "0a1b2c3d4e5f\"/></head>\n<docTitle><text>Growth</text></docTitle>\n<navMap>\n" +
        points + "</navMap>\n</ncx>\n";
}

bool WriteFile(const wxString& path, const std::string& bytes)
{
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0777, wxPATH_MKDIR_FULL);
    std::FILE* file = std::fopen(path.utf8_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

/// Writes the book of the chapters as an .epub; false when it could not be.
bool WriteBook(const wxString& folder, const wxString& epubPath, int chapters)
{
    std::vector<std::pair<std::string, std::string>> files = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml",
         "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile "
         "full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>\n"},
        {"OEBPS/content.opf", PackageText(chapters, "xmlns=\"http://www.idpf.org/2007/opf\"")},
        {"OEBPS/toc.ncx", Ncx(chapters)},
    };
    for (int i = 0; i < chapters; ++i) {
        files.emplace_back("OEBPS/Text/" + ChapterName(i), Chapter(i));
    }
    ZipHandle* zip = ZipArchiveCreate(epubPath, nullptr);
    if (zip == nullptr) {
        return false;
    }
    bool good = true;
    for (const auto& [name, bytes] : files) {
        const wxString path = folder + "/" + wxString::FromUTF8(name.c_str());
        good = good && WriteFile(path, bytes) &&
            ZipArchiveAddFile(zip, wxString::FromUTF8(name.c_str()), path, name == "mimetype") == ZipOk;
    }
    return ZipArchiveClose(zip) == ZipOk && good;
}

/// The time a step took, as it passed and as processor time.
struct Timing
{
    double seconds = -1.0; ///< negative when the step failed
    double processor = 0.0;
};

/// Times the step, which says whether it succeeded.
template <typename Step>
Timing Timed(Step step)
{
    const Clock::time_point start = Clock::now();
    const std::clock_t processorStart = std::clock();
    const bool good = step();
    Timing timing;
    timing.processor = static_cast<double>(std::clock() - processorStart) / CLOCKS_PER_SEC;
    timing.seconds = good ? Seconds(start) : -1.0;
    return timing;
}

/// The shape repair of a package of the chapters.
Timing RepairTiming(int chapters)
{
    DomDocumentPtr document = DomUtil::LoadTextIntoDocumentWithoutLocations(PackageText(chapters, ""));
    if (!document) {
        return Timing();
    }
    return Timed([&] { return !PackageShapeRepair::Repair(*document).empty(); });
}

/// The open and save of a book of the chapters.
Timing OpenAndSaveTiming(int chapters)
{
    TempFolder scratch;
    const wxString epub = scratch.GetPath() + "/growth.epub";
    if (!WriteBook(scratch.GetPath() + "/book", epub, chapters)) {
        return Timing();
    }
    QuietNotifier notifier;
    ImportNotifier* previous = ImportNotifier::SetCurrent(&notifier);
    const Timing timing = Timed([&] {
        ImporterFactory importers;
        Importer* importer = importers.ImporterForPath(epub);
        BookPtr book = importer == nullptr ? BookPtr() : importer->LoadBook();
        if (!book) {
            return false;
        }
        ExporterFactory exporters;
        Exporter* exporter = exporters.GetExporter(scratch.GetPath() + "/saved.epub", book);
        return exporter != nullptr && exporter->ExportBook();
    });
    ImportNotifier::SetCurrent(previous);
    return timing;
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

/// Prints the case at both sizes and the ratios, of the time that passed and
/// of the processor time (the one to trust on a busy machine); false when a
/// run failed.
template <typename Measure>
bool PrintCase(const char* name, const char* unit, int size, int runs, Measure measure)
{
    double seconds[2] = {0, 0};
    double processor[2] = {0, 0};
    for (int step = 0; step < 2; ++step) {
        std::vector<double> times;
        std::vector<double> processorTimes;
        for (int run = 0; run < runs; ++run) {
            const Timing timing = measure(size << step);
            if (timing.seconds < 0) {
                std::printf("%-7s %6d %s: failed\n", name, size << step, unit);
                return false;
            }
            times.push_back(timing.seconds);
            processorTimes.push_back(timing.processor);
        }
        seconds[step] = BenchTiming::Median(times);
        processor[step] = BenchTiming::Median(processorTimes);
    }
    std::printf("%-7s %6d %s: %7.3f s (cpu %7.3f)   %6d %s: %7.3f s (cpu %7.3f)   ratio %.2f, cpu %.2f (linear: 2)\n",
                name, size, unit, seconds[0], processor[0], size * 2, unit, seconds[1], processor[1],
                seconds[0] > 0 ? seconds[1] / seconds[0] : 0.0, processor[0] > 0 ? processor[1] / processor[0] : 0.0);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    wxInitializer wx(argc, argv);
    XercesPlatformGuard xml;
    int size = 10000;
    int runs = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string argument = argv[i];
        if (argument == "--size") {
            size = std::max(2, std::atoi(argv[i + 1]));
        } else if (argument == "--runs") {
            runs = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    // Every open leaves scratch folders for the editor's next start to
    // empty; the bench removes the ones it made itself.
    const std::set<wxString> before = ScratchFolders();
    bool good = PrintCase("repair", "items", size, runs, RepairTiming);
    good = PrintCase("open", "chapters", std::max(1, size / 5), runs, OpenAndSaveTiming) && good;
    for (const wxString& folder : ScratchFolders()) {
        if (before.count(folder) == 0) {
            Platform::RemoveFolderContents(folder, [](Platform::RemoveFailure, const wxString&) {});
            wxRmdir(folder);
        }
    }
    return good ? 0 : 1;
}
