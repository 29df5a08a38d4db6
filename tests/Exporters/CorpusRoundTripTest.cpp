// Every sample book is opened, saved and opened again, as a user would, and
// the saved book is compared with its source by what a reader sees of it,
// and by epubcheck. The round trips and the one epubcheck run are shared by
// the tests below and made on first use.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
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
    wxArrayString told;         ///< what the user was told as the book opened, or why it was refused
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
/// Reads the saved book at the trip's export path and opens it again.
void ReadSavedBook(RoundTrip& trip);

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
    BookPtr book = Open(trip.source, trip.told);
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
    if (trip.fromEpub) {
        trip.input = EpubPackageView::Read(trip.source);
    }
    ReadSavedBook(trip);
}

void ReadSavedBook(RoundTrip& trip)
{
    trip.output = EpubPackageView::Read(trip.exportPath);
    trip.reopenMessages.Clear();
    trip.reopenedSpine.Clear();
    trip.reopenedFiles.Clear();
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
/// In a source, items whose file the archive lacks are left out, as the
/// import leaves them out, and a file that several items name counts once,
/// as the import keeps one item per file. A remote item stays as written.
std::string ManifestText(const Package& package, const Naming& naming, bool source)
{
    wxArrayString lines;
    std::set<wxString> paths;
    for (const ManifestFile& file : package.manifest) {
        if (source && ((!file.inArchive && !file.remote) || !paths.insert(file.path).second)) {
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

/// The lines joined, one a line.
wxString Joined(const wxArrayString& lines)
{
    return wxJoin(lines, '\n', '\0');
}

/// The lines of the messages, each on its own.
std::set<wxString> MessageLines(const wxArrayString& messages)
{
    std::set<wxString> lines;
    for (const wxString& message : messages) {
        for (const wxString& line : wxSplit(message, '\n', '\0')) {
            lines.insert(line);
        }
    }
    return lines;
}

/// What is wrong with a saved book that opened, one line each: it cannot be
/// read, does not open again, opens with something to say that the first
/// open did not say, or does not hold the files and reading order its
/// package names. What the editor keeps on purpose is no fault: a remote
/// item is named, not held; a file kept outside the manifest (a record the
/// metadata links to, a page only a chapter names) is a file of the book;
/// a chapter kept as it came is told of again, as it was the first time.
wxArrayString SavedBookFaults(const RoundTrip& trip)
{
    wxArrayString faults;
    if (!trip.output.problem.empty()) {
        faults.Add("the saved book cannot be read: " + trip.output.problem);
    }
    if (!trip.reopened) {
        faults.Add("the saved book does not open again: " + Joined(trip.reopenMessages));
        return faults;
    }
    const std::set<wxString> toldFirst = MessageLines(trip.told);
    for (const wxString& line : MessageLines(trip.reopenMessages)) {
        if (toldFirst.count(line) == 0) {
            faults.Add("reopening the saved book tells what the first open did not: " + line);
        }
    }
    if (Joined(trip.reopenedSpine) != Joined(trip.output.spine)) {
        faults.Add("the reopened book reads in the order " + Joined(trip.reopenedSpine) + " instead of " +
                   Joined(trip.output.spine));
    }
    wxArrayString held;
    for (const ManifestFile& file : trip.output.manifest) {
        if (file.remote) {
            continue;
        }
        if (!file.inArchive) {
            faults.Add("the saved package names a file it lacks: " + file.name);
        }
        if (file.kind != "ncx") {
            held.Add(file.name);
        }
    }
    for (const wxString& path : trip.output.unlisted) {
        held.Add(path.AfterLast('/'));
    }
    held.Sort();
    if (Joined(trip.reopenedFiles) != Joined(held)) {
        faults.Add("the reopened book holds the files\n" + Joined(trip.reopenedFiles) + "\ninstead of\n" +
                   Joined(held));
    }
    return faults;
}

/// How the saved book differs from its source in its manifest's files, its
/// reading order and its table of contents, one line each.
wxArrayString DifferencesFromSource(const RoundTrip& trip)
{
    wxArrayString differences;
    const Naming naming(trip.input);
    auto compare = [&differences](const char* what, const std::string& saved, const std::string& source) {
        if (saved != source) {
            differences.Add(wxString("the saved ") + what + " is\n" + wxString::FromUTF8(saved) + "\ninstead of\n" +
                            wxString::FromUTF8(source));
        }
    };
    compare("manifest", ManifestText(trip.output, naming, false), ManifestText(trip.input, naming, true));
    compare("spine", SpineText(trip.output, naming, false), SpineText(trip.input, naming, true));
    if (trip.input.hasNcx) {
        compare("table of contents", TocText(trip.output, naming), TocText(trip.input, naming));
    } else if (trip.output.spine.empty()) {
        compare("table of contents", TocText(trip.output, naming), "");
    } else if (trip.output.toc.size() != 1 || trip.output.toc[0].target != trip.output.spine[0]) {
        // A book without NCX gets one whose single entry opens the first chapter.
        differences.Add("the new table of contents is not one entry opening the first chapter:\n" +
                        wxString::FromUTF8(TocText(trip.output, naming)));
    }
    return differences;
}

/// The references of the saved book that its source resolved and it does not.
wxArrayString BrokenReferences(const RoundTrip& trip)
{
    return EpubTest::ReferencesBrokenBySave(EpubTest::EntriesOf(trip.source), EpubTest::EntriesOf(trip.exportPath));
}

/// Every way of telling a saved book from its source that the tests above use, one line each.
wxArrayString AllFaults(const RoundTrip& trip)
{
    wxArrayString faults = SavedBookFaults(trip);
    for (const wxString& line : DifferencesFromSource(trip)) {
        faults.Add(line);
    }
    for (const wxString& line : BrokenReferences(trip)) {
        faults.Add("a reference the save broke: " + line);
    }
    return faults;
}

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string Page(const std::string& title, const std::string& body)
{
    return Declaration + "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" + title +
        "</title></head><body>" + body + "</body></html>\n";
}

/// An EPUB 3 book holding what the editor keeps on purpose in a form of its
/// own: a remote audio item its first chapter plays, an ONIX record the
/// metadata links to and no item lists, a third chapter that is not well
/// formed (kept as it came), and an NCX listed as "application/xml".
EpubTest::BookFiles KeptOnPurposeBook()
{
    EpubTest::BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("EPUB/package.opf"));
    files.Set("EPUB/package.opf",
              Declaration + "<package xmlns=\"" + EpubTest::kOpfNamespace +
                  "\" version=\"3.0\" unique-identifier=\"uid\">\n  <metadata xmlns:dc=\"" + EpubTest::kDcNamespace +
                  "\">\n    <dc:identifier id=\"uid\">" + EpubTest::kUuid +
                  "</dc:identifier>\n    <dc:title>On Purpose</dc:title>\n    <dc:language>en</dc:language>\n"
                  "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n"
                  "    <link href=\"onix.xml\" rel=\"record\" media-type=\"application/xml\" properties=\"onix\"/>\n"
                  "  </metadata>\n  <manifest>\n"
                  "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/xml\"/>\n"
                  "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                  "    <item id=\"c1\" href=\"c1.xhtml\" media-type=\"application/xhtml+xml\" "
                  "properties=\"remote-resources\"/>\n"
                  "    <item id=\"c2\" href=\"c2.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"c3\" href=\"c3.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"pic\" href=\"pic.png\" media-type=\"image/png\"/>\n"
                  "    <item id=\"stream\" href=\"https://example.org/stream.mp3\" media-type=\"audio/mpeg\"/>\n"
                  "  </manifest>\n  <spine toc=\"ncx\">\n" +
                  EpubTest::SpineItemrefs({"c1", "c2", "c3"}) + "  </spine>\n</package>\n");
    files.Set("EPUB/toc.ncx",
              EpubTest::Ncx(EpubTest::kUuid, {{"One", "c1.xhtml"}, {"Two", "c2.xhtml"}, {"Three", "c3.xhtml"}}));
    files.Set("EPUB/nav.xhtml",
              Declaration + "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                            "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>Contents</title></head><body>"
                            "<nav epub:type=\"toc\"><ol><li><a href=\"c1.xhtml\">One</a></li><li><a href=\"c2.xhtml\">"
                            "Two</a></li><li><a href=\"c3.xhtml\">Three</a></li></ol></nav></body></html>\n");
    files.Set("EPUB/c1.xhtml", Page("One", "<p><img src=\"pic.png\" alt=\"a picture\"/></p>"
                                           "<audio src=\"https://example.org/stream.mp3\" controls=\"controls\">"
                                           "<p>No audio.</p></audio>"));
    files.Set("EPUB/c2.xhtml", Page("Two", "<p>Second.</p>"));
    files.Set("EPUB/c3.xhtml", Declaration + "Words before the root &bogus; here.\n<html xmlns=\"http://www.w3.org/"
                                             "1999/xhtml\"><head><title>Three</title></head><body><p>Third.</p>"
                                             "</body></html>\n");
    files.Set("EPUB/pic.png", EpubTest::kPng);
    files.Set("EPUB/onix.xml", Declaration + "<ONIXMessage release=\"3.0\" xmlns=\"http://ns.editeur.org/onix/3.0/"
                                             "reference\"><Header><Sender><SenderName>Names</SenderName></Sender>"
                                             "<SentDateTime>20200101</SentDateTime></Header></ONIXMessage>\n");
    return files;
}

/// The trip with its saved book rewritten after a change of its entries,
/// read and opened again as the round trip does.
RoundTrip Tampered(const RoundTrip& trip, const wxString& path, const std::function<void(EpubTest::Entries&)>& change)
{
    EpubTest::Entries entries = EpubTest::EntriesOf(trip.exportPath);
    change(entries);
    std::vector<EpubTest::ZipEntry> zip = {{"mimetype", entries["mimetype"], true, false}};
    for (const auto& [name, data] : entries) {
        if (name != "mimetype") {
            zip.push_back({name, data, false, false});
        }
    }
    EpubTest::WriteZip(path, zip);
    RoundTrip tampered = trip;
    tampered.exportPath = path;
    ReadSavedBook(tampered);
    return tampered;
}

/// Takes every match of the pattern out of the entry.
void Erase(EpubTest::Entries& entries, const std::string& name, const std::string& pattern)
{
    std::string& text = entries[name];
    const std::string erased = std::regex_replace(text, std::regex(pattern), "");
    EXPECT_NE(erased, text) << name << " holds no " << pattern;
    text = erased;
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
            EXPECT_FALSE(trip.strict) << "a sample book was refused: " << Lines(trip.told);
            EXPECT_FALSE(trip.told.empty()) << "refused without a word";
            continue;
        }
        ASSERT_TRUE(trip.exported);
        EXPECT_EQ(Lines(SavedBookFaults(trip)), "");
    }
}

TEST(CorpusRoundTrip, SaveKeepsTheManifestFilesTheSpineOrderAndTheTocEntries)
{
    for (const RoundTrip& trip : TheCorpus().books) {
        if (!trip.exported || !trip.fromEpub || !trip.input.problem.empty()) {
            continue;
        }
        SCOPED_TRACE(trip.source.utf8_string());
        EXPECT_EQ(Lines(DifferencesFromSource(trip)), "");
    }
}

TEST(CorpusRoundTrip, WhatTheEditorKeepsOnPurposeIsNoFaultAndARealLossIsOne)
{
    TestSupport::ScopedTempDir dir;
    RoundTrip trip;
    trip.source = dir.Join("kept.epub");
    KeptOnPurposeBook().Write(trip.source);
    Travel(trip, dir.Path(), 0);
    ASSERT_TRUE(trip.exception.empty()) << trip.exception;
    ASSERT_TRUE(trip.exported) << Joined(trip.told);
    // Each kept shape is there: the chapter kept as it came is told of on
    // both opens, the record stays outside the manifest, the remote item in
    // it, and the NCX listed as XML is the book's table of contents.
    ASSERT_FALSE(trip.reopenMessages.empty());
    EXPECT_EQ(Joined(trip.output.unlisted), "OEBPS/Misc/onix.xml");
    EXPECT_TRUE(std::any_of(trip.output.manifest.begin(), trip.output.manifest.end(),
                            [](const ManifestFile& file) { return file.remote && !file.inArchive; }));
    EXPECT_TRUE(std::any_of(trip.input.manifest.begin(), trip.input.manifest.end(),
                            [](const ManifestFile& file) { return file.name == "toc.ncx" && file.kind == "ncx"; }));
    EXPECT_EQ(Joined(AllFaults(trip)), "");

    const struct
    {
        const char* what;
        std::function<void(EpubTest::Entries&)> change;
        const char* fault; ///< a part of the fault found
    } losses[] = {
        {"a chapter's file", [](EpubTest::Entries& e) { e.erase("OEBPS/Text/c2.xhtml"); },
         "the saved package names a file it lacks: c2.xhtml"},
        {"a chapter with its item and itemref",
         [](EpubTest::Entries& e) {
             e.erase("OEBPS/Text/c2.xhtml");
             Erase(e, "OEBPS/content.opf", "<item [^>]*href=\"Text/c2\\.xhtml\"[^>]*/>");
             Erase(e, "OEBPS/content.opf", "<itemref idref=\"c2\"[^>]*/>");
         },
         "the saved spine is"},
        {"the remote item", [](EpubTest::Entries& e) {
             Erase(e, "OEBPS/content.opf", "<item [^>]*href=\"https://example\\.org/stream\\.mp3\"[^>]*/>");
         },
         "the saved manifest is"},
        {"the record kept outside the manifest",
         [](EpubTest::Entries& e) {
             for (auto entry = e.begin(); entry != e.end(); ++entry) {
                 if (entry->first.size() > 8 && entry->first.compare(entry->first.size() - 8, 8, "onix.xml") == 0) {
                     e.erase(entry);
                     return;
                 }
             }
             ADD_FAILURE() << "no record in the saved book";
         },
         "a reference the save broke"},
        {"a picture's reference",
         [](EpubTest::Entries& e) {
             std::string& chapter = e["OEBPS/Text/c1.xhtml"];
             chapter = std::regex_replace(chapter, std::regex("pic\\.png"), "gone.png");
         },
         "a reference the save broke"},
        {"a table of contents entry",
         [](EpubTest::Entries& e) { Erase(e, "OEBPS/toc.ncx", "<navPoint[^\n]*<text>Two</text>[^\n]*</navPoint>"); },
         "the saved table of contents is"},
        {"a well-formed chapter, now kept as it came",
         [](EpubTest::Entries& e) {
             std::string& chapter = e["OEBPS/Text/c2.xhtml"];
             chapter.insert(chapter.find("<html"), "Stray &bogus; words.\n");
         },
         "tells what the first open did not: c2.xhtml: "},
    };
    int number = 0;
    for (const auto& loss : losses) {
        SCOPED_TRACE(loss.what);
        const RoundTrip tampered = Tampered(trip, dir.Join(wxString::Format("lost%d.epub", number++)), loss.change);
        EXPECT_TRUE(Joined(AllFaults(tampered)).Contains(loss.fault)) << Joined(AllFaults(tampered));
    }
}

TEST(CorpusRoundTrip, EveryReferenceThatResolvedInTheSourceResolvesInTheSavedBook)
{
    for (const RoundTrip& trip : TheCorpus().books) {
        if (!trip.exported || !trip.fromEpub) {
            continue;
        }
        SCOPED_TRACE(trip.source.utf8_string());
        EXPECT_EQ(Lines(BrokenReferences(trip)), "");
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
