/*
 * Tests of FolderKeeper, which owns a working folder laid out as an EPUB (container.xml, the OEBPS
 * folders, an OPF and an NCX). It brings files in by copying or moving them under names unique in
 * the book, sorts them by lower-cased extension into typed resources, keeps the OPF manifest and
 * spine in step with what is added or renamed, and on destruction deletes the files it registered.
 * The helper Add writes a source file into a ScopedTempDir and adds it; Relative gives a
 * resource's path below the main folder. Uniqueness is decided on FolderKeeper::NameKey, which
 * folds case and Unicode form. Both registered names and files found in any of the book's folders
 * count as taken.
 */
#include <clocale>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "BookModel/FolderKeeper.h"
#include "ResourceObjects/FontResource.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/TextFiles.h"
#include "support/TestSupport.h"

using TestSupport::PathExists;
using TestSupport::ReadBytes;
using TestSupport::ScopedTempDir;
using TestSupport::WriteBytes;

namespace {
// Adds a file of the given name (and content) from a source folder.
Resource* Add(FolderKeeper& keeper, ScopedTempDir& source, const wxString& name, const std::string& content = "x",
              bool toPackage = false)
{
    // Writing the content first means the keeper copies real bytes, so each test can read back
    // which add produced which file.
    wxString path = source.Join(name);
    WriteBytes(path, content);
    return keeper.AddFile(path, toPackage);
}

wxString Relative(const FolderKeeper& keeper, const Resource* resource)
{
    // Drops the main folder path and the separator after it; this assumes the resource lives under
    // the main folder.
    return resource->GetFullPath().Mid(keeper.GetMainFolderPath().length() + 1);
}
} // namespace

TEST(FolderKeeper, NewWorkingFolderHasTheEpubLayout)
{
    FolderKeeper keeper;
    wxString main = keeper.GetMainFolderPath();
    // The working folder is created under a fixed scratchpad folder in the user's home directory.
    EXPECT_TRUE(main.StartsWith(wxGetHomeDir() + "/Documents/Taldrovex/Quillery/scratchpad/")) << main;
    EXPECT_EQ(ReadBytes(main + "/META-INF/container.xml"),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
              "\t<rootfiles>\n"
              "\t\t<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>\n"
              "  \t</rootfiles>\n"
              "</container>\n");
    // Every media folder is created up front and starts empty.
    for (const char* folder : {"Audio", "Misc", "Video", "Images", "Fonts", "Text", "Styles"}) {
        EXPECT_TRUE(wxFileName::DirExists(main + "/OEBPS/" + folder)) << folder;
        EXPECT_TRUE(ListFilesRecursive(main + "/OEBPS/" + folder).empty()) << folder;
    }
    // Only three files exist on disk at first, container.xml among them, while the keeper knows
    // two resources.
    EXPECT_EQ(ListFilesRecursive(main).size(), 3u);
    EXPECT_EQ(keeper.ListResources().size(), 2u);

    // The NCX on disk carries the book's identifier, never the placeholder.
    wxString ncx = wxString::FromUTF8(ReadBytes(keeper.GetNcxPath()));
    // The identifier is a fresh urn:uuid, and the NCX written at creation must already carry it in
    // a content attribute.
    wxString identifier = keeper.GetOpfResource()->GetMainIdentifierValue();
    EXPECT_TRUE(identifier.StartsWith("urn:uuid:")) << identifier;
    EXPECT_TRUE(ncx.Contains("content=\"" + identifier + "\"")) << ncx;
    EXPECT_FALSE(ncx.Contains("ID_UNKNOWN"));
}

