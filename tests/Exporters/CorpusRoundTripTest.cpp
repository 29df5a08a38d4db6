// Every sample book is opened, saved and opened again, as a user would, and
// the saved book is compared with its source by what a reader sees of it,
// and by epubcheck. The round trips and the one epubcheck run are shared by
// the tests below and made on first use.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "BookModel/FolderKeeper.h"
#include "Exporters/EpubCheckRunner.h"
#include "Exporters/EpubPackageView.h"
#include "Exporters/ExporterFactory.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "Importers/Importer.h"
#include "Importers/ImporterFactory.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/Resource.h"
#include "support/TestSupport.h"

using EpubPackageView::ManifestFile;
using EpubPackageView::Package;
using EpubPackageView::TocEntry;

namespace fs = std::filesystem;

namespace {

/// One book's way through open, save and open again.
struct RoundTrip
{
    wxString source;
    bool strict = false;        ///< a shared corpus book: no epubcheck error, nothing lost
    bool fromEpub = true;       ///< false for the HTML page
    wxArrayString refusal;      ///< what the user was told when the open was refused
    wxString exception;         ///< what an open or save raised instead of reporting
    bool imported = false;
    bool exported = false;
    wxString exportPath;
    wxArrayString reopenMessages;
    bool reopened = false;
    wxArrayString reopenedSpine;
    wxArrayString reopenedFiles; ///< file names, sorted, without package document and NCX
    Package input;
    Package output;
};

struct Corpus
{
    std::vector<RoundTrip> books;
    bool checked = false;       ///< epubcheck ran
    wxString uncheckedReason;
    std::map<wxString, EpubCheckRunner::Report> reports;
};

wxArrayString EpubFilesUnder(const wxString& folder)
{
    wxArrayString files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(fs::path(folder.utf8_string()), error), end; !error && it != end;
         it.increment(error)) {
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (it->is_regular_file() && extension == ".epub") {
            files.Add(wxString::FromUTF8(it->path().string()));
        }
    }
    files.Sort();
    return files;
}

/// Opens the file as the Open command does; null after a refusal, whose
/// messages land in `told`.
BookPtr Open(const wxString& path, wxArrayString& told)
{
    EpubTest::RecordingNotifier notifier;
    ImporterFactory factory;
    Importer* importer = factory.ImporterForPath(path);
    if (importer == nullptr) {
        told.Add("no importer");
        return BookPtr();
    }
    WellFormedError error = importer->CheckWellFormed();
    if (error.GetLine() != -1) {
        told.Add(error.GetMessage());
        return BookPtr();
    }
    BookPtr book = importer->LoadBook();
    told = notifier.messages;
    return book;
}

void TravelUnguarded(RoundTrip& trip, const wxString& outputFolder, int number);

// An exception out of the import or the export reaches no user as a message:
// the book counts as failed, never as refused.
void Travel(RoundTrip& trip, const wxString& outputFolder, int number)
{
    try {
        TravelUnguarded(trip, outputFolder, number);
    } catch (const std::exception& failure) {
        trip.exception = wxString::FromUTF8(failure.what());
    } catch (...) {
        trip.exception = "an exception that is no std::exception";
    }
}

void TravelUnguarded(RoundTrip& trip, const wxString& outputFolder, int number)
{
    BookPtr book = Open(trip.source, trip.refusal);
    trip.imported = static_cast<bool>(book);
    if (!book) {
        return;
    }
    trip.exportPath = outputFolder + wxString::Format("/%02d-", number) + wxFileName(trip.source).GetName() + ".epub";
    ExporterFactory exporters;
    Exporter* exporter = exporters.GetExporter(trip.exportPath, book);
    trip.exported = exporter != nullptr && exporter->ExportBook();
    if (!trip.exported) {
        return;
    }
    trip.output = EpubPackageView::Read(trip.exportPath);
    if (trip.fromEpub) {
        trip.input = EpubPackageView::Read(trip.source);
    }

    BookPtr reopened = Open(trip.exportPath, trip.reopenMessages);
    trip.reopened = static_cast<bool>(reopened);
    if (!reopened) {
        return;
    }
    trip.reopenedSpine = reopened->GetOpfResource()->GetSpineOrderFilenames();
    for (Resource* resource : reopened->GetFolderKeeper().ListResources()) {
        if (resource->Type() != Resource::OPFResourceType && resource->Type() != Resource::NCXResourceType) {
            trip.reopenedFiles.Add(resource->GetFilename());
        }
    }
    trip.reopenedFiles.Sort();
}

