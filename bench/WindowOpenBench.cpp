// Opens a book from the main window as a user does (the Open command, the
// file dialog answered at once) and prints how long it takes until the
// window's title names the book, next to the import alone, and how long Save
// As takes. A figure to watch, not a test. Run it under an X server:
//
//   xvfb-run -a build/bin/window_open_bench [--runs N] book.epub
//
// epub_roundtrip_bench --pandoc --chapters N --write book.epub writes a
// pandoc-shaped book to measure.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/fs_arc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/modalhook.h>

#include "BookModel/Book.h"
#include "BookModel/TempFolder.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "MainUI/CommandIds.h"
#include "MainUI/FileChooser.h"
#include "MainUI/MainFrame.h"
#include "Xml/XercesPlatformGuard.h"

#include "BenchTiming.h"

namespace {

using BenchTiming::Clock;
using BenchTiming::Median;
using BenchTiming::Seconds;

/// Answers No to every question (save the book first?) and OK to the rest.
class NoAnswerer : public wxModalDialogHook
{
public:
    NoAnswerer() { Register(); }
    ~NoAnswerer() override { Unregister(); }

protected:
    int Enter(wxDialog*) override { return wxID_NO; }
    void Exit(wxDialog*) override {}
};

void Settle()
{
    // The queued activation opens the first chapter; let it and the engine finish.
    for (int i = 0; i < 50; ++i) {
        wxTheApp->Yield(true);
    }
}

double ImportSeconds(const wxString& path)
{
    const Clock::time_point start = Clock::now();
    ImporterFactory importers;
    Importer* importer = importers.ImporterForPath(path);
    BookPtr book = importer == nullptr ? BookPtr() : importer->LoadBook();
    return book ? Seconds(start) : -1.0;
}

} // namespace

class BenchApp : public wxApp
{
public:
    bool OnInit() override
    {
        wxInitAllImageHandlers();
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }
};

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    XercesPlatformGuard xml;
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        return 1;
    }
    delete wxLog::SetActiveTarget(new wxLogStderr);

    int runs = 3;
    wxString book;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            book = wxFileName(wxString::FromUTF8(argv[i])).GetAbsolutePath();
        }
    }
    if (book.empty()) {
        std::printf("usage: window_open_bench [--runs N] book.epub\n");
        return 1;
    }

    NoAnswerer answers;
    TempFolder scratch;
    wxString answer;
    Clock::time_point chosen;
    FileChooser::SetAnswerer([&](const FileChooser::Request&) {
        chosen = Clock::now();
        return answer;
    });
    auto* frame = new MainFrame(nullptr, 1000, "frame", wxDefaultPosition, wxSize(1080, 600));
    frame->Show();
    Settle();

    std::vector<double> imports;
    std::vector<double> opens;
    std::vector<double> saves;
    const wxString name = wxFileName(book).GetFullName();
    bool good = true;
    for (int run = 0; run < runs && good; ++run) {
        imports.push_back(ImportSeconds(book));

        answer = book;
        wxCommandEvent open(wxEVT_COMMAND_MENU_SELECTED, CommandId::MenuOpen);
        open.SetEventObject(static_cast<wxWindow*>(frame));
        frame->GetEventHandler()->ProcessEvent(open);
        opens.push_back(Seconds(chosen));
        good = frame->GetTitle().Contains(name);
        Settle();

        answer = scratch.GetPath() + wxString::Format("/saved-%d.epub", run);
        wxCommandEvent saveAs(wxEVT_COMMAND_MENU_SELECTED, CommandId::MenuSaveAs);
        saveAs.SetEventObject(static_cast<wxWindow*>(frame));
        frame->GetEventHandler()->ProcessEvent(saveAs);
        saves.push_back(Seconds(chosen));
        good = good && wxFileName::FileExists(answer);
        Settle();
    }
    if (good) {
        const double import = Median(imports);
        const double opened = Median(opens);
        std::printf("%s\n  import alone %.3f s; Open until the title names the book %.3f s (%.2f times); "
                    "Save As %.3f s (median of %d)\n",
                    book.utf8_str().data(), import, opened, import > 0 ? opened / import : 0.0, Median(saves), runs);
    } else {
        std::printf("the book was not opened and saved from the window\n");
    }
    FileChooser::SetAnswerer({});
    frame->Destroy();
    wxTheApp->Yield(true);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return good ? 0 : 1;
}
