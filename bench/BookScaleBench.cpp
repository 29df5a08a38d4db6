// Builds a large book through the file registry and prints how long each
// phase takes. A figure to watch, not a test: nothing here fails on a slow machine.
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <wx/init.h>

#include "BookModel/Book.h"
#include "BookModel/FolderKeeper.h"
#include "BookModel/TempFolder.h"
#include "Util/TextFiles.h"
#include "Xml/XercesPlatformGuard.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds on the steady clock since the given point, as a fraction: 1500 ms reads as 1.5.
double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Times one way of filling a new Book and then its save. Every added path is one of the same two
// source files, added again and again.
void Run(int chapters, int images, bool addToPackage, bool batch)
{
    TempFolder sources;
    const wxString chapterSource = sources.GetPath() + "/chapter.html";
    const wxString imageSource = sources.GetPath() + "/image.png";
    WriteUtf8TextFile(Book::BlankPageTemplate, chapterSource);
    WriteUtf8TextFile("not really a png", imageSource);

    Book book;
    FolderKeeper& keeper = book.GetFolderKeeper();
    Clock::time_point start = Clock::now();
    if (batch) {
        wxArrayString paths;
        // Add with a count appends the path that many times, so the batch call gets the same list
        // that the loops below add one at a time.
        paths.Add(chapterSource, chapters);
        paths.Add(imageSource, images);
        keeper.AddFiles(paths, addToPackage);
    } else {
        for (int i = 0; i < chapters; ++i) {
            keeper.AddFile(chapterSource, addToPackage);
        }
        for (int i = 0; i < images; ++i) {
            keeper.AddFile(imageSource, addToPackage);
        }
    }
    double adding = Seconds(start);
    start = Clock::now();
    book.SaveAllResourcesToDisk();
    double saving = Seconds(start);
    // The per-file figure divides by all files added: 2000 chapters and 200 images added in 1.1 s
    // give 0.5 ms each.
    std::printf("%-9s package flag %-3s: %d chapters + %d images added in %.3f s (%.3f ms each), saved in %.3f s\n",
                batch ? "AddFiles" : "AddFile", addToPackage ? "on" : "off", chapters, images, adding, 1000.0 * adding / (chapters + images),
                saving);
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    wxInitializer wx(argc, argv);
    XercesPlatformGuard xml;
    // Counts come from the first two arguments, otherwise 2000 chapters and 200 images.
    int chapters = argc > 1 ? std::atoi(argv[1]) : 2000;
    int images = argc > 2 ? std::atoi(argv[2]) : 200;
    // Three passes, each with a Book of its own: one at a time without the package flag, the batch
    // call with it, then one at a time with it.
    Run(chapters, images, false, false);
    Run(chapters, images, true, true);
    Run(chapters, images, true, false);
    return 0;
}