// Content equal to the name lets each stored copy be matched to its source. The extension is
// lower-cased before classification, so Chapter.XHTML goes to Text, while the stored name keeps
// its own case. page.xml is taken as a chapter. Files with no extension, or one that is not known,
// go to Misc. toc.ncx, named like the keeper's own NCX, is stored in Misc as toc0001.ncx.
TEST(FolderKeeper, FilesAreClassifiedByLowerCaseExtension)
{
    struct Case
    {
        const char* name;
        const char* stored;
        int type;
    };
    const Case cases[] = {
        {"Chapter.XHTML", "OEBPS/Text/Chapter.XHTML", 4}, {"page.xml", "OEBPS/Text/page.xml", 4},
        {"a.css", "OEBPS/Styles/a.css", 5},               {"a.png", "OEBPS/Images/a.png", 6},
        {"b.svg", "OEBPS/Images/b.svg", 7},               {"f.otf", "OEBPS/Fonts/f.otf", 8},
        {"n.txt", "OEBPS/Misc/n.txt", 11},                {"s.js", "OEBPS/Misc/s.js", 11},
        {"m.mpg", "OEBPS/Audio/m.mpg", 12},               {"m.mp3", "OEBPS/Audio/m.mp3", 12},
        {"v.ogg", "OEBPS/Video/v.ogg", 13},               {"notes", "OEBPS/Misc/notes", 1},
        {"a.epub", "OEBPS/Misc/a.epub", 1},               {"toc.ncx", "OEBPS/Misc/toc0001.ncx", 1},
    };
    FolderKeeper keeper;
    ScopedTempDir source;
    for (const Case& c : cases) {
        Resource* resource = Add(keeper, source, c.name, c.name);
        EXPECT_EQ(Relative(keeper, resource), c.stored) << c.name;
        EXPECT_EQ(resource->Type(), c.type) << c.name;
        EXPECT_EQ(ReadBytes(resource->GetFullPath()), c.name);
        // Each added resource can be found again through its generated identifier.
        EXPECT_EQ(keeper.FindResourceById(resource->GetIdentifier()), resource);
    }
}

// The cases show how a free name is made. Digits are taken out of the wanted stem: "image (1)"
// becomes "image ()" and "2012 report" becomes " report". The highest number already on a taken
// name with that stem is raised by one: "a&b7" gives "a&b8" and "ch9" gives "ch10". A stem with no
// numbered twin starts at 0001. Characters such as +, & and [ are matched literally. A name that
// differs only in case or Unicode form counts as taken, and the wanted spelling is kept in the
// result. A free name comes back unchanged.
TEST(FolderKeeper, UniqueNamesCountOnFromTheHighestNumber)
{
    struct Case
    {
        std::vector<const char*> existing;
        const char* wanted;
        const char* expected;
    };
    const Case cases[] = {
        {{"Section0001.html"}, "Section0001.html", "Section0002.html"},
        {{"image.png"}, "image.png", "image0001.png"},
        {{"ch9.html"}, "ch9.html", "ch10.html"},
        {{"2012 report.html"}, "2012 report.html", " report0001.html"},
        {{"cover.jpg", "cover0001.jpg"}, "cover.jpg", "cover0002.jpg"},
        {{"image (1).png"}, "image (1).png", "image ()0001.png"},
        {{"c++.html"}, "c++.html", "c++0001.html"},
        {{"a&b.html", "a&b7.html"}, "a&b.html", "a&b8.html"},
        {{"[a.html"}, "[a.html", "[a0001.html"},
        {{"notes"}, "notes", "notes0001"},
        // Names that would be one file where case or Unicode form do not count are taken too.
        {{"A.html"}, "a.html", "a0001.html"},
        {{"Ch.xhtml", "CH0001.xhtml"}, "ch.xhtml", "ch0002.xhtml"},
        {{"caf\xc3\xa9.xhtml"}, "cafe\xcc\x81.xhtml", "cafe\xcc\x81" "0001.xhtml"},
        {{"\xc3\x89t\xc3\xa9.png"}, "\xc3\xa9t\xc3\xa9.png", "\xc3\xa9t\xc3\xa9" "0001.png"},
        {{"x.html"}, "fresh.html", "fresh.html"},
    };
    for (const Case& c : cases) {
        // A fresh keeper per case, so names taken in one case do not count in the next.
        FolderKeeper keeper;
        ScopedTempDir source;
        for (const char* name : c.existing) {
            Add(keeper, source, name);
        }
        EXPECT_EQ(keeper.MakeUniqueFilename(wxString::FromUTF8(c.wanted)), wxString::FromUTF8(c.expected))
            << c.wanted;
    }
}

