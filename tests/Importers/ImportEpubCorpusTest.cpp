/*
 * Imports each book of a shared corpus folder and checks what the import made of it. It checks the
 * chapter order, that each chapter has a body and a file on disk, and the exact set of image,
 * style sheet and font paths. It also checks the Dublin Core title and language, the NCX's labels
 * and targets, and the spine length and NCX item in the package document. CorpusBook holds each
 * book's expected values, and BookRelativePaths and MetadataValue read the same facts from the
 * imported Book.
 */
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/regex.h>

#include "BookModel/FolderKeeper.h"
#include "Importers/EpubTestSupport.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "support/TestSupport.h"

using EpubTest::ChapterNames;
using EpubTest::Import;
using EpubTest::NcxSources;
using EpubTest::ReadText;

namespace {

struct CorpusBook
{
    const char* file;
    std::vector<const char*> chapters; // reading order: the spine's, then those outside it
    // The number of chapters in the spine: entries of chapters after this count lie outside it.
    // For example, minimal-v3plus2 lists two chapters with a length of 1, leaving nav.xhtml
    // outside.
    size_t spineLength;
    std::vector<const char*> otherFiles; // book-relative paths
    const char* title;
    const char* language;
    // Labels that must appear somewhere in the NCX text; an empty list checks none.
    std::vector<const char*> tocLabels;
};

// Sorted, so the comparison does not depend on the order in which the FolderKeeper lists its
// resources.
wxArrayString BookRelativePaths(const Book& book, Resource::ResourceType type)
{
    wxArrayString paths;
    for (Resource* resource : book.GetFolderKeeper().ListResources()) {
        if (resource->Type() == type) {
            paths.Add(resource->GetBookRelativePath());
        }
    }
    paths.Sort();
    return paths;
}

// The first Dublin Core entry with the name wins. The result is an empty string when there is
// none, which fails against any non-empty expected value.
wxString MetadataValue(const Book& book, const wxString& name)
{
    for (const MetadataEntry& entry : book.GetDublinCoreMetadata()) {
        if (entry.name == name) {
            return entry.value.GetString();
        }
    }
    return wxString();
}

} // namespace

TEST(ImportEpubCorpus, EveryCorpusBookImportsWithItsFilesMetadataSpineAndToc)
{
    // Each row lists every image, style sheet and font path exactly, so a file added to a corpus
    // book must be added to its row as well.
    const CorpusBook books[] = {
        {"minimal-v2.epub", {"section0001.xhtml"}, 1, {}, "Your title here", "en", {}},
        {"minimal-v3plus2.epub", {"section0001.xhtml", "nav.xhtml"}, 1, {}, "Your title here", "en", {}},
        {"basic-v3plus2.epub",
         {"cover.xhtml", "section0001.xhtml", "section0002.xhtml", "nav.xhtml"},
         3,
         {"Images/cover.jpg", "Styles/cover.css", "Styles/epub.css", "Fonts/redacted-script-regular.ttf"},
         "Your title here",
         "en",
         {"Ladle Rat Rotten Hut", "Guilty Looks Enter Tree Beers"}},
        {"pandoc-epub2-fr.epub",
         {"title_page.xhtml", "ch001.xhtml", "ch002.xhtml", "ch003.xhtml", "nav.xhtml"},
         4,
         {"Images/file0.png", "Images/file1.png", "Styles/stylesheet1.css"},
         "Petit livre d\u2019essai",
         "fr",
         {"Premier chapitre", "Deuxi\u00e8me chapitre", "Une section", "Troisi\u00e8me chapitre"}},
    };
    for (const CorpusBook& expected : books) {
        SCOPED_TRACE(expected.file);
        EpubTest::RecordingNotifier notifier;
        EpubTest::Outcome outcome = Import(TestSupport::SharedPath(wxString("corpus/") + expected.file));
        ASSERT_TRUE(outcome.book);
        const Book& book = *outcome.book;
        // The message after << is built only when the expectation fails, that is, when the list is
        // non-empty, so messages[0] is not read on an empty list.
        EXPECT_TRUE(notifier.messages.empty()) << notifier.messages[0];
        EXPECT_TRUE(outcome.warnings.empty()) << outcome.warnings[0];
        // A book counts as modified exactly when the import warned; with no warnings it must come
        // back unmodified.
        EXPECT_EQ(book.IsModified(), !outcome.warnings.empty());

        wxArrayString chapters;
        for (const char* name : expected.chapters) {
            chapters.Add(name);
        }
        EXPECT_EQ(ChapterNames(book), chapters);
        for (HTMLResource* chapter : book.GetFolderKeeper().ListHtmlResources(false)) {
            EXPECT_TRUE(chapter->GetText().Contains("<body")) << chapter->GetFilename();
            EXPECT_TRUE(wxFileName::FileExists(chapter->GetFullPath()));
        }
        wxArrayString others;
        for (const char* path : expected.otherFiles) {
            others.Add(path);
        }
        others.Sort();
        wxArrayString found;
        // Only these three types are gathered, so chapters, the NCX and the package document never
        // enter the set; both arrays are sorted before they are compared.
        for (Resource::ResourceType type :
             {Resource::ImageResourceType, Resource::CSSResourceType, Resource::FontResourceType}) {
            for (const wxString& path : BookRelativePaths(book, type)) {
                found.Add(path);
            }
        }
        found.Sort();
        EXPECT_EQ(found, others);

        EXPECT_EQ(MetadataValue(book, "title"), wxString::FromUTF8(expected.title));
        EXPECT_EQ(MetadataValue(book, "language"), expected.language);

        // The working NCX names the book's own files, and lists the source's entries.
        wxString ncx = ReadText(book.GetSourceNcxPath());
        for (const char* label : expected.tocLabels) {
            EXPECT_TRUE(ncx.Contains(wxString::FromUTF8(label))) << label;
        }
        // NCX src values are relative to the OEBPS folder. The fragment is cut before the file
        // check: Text/ch1.xhtml#sec is checked as Text/ch1.xhtml.
        wxString oebps = book.GetFolderKeeper().GetOebpsFolderPath();
        for (const wxString& src : NcxSources(ncx)) {
            EXPECT_TRUE(src.StartsWith("Text/")) << src;
            EXPECT_TRUE(wxFileName::FileExists(oebps + "/" + src.BeforeFirst('#'))) << src;
        }
        // The package document's items name the book's files.
        OPFResource* opf = book.GetOpfResource();
        EXPECT_EQ(opf->GetSpineOrderFilenames().size(), expected.spineLength);
        // The manifest must name the NCX at toc.ncx beside the package.
        EXPECT_TRUE(opf->GetText().Contains("href=\"toc.ncx\"")) << opf->GetText();
    }
}