const Corpus& TheCorpus()
{
    static TestSupport::ScopedTempDir outputs;
    static Corpus corpus = [] {
        Corpus made;
        auto add = [&made](const wxArrayString& files, bool strict) {
            for (const wxString& file : files) {
                RoundTrip trip;
                trip.source = file;
                trip.strict = strict;
                made.books.push_back(trip);
            }
        };
        add(EpubFilesUnder(wxString::FromUTF8(QUILLERY_TEST_DATA)), true);
        add(EpubFilesUnder(TestSupport::SharedPath("corpus")), true);
        wxString extra;
        if (wxGetEnv("QUILLERY_EXTRA_CORPUS", &extra) && !extra.empty()) {
            add(EpubFilesUnder(extra), false);
        }
        RoundTrip page;
        page.source = TestSupport::SharedPath("corpus/html-page/page.html");
        page.strict = true;
        page.fromEpub = false;
        made.books.push_back(page);

        wxArrayString toCheck;
        for (size_t index = 0; index < made.books.size(); ++index) {
            RoundTrip& trip = made.books[index];
            Travel(trip, outputs.Path(), static_cast<int>(index));
            if (trip.exported) {
                if (trip.fromEpub) {
                    toCheck.Add(trip.source);
                }
                toCheck.Add(trip.exportPath);
            }
        }
        made.checked = EpubCheckRunner::Available(made.uncheckedReason);
        if (made.checked) {
            made.reports = EpubCheckRunner::CheckAll(toCheck);
        }
        return made;
    }();
    return corpus;
}

/// The report of a checked book; fails the test when epubcheck could not check it.
const EpubCheckRunner::Report* ReportOf(const Corpus& corpus, const wxString& path)
{
    auto found = corpus.reports.find(path);
    if (found == corpus.reports.end() || !found->second.checked) {
        ADD_FAILURE() << "epubcheck did not check " << path.utf8_string()
                      << (found == corpus.reports.end() ? std::string() : found->second.output.utf8_string());
        return nullptr;
    }
    return &found->second;
}

/// File names as the comparison sees them. Every file of a book gets a name
/// unique in the whole book, so a name that the source gives to several files
/// cannot survive the import: such names, and the new names the import gave
/// their files, all read "(renamed)".
class Naming
{
public:
    explicit Naming(const Package& source)
    {
        // Several items may name one file: it is still one name.
        std::set<wxString> paths;
        for (const ManifestFile& file : source.manifest) {
            if (paths.insert(file.path).second) {
                ++m_counts[file.name];
            }
        }
    }

    wxString operator()(const wxString& name) const
    {
        auto found = m_counts.find(name);
        return found == m_counts.end() || found->second > 1 ? wxString("(renamed)") : name;
    }

private:
    std::map<wxString, int> m_counts;
};

// The comparisons are made on text, one line per item, so that a failure
// shows the difference line by line.

/// The manifest's files but its NCX, whose file the import names "toc.ncx" in every book; sorted.
/// In a source, items whose file the archive lacks (or that are remote) are
/// left out, as the import leaves them out, and a file that several items
/// name counts once, as the import keeps one item per file.
std::string ManifestText(const Package& package, const Naming& naming, bool source)
{
    wxArrayString lines;
    std::set<wxString> paths;
    for (const ManifestFile& file : package.manifest) {
        if (source && (!file.inArchive || !paths.insert(file.path).second)) {
            continue;
        }
        if (file.kind != "ncx") {
            lines.Add(naming(file.name) + " (" + file.kind + ")");
        }
    }
    lines.Sort();
    return wxJoin(lines, '\n', '\0').utf8_string();
}