TEST(FolderKeeper, AddingTheSameNameAgainNeverReplacesAFile)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    std::vector<Resource*> added;
    for (const char* content : {"one", "two", "three"}) {
        // The same name added three times gives three distinct stored names, and each file keeps
        // its own bytes.
        added.push_back(Add(keeper, source, "image (1).png", content));
    }
    EXPECT_EQ(added[0]->GetFilename(), "image (1).png");
    EXPECT_NE(added[1]->GetFilename(), added[2]->GetFilename());
    EXPECT_EQ(ReadBytes(added[0]->GetFullPath()), "one");
    EXPECT_EQ(ReadBytes(added[1]->GetFullPath()), "two");
    EXPECT_EQ(ReadBytes(added[2]->GetFullPath()), "three");

    // A file in the book that no resource stands for is not overwritten either.
    WriteBytes(keeper.GetTextFolderPath() + "/copy.html", "page copy");
    Resource* chapter = Add(keeper, source, "copy.html", "chapter");
    EXPECT_EQ(chapter->GetFilename(), "copy0001.html");
    EXPECT_EQ(ReadBytes(keeper.GetTextFolderPath() + "/copy.html"), "page copy");
}

TEST(FolderKeeper, NamesTakenByRenameOrFreedByForgettingCountForNewFiles)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    Resource* first = Add(keeper, source, "a.css");
    Add(keeper, source, "b.css");
    // c.css is free here because neither a registered name nor a file in the folders has it.
    EXPECT_EQ(keeper.MakeUniqueFilename("c.css"), "c.css");

    // A registered name whose file is gone from the folder still counts.
    ASSERT_TRUE(first->Rename("c.css"));
    wxRemoveFile(first->GetFullPath());
    EXPECT_EQ(keeper.MakeUniqueFilename("c.css"), "c0001.css");
    // Renaming released a.css, so it is free again.
    EXPECT_EQ(keeper.MakeUniqueFilename("a.css"), "a.css");

    // Forgetting the resource frees its registered name c.css, while b.css, still registered,
    // makes the next b.css become b0001.css.
    keeper.ForgetResource(first);
    EXPECT_EQ(keeper.MakeUniqueFilename("c.css"), "c.css");
    EXPECT_EQ(Add(keeper, source, "b.css")->GetFilename(), "b0001.css");
}

// Each pair must give one NameKey under both the plain C locale and a UTF-8 one, so the folding
// cannot rest on locale-dependent case functions. Adding the second name of a pair must also give
// it a name of its own.
TEST(FolderKeeper, NamesThatDifferOnlyInCaseOrFormAreOneNameUnderEveryLocale)
{
    // Names a file system that ignores case and Unicode form would take
    // for one file: one key, whatever the C library's locale.
    const struct
    {
        const wchar_t* first;
        const wchar_t* second;
    } twins[] = {
        {L"\u00c4b.png", L"\u00e4b.png"},
        {L"A\u0308b.png", L"\u00e4b.png"},                                  // decomposed
        {L"\u039f\u0394\u039f\u03a3.xhtml", L"\u03bf\u03b4\u03bf\u03c2.xhtml"}, // final sigma
        {L"\u039f\u0394\u039f\u03a3.xhtml", L"\u03bf\u03b4\u03bf\u03c3.xhtml"},
        {L"CHAPTER.XHTML", L"chapter.xhtml"},
    };
    // Restores the caller's C locale when the test ends, including when an ASSERT returns early
    // from inside the loop.
    struct LocaleGuard
    {
        std::string saved = setlocale(LC_ALL, nullptr);
        ~LocaleGuard() { setlocale(LC_ALL, saved.c_str()); }
    } guard;
    for (const char* locale : {"C", "C.UTF-8"}) {
        // The test stops if the system lacks this locale rather than comparing under the wrong
        // one.
        ASSERT_NE(setlocale(LC_ALL, locale), nullptr) << locale;
        for (const auto& twin : twins) {
            const wxString first(twin.first);
            const wxString second(twin.second);
            SCOPED_TRACE(std::string(locale) + ": " + first.utf8_string() + " / " + second.utf8_string());
            EXPECT_EQ(FolderKeeper::NameKey(first), FolderKeeper::NameKey(second));

            // The second file gets a name of its own, not the first one's.
            FolderKeeper keeper;
            ScopedTempDir source;
            ASSERT_EQ(Add(keeper, source, first, "first")->GetFilename(), first);
            Resource* added = Add(keeper, source, second, "second");
            // The second file must get a name whose key differs, not just a different spelling of
            // the first name.
            EXPECT_NE(FolderKeeper::NameKey(added->GetFilename()), FolderKeeper::NameKey(first))
                << added->GetFilename().utf8_string();
        }
        // The folding stops short of making these two names one key.
        EXPECT_NE(FolderKeeper::NameKey(L"\u00e4b.png"), FolderKeeper::NameKey(L"ab.png"));
    }
}

