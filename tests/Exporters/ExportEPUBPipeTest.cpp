// A book file of the working folder replaced by a named pipe: the save fails
// at once, names the file, and leaves the book on disk as it was.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <wx/filefn.h>

#include "BookModel/FolderKeeper.h"
#include "Exporters/ExporterFactory.h"
#include "Importers/EpubTestSupport.h"
#include "support/TestSupport.h"

namespace {

/// The save's outcome.
struct SaveResult
{
    bool written = false;
    wxString reason;
    bool finished = false; ///< within the bound, without help
};

/// Saves the book to the target on a thread of its own. A save still
/// running after the bound is freed from the pipe (its opens and reads
/// made to end), so that the test itself ends.
SaveResult SaveWithin(const BookPtr& book, const wxString& target, const wxString& pipe, std::chrono::seconds bound)
{
    // A write into a pipe whose reader has gone must fail, not end the test run.
    struct IgnoredBrokenPipe
    {
        IgnoredBrokenPipe() : previous(std::signal(SIGPIPE, SIG_IGN)) {}
        ~IgnoredBrokenPipe() { std::signal(SIGPIPE, previous); }
        void (*previous)(int);
    } ignored;
    std::promise<SaveResult> promise;
    std::future<SaveResult> future = promise.get_future();
    std::thread saving([&] {
        SaveResult result;
        ExporterFactory exporters;
        Exporter* exporter = exporters.GetExporter(target, book);
        result.written = exporter != nullptr && exporter->ExportBook();
        result.reason = exporter == nullptr ? wxString("no exporter") : exporter->GetFailureReason();
        promise.set_value(result);
    });
    const bool finished = future.wait_for(bound) == std::future_status::ready;
    const std::string name = pipe.utf8_string();
    while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // Opened both ways, a pipe lets a waiting open on either side go on;
        // closed again, it gives a waiting read the end of its data.
        const int fd = open(name.c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) {
            close(fd);
        }
    }
    saving.join();
    SaveResult result = future.get();
    result.finished = finished;
    return result;
}

} // namespace

TEST(ExportEPUBPipe, APipeUnderABookFilesNameFailsTheSaveAtOnceAndKeepsTheOldBook)
{
    const char* const files[] = {"OEBPS/Images/pic.png", "OEBPS/Styles/style.css", "OEBPS/Text/ch2.xhtml",
                                 "OEBPS/toc.ncx"};
    TestSupport::ScopedTempDir dir;
    const wxString source = dir.Join("book.epub");
    EpubTest::BookFiles::Standard().Write(source);
    const std::string oldBook = TestSupport::ReadBytes(source);
    for (const char* file : files) {
        SCOPED_TRACE(file);
        EpubTest::RecordingNotifier notifier;
        const EpubTest::Outcome outcome = EpubTest::Import(source);
        ASSERT_TRUE(outcome.book);
        const wxString target = dir.Join("target.epub");
        TestSupport::WriteBytes(target, oldBook);
        const wxString pipe = outcome.book->GetFolderKeeper().GetMainFolderPath() + "/" + file;
        ASSERT_TRUE(wxRemoveFile(pipe));
        ASSERT_EQ(mkfifo(pipe.utf8_string().c_str(), 0600), 0);

        const SaveResult saved = SaveWithin(outcome.book, target, pipe, std::chrono::seconds(20));
        EXPECT_TRUE(saved.finished) << "the save waited on the pipe";
        EXPECT_FALSE(saved.written);
        EXPECT_TRUE(saved.reason.Contains(pipe)) << saved.reason;
        EXPECT_TRUE(TestSupport::ReadBytes(target) == oldBook) << "the book on disk changed";
        EXPECT_EQ(wxFindFirstFile(dir.Join(".target.epub.*")), wxString()) << "a temporary file was left";
        wxRemoveFile(pipe);
    }
}