/// In a source, chapters the archive lacks are left out and a chapter that
/// the spine lists again keeps its first place only, as the import does.
std::string SpineText(const Package& package, const Naming& naming, bool source)
{
    wxArrayString lines;
    std::set<wxString> paths;
    for (size_t i = 0; i < package.spine.size(); ++i) {
        if (!source || (package.spineInArchive[i] && paths.insert(package.spinePaths[i]).second)) {
            lines.Add(naming(package.spine[i]));
        }
    }
    return wxJoin(lines, '\n', '\0').utf8_string();
}

std::string TocText(const Package& package, const Naming& naming)
{
    wxArrayString lines;
    for (const TocEntry& entry : package.toc) {
        const wxString fragment = entry.target.Contains("#") ? "#" + entry.target.AfterFirst('#') : wxString();
        lines.Add(wxString::Format("%d %s -> %s%s", entry.depth, entry.label, naming(entry.target.BeforeFirst('#')),
                                   fragment));
    }
    return wxJoin(lines, '\n', '\0').utf8_string();
}

std::string Lines(const wxArrayString& lines)
{
    return wxJoin(lines, '\n', '\0').utf8_string();
}

} // namespace

TEST(CorpusRoundTrip, EveryBookOpensOrIsRefusedWithAMessageAndItsSaveOpensAgain)
{
    const Corpus& corpus = TheCorpus();
    ASSERT_GE(corpus.books.size(), 5u) << "the shared corpus is missing";
    for (const RoundTrip& trip : corpus.books) {
        SCOPED_TRACE(trip.source.utf8_string());
        EXPECT_TRUE(trip.exception.empty()) << "raised instead of refusing: " << trip.exception.utf8_string();
        if (!trip.exception.empty()) {
            continue;
        }
        if (!trip.imported) {
            EXPECT_FALSE(trip.strict) << "a sample book was refused: " << Lines(trip.refusal);
            EXPECT_FALSE(trip.refusal.empty()) << "refused without a word";
            continue;
        }
        ASSERT_TRUE(trip.exported);
        EXPECT_TRUE(trip.output.problem.empty()) << trip.output.problem;
        ASSERT_TRUE(trip.reopened) << Lines(trip.reopenMessages);
        EXPECT_TRUE(trip.reopenMessages.empty()) << Lines(trip.reopenMessages);
        EXPECT_EQ(Lines(trip.reopenedSpine), Lines(trip.output.spine));
        wxArrayString saved;
        for (const ManifestFile& file : trip.output.manifest) {
            EXPECT_TRUE(file.inArchive) << "the saved package names a file it lacks: " << file.name.utf8_string();
            if (file.kind != "ncx") {
                saved.Add(file.name);
            }
        }
        saved.Sort();
        EXPECT_EQ(Lines(trip.reopenedFiles), Lines(saved));
    }
}

TEST(CorpusRoundTrip, SaveKeepsTheManifestFilesTheSpineOrderAndTheTocEntries)
{
    for (const RoundTrip& trip : TheCorpus().books) {
        if (!trip.exported || !trip.fromEpub || !trip.input.problem.empty()) {
            continue;
        }
        SCOPED_TRACE(trip.source.utf8_string());
        const Naming naming(trip.input);
        EXPECT_EQ(ManifestText(trip.output, naming, false), ManifestText(trip.input, naming, true));
        EXPECT_EQ(SpineText(trip.output, naming, false), SpineText(trip.input, naming, true));
        if (trip.input.hasNcx) {
            EXPECT_EQ(TocText(trip.output, naming), TocText(trip.input, naming));
        } else if (trip.output.spine.empty()) {
            EXPECT_TRUE(trip.output.toc.empty()) << TocText(trip.output, naming);
        } else {
            // A book without NCX gets one whose single entry opens the first chapter.
            ASSERT_EQ(trip.output.toc.size(), 1u) << TocText(trip.output, naming);
            EXPECT_EQ(trip.output.toc[0].target.utf8_string(), trip.output.spine[0].utf8_string());
        }
    }
}