TEST(FolderKeeper, MissingSourceStillGivesAResource)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    // The source file was never written, yet the keeper still makes and registers a resource under
    // the wanted name.
    Resource* resource = keeper.AddFile(source.Join("missing.png"), false);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetFilename(), "missing.png");
    EXPECT_EQ(keeper.FindResourceByFilename("missing.png"), resource);
}

TEST(FolderKeeper, AddTellsWhetherTheFileWasCopiedWhole)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    WriteBytes(source.Join("a.png"), "picture");
    bool copied = false;
    // The last argument receives whether the whole file arrived; the empty media type and
    // ByExtension leave type and role to the extension.
    keeper.AddFile(source.Join("a.png"), false, wxString(), FolderKeeper::FileRole::ByExtension, &copied);
    EXPECT_TRUE(copied);

    // A folder that cannot take the file, as on a full disk.
    const wxString images = keeper.GetOebpsFolderPath() + "/Images";
    // Replacing the Images folder with a plain file of the same path makes the next copy into it
    // fail, as a full disk would.
    ASSERT_TRUE(wxFileName::Rmdir(images, wxPATH_RMDIR_RECURSIVE));
    WriteBytes(images, "not a folder");
    keeper.AddFile(source.Join("a.png"), false, wxString(), FolderKeeper::FileRole::ByExtension, &copied);
    EXPECT_FALSE(copied);
    // A missing source also reports false.
    keeper.AddFile(source.Join("missing.png"), false, wxString(), FolderKeeper::FileRole::ByExtension, &copied);
    EXPECT_FALSE(copied);
}

TEST(FolderKeeper, AddingToThePackageEntersManifestAndSpine)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    // Adding to the package enters the file into the manifest with a path relative to OEBPS, and
    // enters chapters into the spine.
    Resource* chapter = Add(keeper, source, "ch1.html", "<p/>", true);
    Add(keeper, source, "a.css", "p{}", true);
    // Added with toPackage false, the file stays out of the OPF text entirely.
    Add(keeper, source, "quiet.html", "<p/>", false);
    OPFResource* opf = keeper.GetOpfResource();
    wxString text = opf->GetText();
    EXPECT_TRUE(text.Contains("href=\"Text/ch1.html\"")) << text;
    EXPECT_TRUE(text.Contains("href=\"Styles/a.css\"")) << text;
    EXPECT_FALSE(text.Contains("quiet.html")) << text;
    // The stylesheet is in the manifest but not the spine, so the chapter alone holds index 0.
    EXPECT_EQ(opf->GetSpineIDRefs().size(), 1u);
    EXPECT_EQ(opf->GetSpineIndex(*chapter), 0);
}

