/*
 * Imports a generated book whose chapters carry inline SVG and a script, checks the imported text,
 * then saves it and reads the entries back out of the saved archive. The checks show that SVG
 * attribute names keep their case through import and save, and that the saved script chapter stays
 * well-formed with exactly one CDATA section. When the external EPUB checker is available, both
 * archives are checked and must report the same problem codes.
 */
#include <gtest/gtest.h>
#include <map>
#include <vector>
#include <string>

#include "BookModel/FolderKeeper.h"
#include "Exporters/EpubCheckRunner.h"
#include "Exporters/ExportEPUB.h"
#include "Importers/EpubTestSupport.h"
#include "ResourceObjects/HTMLResource.h"
#include "Xml/DomUtil.h"
#include "Zip/ZipReadBack.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::Import;
using EpubTest::Outcome;
using EpubTest::RecordingNotifier;
using TestSupport::ScopedTempDir;

namespace {

// Returns the text of the named chapter, or an empty string when no resource has that file name or
// the resource is not an HTMLResource.
wxString ChapterText(const Book& book, const wxString& name)
{
    auto* chapter = dynamic_cast<HTMLResource*>(book.GetFolderKeeper().FindResourceByFilename(name));
    return chapter ? chapter->GetText() : wxString();
}

// Scans the saved archive for an entry with exactly this path. A missing entry records a non-fatal
// failure and returns an empty string, so the caller's later expectations also fail instead of
// crashing.
std::string SavedEntry(const wxString& archive, const std::string& name)
{
    for (const ZipReadBack::Entry& entry : ZipReadBack::ReadEntries(archive)) {
        if (entry.name == name) {
            return entry.data;
        }
    }
    ADD_FAILURE() << "no " << name << " in the saved book";
    return std::string();
}

// Counts non-overlapping matches by restarting each search just past the previous match, so "aaaa"
// holds "aa" twice, not three times.
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

} // namespace

// Books made by other tools carry inline SVG: its names are case-sensitive
// XML, and a script inside it must come out in one CDATA section.
TEST(ImportEpubSvgTest, SvgChaptersKeepTheirMarkupThroughImportAndSave)
{
    ScopedTempDir dir;
    const wxString source = dir.Join("converted.epub");
    const wxString saved = dir.Join("saved.epub");
    BookFiles::WithSvgChapters().Write(source);
    RecordingNotifier notifier;

    Outcome outcome = Import(source);
    ASSERT_TRUE(outcome.book);
    EXPECT_TRUE(notifier.messages.empty());
    const wxString titlePage = ChapterText(*outcome.book, "titlepage.xhtml");
    // Each expected attribute is checked on its own so a failure names the one that went missing.
    for (const char* name : {"viewBox=\"0 0 1200 1600\"", "preserveAspectRatio=\"none\"",
                             "xlink:href=\"../Images/cover.png\""}) {
        EXPECT_TRUE(titlePage.Contains(name)) << name << "\n" << titlePage;
    }
    ASSERT_TRUE(ExportEPUB(saved, outcome.book).ExportBook());

    const std::string savedTitlePage = SavedEntry(saved, "OEBPS/Text/titlepage.xhtml");
    for (const char* name : {"viewBox=\"0 0 1200 1600\"", "preserveAspectRatio=\"none\""}) {
        EXPECT_NE(savedTitlePage.find(name), std::string::npos) << name << "\n" << savedTitlePage;
    }
    // A lower-cased "viewbox" in the saved text would mean the attribute name lost its case.
    EXPECT_EQ(savedTitlePage.find("viewbox"), std::string::npos) << savedTitlePage;
    const std::string scripted = SavedEntry(saved, "OEBPS/Text/scripted.xhtml");
    EXPECT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(scripted))) << scripted;
    // A start and an end marker counted once each show the script was not wrapped in a second
    // CDATA section.
    EXPECT_EQ(Occurrences(scripted, "<![CDATA["), 1u) << scripted;
    EXPECT_EQ(Occurrences(scripted, "]]>"), 1u) << scripted;
    EXPECT_NE(scripted.find("var drawn = 1;"), std::string::npos) << scripted;
    EXPECT_NE(scripted.find("after the drawing"), std::string::npos) << scripted;

    wxString why;
    // Everything above has already run, so a skip here drops only the checker comparison.
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck not run: " << why.utf8_string();
    }
    // EPUB 2 counts any script as an error: the saved book may have the
    // source's errors, and no other.
    wxArrayString books;
    books.Add(source);
    books.Add(saved);
    // Both books go to the checker in one call, and each report is looked up by its archive path.
    std::map<wxString, EpubCheckRunner::Report> reports = EpubCheckRunner::CheckAll(books);
    ASSERT_TRUE(reports[source].checked);
    ASSERT_TRUE(reports[saved].checked);
    // Equal code lists allow the source's own errors while failing on any the save added.
    EXPECT_EQ(EpubCheckRunner::ProblemCodes(reports[saved]), EpubCheckRunner::ProblemCodes(reports[source]))
        << reports[saved].output.utf8_string();
}