TEST(CorpusRoundTrip, EveryReferenceThatResolvedInTheSourceResolvesInTheSavedBook)
{
    for (const RoundTrip& trip : TheCorpus().books) {
        if (!trip.exported || !trip.fromEpub) {
            continue;
        }
        SCOPED_TRACE(trip.source.utf8_string());
        EXPECT_EQ(Lines(EpubTest::ReferencesBrokenBySave(EpubTest::EntriesOf(trip.source),
                                                         EpubTest::EntriesOf(trip.exportPath))),
                  "");
    }
}

TEST(CorpusRoundTrip, SaveHasNoMoreEpubcheckErrorsThanItsSource)
{
    const Corpus& corpus = TheCorpus();
    if (!corpus.checked) {
        GTEST_SKIP() << "epubcheck comparison skipped: " << corpus.uncheckedReason.utf8_string();
    }
    for (const RoundTrip& trip : corpus.books) {
        if (!trip.exported || !trip.fromEpub) {
            continue;
        }
        SCOPED_TRACE(trip.source.utf8_string());
        const EpubCheckRunner::Report* input = ReportOf(corpus, trip.source);
        const EpubCheckRunner::Report* output = ReportOf(corpus, trip.exportPath);
        if (input != nullptr && output != nullptr) {
            EXPECT_LE(output->errors, input->errors) << "source:\n"
                                                     << Lines(input->problems) << "\nsaved:\n"
                                                     << Lines(output->problems);
        }
    }
}

TEST(CorpusRoundTrip, SampleBooksSaveWithoutEpubcheckErrorsAndKeepTheirMetadata)
{
    const Corpus& corpus = TheCorpus();
    for (const RoundTrip& trip : corpus.books) {
        if (!trip.strict || !trip.exported) {
            continue;
        }
        SCOPED_TRACE(trip.source.utf8_string());
        if (corpus.checked) {
            if (const EpubCheckRunner::Report* output = ReportOf(corpus, trip.exportPath)) {
                EXPECT_EQ(output->errors, 0) << Lines(output->problems);
            }
        }
        if (!trip.fromEpub) {
            continue;
        }
        for (const char* field : {"title", "creator", "language", "date", "identifier"}) {
            auto source = trip.input.metadata.find(field);
            if (source == trip.input.metadata.end()) {
                continue;
            }
            auto saved = trip.output.metadata.find(field);
            ASSERT_NE(saved, trip.output.metadata.end()) << field;
            for (const wxString& value : source->second) {
                EXPECT_NE(saved->second.Index(value), wxNOT_FOUND) << field << ": " << value.utf8_string();
            }
        }
    }
    if (!corpus.checked) {
        std::printf("[   NOTE   ] epubcheck part skipped: %s\n", corpus.uncheckedReason.utf8_string().c_str());
    }
}

TEST(CorpusRoundTrip, EpubcheckReportsCountErrorAndFatalLinesOfACompletedRun)
{
    const struct
    {
        const char* output;
        bool checked;
        int errors;
    } cases[] = {
        {"Validating using EPUB version 2.0.1 rules.\nNo errors or warnings detected.\n"
         "Messages: 0 fatals / 0 errors / 0 warnings / 0 infos\n",
         true, 0},
        {"FATAL(RSC-016): a.epub/t.xhtml(10,1): Fatal Error while parsing file\n"
         "ERROR(RSC-005): a.epub/t.xhtml(-1,-1): Error while parsing file\n"
         "WARNING(PKG-010): a.epub/b c.xhtml(-1,-1): Filename contains spaces\n"
         "Check finished with errors\nMessages: 1 fatal / 1 error / 1 warning / 0 infos\n",
         true, 2},
        // A run that broke off before its summary checked nothing.
        {"Exception in thread \"main\" java.lang.OutOfMemoryError\nERROR(X): partial\n", false, 1},
    };
    for (const auto& c : cases) {
        const EpubCheckRunner::Report report = EpubCheckRunner::ParseOutput(c.output);
        EXPECT_EQ(report.checked, c.checked) << c.output;
        EXPECT_EQ(report.errors, c.errors) << c.output;
    }
}