TEST(FolderKeeper, AGivenMediaTypeIsTheManifestItemsAndAPageMapStaysOutOfTheSpine)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    const std::string pageMap = "<page-map xmlns=\"http://www.idpf.org/2007/opf\"/>";
    WriteBytes(source.Join("page-map.xml"), pageMap);
    // The given media type replaces the one the extension would give, and NotChapter keeps this
    // .xml file out of the spine even though .xml counts as a chapter by extension.
    Resource* map = keeper.AddFile(source.Join("page-map.xml"), true, "application/oebps-page-map+xml",
                                   FolderKeeper::FileRole::NotChapter);
    Add(keeper, source, "plain.xml", "<a/>", true);
    const wxString text = keeper.GetOpfResource()->GetText();
    // The manifest item's id is the file name itself.
    EXPECT_TRUE(text.Contains("href=\"Misc/page-map.xml\" id=\"page-map.xml\" "
                              "media-type=\"application/oebps-page-map+xml\" />"))
        << text;
    EXPECT_EQ(ReadBytes(map->GetFullPath()), pageMap);
    // Only the plain XML file, a chapter by its extension, reads in the spine.
    EXPECT_EQ(keeper.GetOpfResource()->GetSpineIDRefs().size(), 1u);
}

// The spine is reversed by hand after the adds. ListHtmlResources(true) must then follow the
// spine, putting a.html before b.html, and place the chapter outside the spine last. With false it
// still lists all three.
TEST(FolderKeeper, ChaptersInReadingOrder)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    Resource* outside = Add(keeper, source, "appendix.html", "x", false);
    Resource* second = Add(keeper, source, "b.html", "x", true);
    Resource* first = Add(keeper, source, "a.html", "x", true);
    OPFResource* opf = keeper.GetOpfResource();
    wxArrayString order = opf->GetSpineIDRefs();
    ASSERT_EQ(order.size(), 2u);
    wxArrayString reversed;
    reversed.Add(order[1]);
    reversed.Add(order[0]);
    opf->ClearSpine();
    opf->AppendSpineItemrefs(reversed);

    std::vector<HTMLResource*> chapters = keeper.ListHtmlResources(true);
    ASSERT_EQ(chapters.size(), 3u);
    EXPECT_EQ(chapters[0], first);
    EXPECT_EQ(chapters[1], second);
    EXPECT_EQ(chapters[2], outside);
    EXPECT_EQ(keeper.ListHtmlResources(false).size(), 3u);
}

TEST(FolderKeeper, ForgetAndSortAndFonts)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    // ListFontResources(true) sorts by name with upper case first, so Z.ttf leads a.otf and b.ttf;
    // both .otf and .ttf count as fonts.
    Resource* b = Add(keeper, source, "b.ttf");
    Resource* a = Add(keeper, source, "a.otf");
    Resource* capital = Add(keeper, source, "Z.ttf");
    std::vector<FontResource*> fonts = keeper.ListFontResources(true);
    ASSERT_EQ(fonts.size(), 3u);
    EXPECT_EQ(static_cast<Resource*>(fonts[0]), capital);
    EXPECT_EQ(static_cast<Resource*>(fonts[1]), a);
    EXPECT_EQ(static_cast<Resource*>(fonts[2]), b);

    // Forgetting drops the resource from both lookups, but its file stays on disk and the object
    // still answers for its name.
    keeper.ForgetResource(a);
    EXPECT_EQ(keeper.FindResourceById(a->GetIdentifier()), nullptr);
    EXPECT_EQ(keeper.FindResourceByFilename("a.otf"), nullptr);
    EXPECT_TRUE(PathExists(a->GetFullPath()));
    EXPECT_EQ(a->GetFilename(), "a.otf");
}

TEST(FolderKeeper, RenamedFileKeepsItsPlaceInThePackage)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    Add(keeper, source, "one.html", "x", true);
    Resource* chapter = Add(keeper, source, "two.html", "x", true);
    Add(keeper, source, "three.html", "x", true);
    ASSERT_TRUE(chapter->Rename("2 renamed.html"));
    // RegisterRenamedFile, given the new name and then the old one, returns the renamed resource
    // and changes the OPF in place: the chapter keeps spine index 1 and the old name is gone from
    // the OPF text.
    Resource* registered = keeper.RegisterRenamedFile("2 renamed.html", "two.html", true);
    EXPECT_EQ(registered, chapter);

    OPFResource* opf = keeper.GetOpfResource();
    wxArrayString names = opf->GetSpineOrderFilenames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "2 renamed.html");
    EXPECT_EQ(opf->GetSpineIndex(*chapter), 1);
    EXPECT_FALSE(opf->GetText().Contains("two.html"));
    EXPECT_EQ(keeper.ListHtmlResources(true)[1], chapter);
}

// When the keeper is destroyed, the registered files (the two added ones, and the OPF and NCX too,
// as only container.xml is left of the keeper's files) are deleted. The unregistered copy and the
// folder tree remain.
TEST(FolderKeeper, DestructionRemovesRegisteredFilesAndKeepsTheTree)
{
    wxString main;
    wxString unregistered;
    {
        FolderKeeper keeper;
        ScopedTempDir source;
        main = keeper.GetMainFolderPath();
        Add(keeper, source, "a.html");
        Add(keeper, source, "b.png");
        // A file the keeper never registered, so it must survive destruction.
        unregistered = keeper.GetTextFolderPath() + "/a.html.copy.html";
        WriteBytes(unregistered, "copy");
    }
    wxArrayString left = ListFilesRecursive(main);
    ASSERT_EQ(left.size(), 2u);
    left.Sort();
    EXPECT_EQ(left[0], main + "/META-INF/container.xml");
    EXPECT_EQ(left[1], unregistered);
    EXPECT_TRUE(wxFileName::DirExists(main + "/OEBPS/Images"));
}

TEST(FolderKeeper, AddingManyFilesAtOnceMatchesAddingThemOneByOne)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    WriteBytes(source.Join("ch.html"), "<p/>");
    WriteBytes(source.Join("a b.png"), "png");
    WriteBytes(source.Join("a_b.png"), "png");
    wxArrayString paths;
    for (const char* name : {"ch.html", "ch.html", "a b.png", "a_b.png"}) {
        paths.Add(source.Join(name));
    }
    // The batch gives one resource per path, in order: the repeated ch.html becomes ch0001.html
    // and both chapters join the spine in order. "a b.png" and "a_b.png" would share the manifest
    // id a_b.png, so one of them is given a _1 suffix.
    std::vector<Resource*> added = keeper.AddFiles(paths, true);
    ASSERT_EQ(added.size(), 4u);
    EXPECT_EQ(added[0]->GetFilename(), "ch.html");
    EXPECT_EQ(added[1]->GetFilename(), "ch0001.html");

    OPFResource* opf = keeper.GetOpfResource();
    wxArrayString spine = opf->GetSpineOrderFilenames();
    ASSERT_EQ(spine.size(), 2u);
    EXPECT_EQ(spine[0], "ch.html");
    EXPECT_EQ(spine[1], "ch0001.html");
    wxString text = opf->GetText();
    EXPECT_TRUE(text.Contains("id=\"a_b.png\"")) << text;
    EXPECT_TRUE(text.Contains("id=\"a_b.png_1\"")) << text;
}

// A file that appears in Styles after the first add, or a .css file written into Text, still
// blocks its name. The check looks in every book folder, not just the one the extension chooses.
// It reads the disk at each add, so once the stray file is deleted its name is free again.
TEST(FolderKeeper, AFileThatAppearsInABookFolderBetweenTwoAddsIsNotOverwritten)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    Resource* first = Add(keeper, source, "first.css");
    ASSERT_NE(first, nullptr);
    // Taking the folder from the first stored file gives the Styles path without a getter for it.
    const wxString styles = first->GetFullPath().BeforeLast('/');
    // Files no resource stands for, written beside the book's own after the first add.
    WriteBytes(styles + "/stray.css", "stray");
    WriteBytes(styles.BeforeLast('/') + "/Text/other.css", "other");
    Resource* stray = Add(keeper, source, "stray.css", "added");
    Resource* other = Add(keeper, source, "other.css", "added");
    EXPECT_EQ(stray->GetFilename(), "stray0001.css");
    EXPECT_EQ(other->GetFilename(), "other0001.css");
    EXPECT_EQ(ReadBytes(styles + "/stray.css"), "stray");
    EXPECT_EQ(ReadBytes(styles + "/stray0001.css"), "added");
    // Once gone, the name is free again.
    ASSERT_TRUE(wxRemoveFile(styles + "/stray.css"));
    EXPECT_EQ(Add(keeper, source, "stray.css", "again")->GetFilename(), "stray.css");
}

TEST(FolderKeeper, ScratchFilesAreMovedInUnderUniqueNames)
{
    FolderKeeper keeper;
    ScopedTempDir source;
    Add(keeper, source, "taken.css", "registered");
    // A file in the book that no resource stands for, there before the batch.
    WriteBytes(keeper.GetTextFolderPath() + "/stray.xhtml", "stray");
    WriteBytes(source.Join("a/ch.xhtml"), "first");
    WriteBytes(source.Join("b/ch.xhtml"), "second");
    WriteBytes(source.Join("stray.xhtml"), "chapter");
    WriteBytes(source.Join("taken.css"), "sheet");
    WriteBytes(source.Join("page-map.xml"), "<page-map/>");
    // Each entry is a path, optionally with a role. The two ch.xhtml from different folders
    // collide in Text, and page-map.xml is given NotChapter.
    const std::vector<FolderKeeper::ScratchFile> files = {
        {source.Join("a/ch.xhtml")},
        {source.Join("b/ch.xhtml")},
        {source.Join("stray.xhtml")},
        {source.Join("taken.css")},
        {source.Join("page-map.xml"), FolderKeeper::FileRole::NotChapter},
        {source.Join("missing.png")},
    };

    std::vector<bool> whole;
    // whole is filled in step with added, telling for each file whether it arrived complete.
    const std::vector<Resource*> added = keeper.AddScratchFiles(files, whole);

    ASSERT_EQ(added.size(), files.size());
    const std::vector<std::pair<wxString, std::string>> expected = {
        {"OEBPS/Text/ch.xhtml", "first"},        {"OEBPS/Text/ch0001.xhtml", "second"},
        {"OEBPS/Text/stray0001.xhtml", "chapter"}, {"OEBPS/Styles/taken0001.css", "sheet"},
        {"OEBPS/Misc/page-map.xml", "<page-map/>"},
    };
    // Only the five real sources are checked here; the missing one is checked by itself
    // afterwards.
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first.utf8_string());
        EXPECT_TRUE(whole[i]);
        EXPECT_EQ(Relative(keeper, added[i]), expected[i].first);
        EXPECT_EQ(ReadBytes(added[i]->GetFullPath()), expected[i].second);
        // The source is gone after the add, so scratch files are moved rather than copied.
        EXPECT_FALSE(PathExists(files[i].path)) << "moved, not copied";
    }
    EXPECT_FALSE(whole.back()) << "a missing source arrives as no file";
    EXPECT_EQ(ReadBytes(keeper.GetTextFolderPath() + "/stray.xhtml"), "stray");
    // With NotChapter, the .xml file becomes a misc text resource instead of a chapter.
    EXPECT_EQ(added[4]->Type(), Resource::MiscTextResourceType);
}

// A rename cannot cross file systems, so a scratch file held elsewhere must still arrive whole by
// another route, and the test checks that its bytes arrive in the book.
TEST(FolderKeeper, AScratchFileOnAnotherFileSystemIsCopiedIn)
{
    // Memory-backed, so on another file system than the book's folder here.
    const wxString other = "/dev/shm";
    // Skipped where no writable memory-backed folder exists, since then there is no second file
    // system to move from.
    if (!wxFileName::DirExists(other) || !wxFileName::IsDirWritable(other)) {
        GTEST_SKIP() << "no second file system to move from";
    }
    FolderKeeper keeper;
    // The process id in the name keeps test runs on the same machine from sharing a scratch file.
    const wxString path = other + wxString::Format("/quillery-scratch-%lu.css", wxGetProcessId());
    WriteBytes(path, "sheet");
    std::vector<bool> whole;
    const std::vector<Resource*> added = keeper.AddScratchFiles({{path}}, whole);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(whole[0]);
    EXPECT_EQ(ReadBytes(added[0]->GetFullPath()), "sheet");
    // The source is deleted in case it was copied rather than moved, so nothing is left behind in
    // the shared folder.
    wxRemoveFile(path);
}
