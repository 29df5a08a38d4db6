// Small books whose package names its files in ways that archives and
// readers accept but that differ from the archive's own entry names (another
// Unicode form, a path from the container's root, ".." above it), whose
// files share a name apart from case or Unicode form, that use remote
// resources, or that link to the package document or to a file no manifest
// item holds; each opened and saved as the File commands do.
#include <functional>
#include <set>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <wx/regex.h>

#include "BookModel/FolderKeeper.h"
#include "Exporters/EpubCheckRunner.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "SourceUpdates/ReferencePaths.h"
#include "Util/UnicodeNormalForm.h"
#include "Util/UriText.h"
#include "Xml/DomUtil.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::kDcNamespace;
using EpubTest::kOpfNamespace;
using EpubTest::kPng;
using EpubTest::RoundTrip;

namespace {

const std::string Declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string XhtmlNs = "http://www.w3.org/1999/xhtml";
// "ü" composed (as the archive holds it) and decomposed (as the package spells it).
const std::string UmlautNfc = "\xc3\xbc";
const std::string UmlautNfdHref = "u%CC%88";
const std::string ENfc = "\xc3\xa9";
const std::string ENfd = "e\xcc\x81";

using Item = EpubTest::ManifestItem;

/// An EPUB 3 book whose package is EPUB/package.opf, with the items, the
/// spine's ids in order, an NCX (EPUB/toc.ncx) of the entries and a
/// navigation document (EPUB/nav.xhtml) of the entries too; `metadata` goes
/// at the end of the metadata. The content files are set by the caller.
BookFiles Book(const std::vector<Item>& items, const std::vector<std::string>& spine,
               const std::vector<std::pair<std::string, std::string>>& toc,
               const std::string& metadata = std::string(), const std::string& navExtra = std::string())
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("EPUB/package.opf"));
    std::string manifest = "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
                           "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
                           "properties=\"nav\"/>\n";
    manifest += EpubTest::ManifestItems(items);
    const std::string itemrefs = EpubTest::SpineItemrefs(spine);
    files.Set("EPUB/package.opf",
              Declaration + "<package xmlns=\"" + kOpfNamespace +
                  "\" version=\"3.0\" unique-identifier=\"uid\">\n  <metadata xmlns:dc=\"" + kDcNamespace +
                  "\">\n    <dc:identifier id=\"uid\">urn:uuid:" + EpubTest::kUuid +
                  "</dc:identifier>\n    <dc:title>Names</dc:title>\n    <dc:language>en</dc:language>\n"
                  "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n" +
                  metadata + "  </metadata>\n  <manifest>\n" + manifest + "  </manifest>\n  <spine toc=\"ncx\">\n" +
                  itemrefs + "  </spine>\n</package>\n");
    files.Set("EPUB/toc.ncx", EpubTest::Ncx(std::string("urn:uuid:") + EpubTest::kUuid, toc));
    std::string links;
    for (const auto& [label, href] : toc) {
        links += "<li><a href=\"" + href + "\">" + label + "</a></li>";
    }
    files.Set("EPUB/nav.xhtml", Declaration + "<!DOCTYPE html>\n<html xmlns=\"" + XhtmlNs +
                                    "\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>Contents</title>"
                                    "</head><body><nav epub:type=\"toc\"><ol>" + links + "</ol></nav>" + navExtra +
                                    "</body></html>\n");
    return files;
}

std::string Page(const std::string& title, const std::string& body, const std::string& head = std::string())
{
    return Declaration + "<!DOCTYPE html>\n<html xmlns=\"" + XhtmlNs + "\"><head><title>" + title + "</title>" +
           head + "</head><body>" + body + "</body></html>\n";
}

Item Chapter(const std::string& id, const std::string& href, const std::string& properties = std::string())
{
    return {id, href, "application/xhtml+xml", properties};
}

Item Png(const std::string& id, const std::string& href)
{
    return {id, href, "image/png", ""};
}

/// The package names the chapter in decomposed form; the archive holds it composed.
BookFiles DecomposedHref()
{
    const std::string href = "content_" + UmlautNfdHref + "_001.xhtml";
    BookFiles files = Book({Chapter("c1", href)}, {"c1"}, {{"One", href}});
    files.Set("EPUB/content_" + UmlautNfc + "_001.xhtml", Page("One", "<p>Gr" + UmlautNfc + "n und gut.</p>"));
    return files;
}

/// The package names the chapter from the container's root.
BookFiles AbsoluteHref()
{
    BookFiles files = Book({Chapter("c1", "/EPUB/content_001.xhtml")}, {"c1"}, {{"One", "content_001.xhtml"}});
    files.Set("EPUB/content_001.xhtml", Page("One", "<p>From the root.</p>"));
    return files;
}

/// The package and the NCX name the chapter by ".." segments above the root.
BookFiles ClimbingHref()
{
    BookFiles files = Book({Chapter("c1", "../../EPUB/x.xhtml")}, {"c1"}, {{"One", "../../EPUB/x.xhtml"}});
    files.Set("EPUB/x.xhtml", Page("One", "<p>Climbed and back.</p>"));
    return files;
}

/// Chapters and pictures in two folders whose names differ only in case.
BookFiles CaseTwins()
{
    BookFiles files = Book({Chapter("a", "a/Ch.xhtml"), Chapter("b", "b/ch.xhtml"), Png("pa", "a/Pic.png"),
                            Png("pb", "b/pic.png")},
                           {"a", "b"}, {{"A", "a/Ch.xhtml"}, {"B", "b/ch.xhtml"}});
    files.Set("EPUB/a/Ch.xhtml",
              Page("A", "<p>Upper.</p><p><img src=\"Pic.png\" alt=\"a\"/><a href=\"../b/ch.xhtml\">b</a></p>"));
    files.Set("EPUB/b/ch.xhtml",
              Page("B", "<p>Lower.</p><p><img src=\"pic.png\" alt=\"b\"/><a href=\"../a/Ch.xhtml\">a</a></p>"));
    files.Set("EPUB/a/Pic.png", kPng);
    files.Set("EPUB/b/pic.png", kPng);
    return files;
}

/// Chapters and pictures in two folders whose names differ only in Unicode form.
BookFiles FormTwins()
{
    const std::string composed = "caf" + ENfc;
    const std::string decomposed = "caf" + ENfd;
    BookFiles files = Book({Chapter("a", "a/" + composed + ".xhtml"), Chapter("b", "b/" + decomposed + ".xhtml"),
                            Png("pa", "a/" + composed + ".png"), Png("pb", "b/" + decomposed + ".png")},
                           {"a", "b"}, {{"A", "a/" + composed + ".xhtml"}, {"B", "b/" + decomposed + ".xhtml"}});
    files.Set("EPUB/a/" + composed + ".xhtml",
              Page("A", "<p>Composed.</p><p><img src=\"" + composed + ".png\" alt=\"a\"/></p>"));
    files.Set("EPUB/b/" + decomposed + ".xhtml",
              Page("B", "<p>Decomposed.</p><p><img src=\"" + decomposed + ".png\" alt=\"b\"/></p>"));
    files.Set("EPUB/a/" + composed + ".png", kPng);
    files.Set("EPUB/b/" + decomposed + ".png", kPng);
    return files;
}

/// A remote font, audio stream and video stream, used by a chapter that says so.
BookFiles RemoteResources()
{
    BookFiles files = Book({Chapter("c1", "c1.xhtml", "remote-resources"), {"css", "style.css", "text/css", ""},
                            {"font", "https://example.org/font", "font/woff", ""},
                            {"audio", "https://example.org/stream.mp3", "audio/mpeg", ""},
                            {"video", "https://example.org/stream.mp4", "video/mp4", ""}},
                           {"c1"}, {{"One", "c1.xhtml"}});
    files.Set("EPUB/style.css",
              "@font-face { font-family: \"Remote\"; src: url(\"https://example.org/font\"); }\n"
              "p { font-family: \"Remote\", serif; }\n");
    files.Set("EPUB/c1.xhtml",
              Page("One",
                   "<p>Listen and watch.</p><audio src=\"https://example.org/stream.mp3\" controls=\"controls\">"
                   "<p>No audio.</p></audio><video src=\"https://example.org/stream.mp4\" controls=\"controls\">"
                   "<p>No video.</p></video>",
                   "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>"));
    return files;
}

/// A navigation document that links into the package document.
BookFiles NavLinkToPackage()
{
    BookFiles files = Book({Chapter("c1", "c1.xhtml")}, {"c1"}, {{"One", "c1.xhtml"}}, std::string(),
                           "<nav epub:type=\"landmarks\"><ol><li><a epub:type=\"bodymatter\" "
                           "href=\"package.opf#epubcfi(/6/2!/4/2)\">Start</a></li></ol></nav>");
    files.Set("EPUB/c1.xhtml", Page("One", "<p>Start here.</p>"));
    return files;
}

/// A metadata link to an ONIX record that no manifest item holds.
BookFiles MetadataRecord()
{
    BookFiles files = Book({Chapter("c1", "c1.xhtml")}, {"c1"}, {{"One", "c1.xhtml"}},
                           "    <link href=\"onix.xml\" rel=\"record\" media-type=\"application/xml\" "
                           "properties=\"onix\"/>\n");
    files.Set("EPUB/c1.xhtml", Page("One", "<p>Recorded.</p>"));
    files.Set("EPUB/onix.xml", Declaration + "<ONIXMessage release=\"3.0\" xmlns=\"http://ns.editeur.org/onix/3.0/"
                                             "reference\"><Header><Sender><SenderName>Names</SenderName></Sender>"
                                             "<SentDateTime>20200101</SentDateTime></Header></ONIXMessage>\n");
    return files;
}

/// Two chapters and a style sheet that the manifest names with `itemPrefix`
/// before each file's path from EPUB/, and that the NCX, the guide and the
/// first chapter's link and anchor name with `referencePrefix`.
BookFiles SpeltReferences(const std::string& itemPrefix, const std::string& referencePrefix)
{
    const std::string first = referencePrefix + "content_001.xhtml";
    BookFiles files = Book({Chapter("c1", itemPrefix + "content_001.xhtml"),
                            Chapter("c2", itemPrefix + "content_002.xhtml"),
                            {"css", itemPrefix + "css/s.css", "text/css", ""}},
                           {"c1", "c2"}, {{"One", first}, {"Two", referencePrefix + "content_002.xhtml"}});
    files.Replace("EPUB/package.opf", "</spine>\n",
                  "</spine>\n  <guide>\n    <reference type=\"text\" title=\"Start\" href=\"" + first +
                      "\"/>\n  </guide>\n");
    files.Set("EPUB/content_001.xhtml",
              Page("One", "<p>Read on in <a href=\"" + referencePrefix + "content_002.xhtml#end\">two</a>.</p>",
                   "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + referencePrefix + "css/s.css\"/>"));
    files.Set("EPUB/content_002.xhtml", Page("Two", "<p id=\"end\">The end.</p>"));
    files.Set("EPUB/css/s.css", "p { margin: 0; }\n");
    return files;
}

/// The saved book's NCX, guide and first chapter name the files where they went.
void CheckSpeltReferences(const RoundTrip& saved)
{
    const wxString ncx = saved.Entry("OEBPS/toc.ncx");
    EXPECT_TRUE(ncx.Contains("src=\"Text/content_001.xhtml\"")) << ncx;
    const wxString opf = saved.Entry("OEBPS/content.opf");
    EXPECT_TRUE(opf.Contains("<reference href=\"Text/content_001.xhtml\" title=\"Start\"")) << opf;
    const wxString chapter = saved.Entry("OEBPS/Text/content_001.xhtml");
    EXPECT_TRUE(chapter.Contains("href=\"../Styles/s.css\"")) << chapter;
    EXPECT_TRUE(chapter.Contains("href=\"../Text/content_002.xhtml#end\"")) << chapter;
}

/// A chapter that shows a picture no item lists by a name with a query.
BookFiles QueriedImage()
{
    BookFiles files = Book({Chapter("c1", "c1.xhtml")}, {"c1"}, {{"One", "c1.xhtml"}});
    files.Set("EPUB/c1.xhtml", Page("One", "<p><img src=\"pics/a.png?v=1\" alt=\"pic\"/></p>"));
    files.Set("EPUB/pics/a.png", kPng);
    return files;
}

std::set<wxString> ErrorCodes(const EpubCheckRunner::Report& report)
{
    std::set<wxString> codes;
    for (const wxString& code : EpubCheckRunner::ProblemCodes(report)) {
        codes.insert(code);
    }
    return codes;
}

/// A chapter that shows a picture and links to a page that the archive holds but no item lists.
BookFiles UnlistedFiles()
{
    BookFiles files = Book({Chapter("c1", "c1.xhtml")}, {"c1"}, {{"One", "c1.xhtml"}});
    files.Set("EPUB/c1.xhtml",
              Page("One", "<p><img src=\"pics/unlisted.png\" alt=\"pic\"/> <a href=\"aside.xhtml#n1\">Aside</a></p>"));
    files.Set("EPUB/pics/unlisted.png", kPng);
    files.Set("EPUB/aside.xhtml", Page("Aside", "<p id=\"n1\">Aside.</p>"));
    return files;
}

/// Pictures no item lists, named from the container's root, and only
/// through a page no item lists either.
BookFiles UnlistedNamedEveryWay()
{
    BookFiles files = Book({Chapter("c1", "text/c1.xhtml")}, {"c1"}, {{"One", "text/c1.xhtml"}});
    files.Set("EPUB/text/c1.xhtml",
              Page("One", "<p><img src=\"../img/u1.png\" alt=\"one\"/> <img src=\"/EPUB/img/root.png\" alt=\"root\"/> "
                          "<a href=\"aside.xhtml\">Aside</a></p>"));
    files.Set("EPUB/text/aside.xhtml", Page("Aside", "<p><img src=\"../img/deep.png\" alt=\"deep\"/></p>"));
    for (const char* name : {"EPUB/img/u1.png", "EPUB/img/root.png", "EPUB/img/deep.png"}) {
        files.Set(name, kPng);
    }
    return files;
}

void CheckUnlistedNamedEveryWay(const RoundTrip& saved)
{
    const wxString chapter = saved.Entry("OEBPS/Text/c1.xhtml");
    for (const char* moved :
         {"src=\"../Images/u1.png\"", "src=\"../Images/root.png\"", "href=\"../Misc/aside.xhtml\""}) {
        EXPECT_TRUE(chapter.Contains(moved)) << moved << "\n" << chapter;
    }
    const wxString aside = saved.Entry("OEBPS/Misc/aside.xhtml");
    EXPECT_TRUE(aside.Contains("src=\"../Images/deep.png\"")) << aside;
}

/// Drawings that differ only in the Unicode form of their names: the
/// manifest lists the decomposed one, the composed one lies beside it
/// unlisted, and the chapter shows both.
BookFiles UnlistedFormTwin()
{
    BookFiles files = Book({Chapter("c1", "c1.xhtml"), {"pd", "pics/caf" + ENfd + ".svg", "image/svg+xml", ""}},
                           {"c1"}, {{"One", "c1.xhtml"}});
    files.Set("EPUB/c1.xhtml", Page("Twins", "<p><img src=\"pics/caf" + ENfc + ".svg\" alt=\"composed\"/> "
                                             "<img src=\"pics/caf" + ENfd + ".svg\" alt=\"decomposed\"/></p>"));
    for (const auto& [form, title] :
         std::vector<std::pair<std::string, std::string>>{{ENfc, "composed"}, {ENfd, "decomposed"}}) {
        files.Set("EPUB/pics/caf" + form + ".svg",
                  Declaration + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><title>" +
                      title + "</title><rect width=\"10\" height=\"10\"/></svg>\n");
    }
    return files;
}

void CheckUnlistedFormTwin(const RoundTrip& saved)
{
    // Each picture of the chapter is its own file still.
    const wxString chapter = saved.Entry("OEBPS/Text/c1.xhtml");
    wxRegEx image("<img [^>]*>");
    wxRegEx src("src=\"([^\"]+)\"");
    wxRegEx alt("alt=\"([a-z]+)\"");
    size_t found = 0;
    for (wxString rest = chapter; image.Matches(rest); ++found) {
        size_t start = 0;
        size_t length = 0;
        image.GetMatch(&start, &length, 0);
        const wxString tag = rest.Mid(start, length);
        ASSERT_TRUE(src.Matches(tag) && alt.Matches(tag)) << tag;
        const wxString target = ReferencePaths::NormalisePath("OEBPS/Text/" + PercentDecode(src.GetMatch(tag, 1)));
        const std::string shown = saved.Entry(target.utf8_string()).utf8_string();
        EXPECT_NE(shown.find("<title>" + alt.GetMatch(tag, 1).utf8_string() + "</title>"), std::string::npos)
            << target << "\n" << shown;
        rest = rest.Mid(start + length);
    }
    EXPECT_EQ(found, 2u) << chapter;
}

/// A link to a server by a network-path reference, whose path is also a file of the container.
BookFiles NetworkPath()
{
    BookFiles files = Book({Chapter("c1", "c1.xhtml")}, {"c1"}, {{"One", "c1.xhtml"}});
    files.Set("EPUB/c1.xhtml", Page("One", "<p><a href=\"//EPUB/c1.xhtml\">On a server</a>.</p>"));
    return files;
}

// What every row must show of its saved book.
void CheckSavedBook(const RoundTrip& trip, const std::vector<std::string>& sourceChapters,
                    const std::vector<const char*>& savedEntries, const wxString& warning)
{
    // The user hears of the one mend the import made, if any, as the book opens.
    EXPECT_TRUE(trip.told.empty()) << wxJoin(trip.told, '\n').utf8_string();
    EXPECT_EQ(wxJoin(trip.outcome.warnings, '\n'), warning);

    // Every chapter of the reading order is there, parses, and reads as the file the source named.
    ASSERT_EQ(trip.package.spinePaths.size(), sourceChapters.size()) << wxJoin(trip.package.spine, ' ');
    for (size_t i = 0; i < trip.package.spinePaths.size(); ++i) {
        const std::string chapter = trip.Entry(trip.package.spinePaths[i].utf8_string()).utf8_string();
        ASSERT_FALSE(chapter.empty()) << trip.package.spinePaths[i];
        EXPECT_TRUE(DomUtil::IsWellFormed(wxString::FromUTF8(chapter))) << chapter;
        const std::string source = trip.sourceEntries.at(sourceChapters[i]);
        EXPECT_EQ(EpubTest::VisibleText(chapter), EpubTest::VisibleText(source)) << chapter;
    }
    EXPECT_EQ(wxJoin(EpubTest::ReferencesBrokenBySave(trip.sourceEntries, trip.entries), '\n').utf8_string(), "");
    EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(trip.entries), '\n').utf8_string(), "");
    for (const char* entry : savedEntries) {
        EXPECT_EQ(trip.entries.count(entry), 1u) << entry;
    }
    // No two entries would be one file where case and Unicode form do not count.
    std::set<wxString> folded;
    for (const auto& entry : trip.entries) {
        EXPECT_TRUE(folded.insert(FolderKeeper::NameKey(wxString::FromUTF8(entry.first))).second) << entry.first;
    }
}

} // namespace

TEST(ImportEpubFileNamesTest, EveryFileTheBookNamesIsKeptUnderADistinctNameAndEveryReferenceFollows)
{
    using Check = std::function<void(const RoundTrip&)>;
    const Check nothingMore = [](const RoundTrip&) {};
    const struct
    {
        const char* name;
        BookFiles files;
        std::vector<std::string> sourceChapters; ///< the archive's files of the reading order
        std::vector<const char*> savedEntries;   ///< entries the saved book must hold
        Check check;
        const char* warning = ""; ///< every warning of the import
    } books[] = {
        {"decomposed-href", DecomposedHref(), {"EPUB/content_" + UmlautNfc + "_001.xhtml"}, {}, nothingMore},
        {"absolute-href", AbsoluteHref(), {"EPUB/content_001.xhtml"}, {"OEBPS/Text/content_001.xhtml"},
         nothingMore},
        {"climbing-href", ClimbingHref(), {"EPUB/x.xhtml"}, {"OEBPS/Text/x.xhtml"}, nothingMore},
        {"root-references", SpeltReferences("/EPUB/", "/EPUB/"),
         {"EPUB/content_001.xhtml", "EPUB/content_002.xhtml"}, {"OEBPS/Styles/s.css"}, CheckSpeltReferences},
        {"climbing-references", SpeltReferences("../EPUB/", "../../../EPUB/"),
         {"EPUB/content_001.xhtml", "EPUB/content_002.xhtml"}, {"OEBPS/Styles/s.css"}, CheckSpeltReferences},
        {"plain-items-climbing-references", SpeltReferences("", "../../EPUB/"),
         {"EPUB/content_001.xhtml", "EPUB/content_002.xhtml"}, {"OEBPS/Styles/s.css"}, CheckSpeltReferences},
        {"queried-image", QueriedImage(), {"EPUB/c1.xhtml"}, {"OEBPS/Images/a.png"},
         [](const RoundTrip& saved) {
             const wxString chapter = saved.Entry("OEBPS/Text/c1.xhtml");
             EXPECT_TRUE(chapter.Contains("src=\"../Images/a.png?v=1\"")) << chapter;
         },
         "The file \"EPUB/pics/a.png\" is named by the book's files but not listed in the package document's "
         "manifest; it was kept in the book, still outside the manifest."},
        {"case-twins", CaseTwins(), {"EPUB/a/Ch.xhtml", "EPUB/b/ch.xhtml"}, {"OEBPS/Text/Ch.xhtml"}, nothingMore},
        {"form-twins", FormTwins(), {"EPUB/a/caf" + ENfc + ".xhtml", "EPUB/b/caf" + ENfd + ".xhtml"}, {},
         nothingMore},
        {"remote-resources", RemoteResources(), {"EPUB/c1.xhtml"}, {},
         [](const RoundTrip& saved) {
             // Remote items stay as they are.
             const wxString opf = saved.Entry("OEBPS/content.opf");
             for (const char* href :
                  {"https://example.org/font", "https://example.org/stream.mp3", "https://example.org/stream.mp4"}) {
                 EXPECT_TRUE(opf.Contains(wxString("href=\"") + href + "\"")) << href << "\n" << opf;
             }
         }},
        {"nav-link-to-package", NavLinkToPackage(), {"EPUB/c1.xhtml"}, {},
         [](const RoundTrip& saved) {
             const wxString nav = saved.Entry("OEBPS/Text/nav.xhtml");
             EXPECT_TRUE(nav.Contains("href=\"../content.opf#epubcfi(/6/2!/4/2)\"")) << nav;
         }},
        {"unlisted-files", UnlistedFiles(), {"EPUB/c1.xhtml"}, {"OEBPS/Images/unlisted.png", "OEBPS/Misc/aside.xhtml"},
         [](const RoundTrip& saved) {
             const wxString chapter = saved.Entry("OEBPS/Text/c1.xhtml");
             EXPECT_TRUE(chapter.Contains("src=\"../Images/unlisted.png\"")) << chapter;
             EXPECT_TRUE(chapter.Contains("href=\"../Misc/aside.xhtml#n1\"")) << chapter;
         },
         "The file \"EPUB/aside.xhtml\" is named by the book's files but not listed in the package document's "
         "manifest; it was kept in the book, still outside the manifest.\n"
         "The file \"EPUB/pics/unlisted.png\" is named by the book's files but not listed in the package "
         "document's manifest; it was kept in the book, still outside the manifest."},
        {"unlisted-named-from-the-root-and-through-a-page", UnlistedNamedEveryWay(), {"EPUB/text/c1.xhtml"},
         {"OEBPS/Images/u1.png", "OEBPS/Images/root.png", "OEBPS/Images/deep.png", "OEBPS/Misc/aside.xhtml"},
         CheckUnlistedNamedEveryWay,
         "The file \"EPUB/img/root.png\" is named by the book's files but not listed in the package document's "
         "manifest; it was kept in the book, still outside the manifest.\n"
         "The file \"EPUB/img/u1.png\" is named by the book's files but not listed in the package document's "
         "manifest; it was kept in the book, still outside the manifest.\n"
         "The file \"EPUB/text/aside.xhtml\" is named by the book's files but not listed in the package "
         "document's manifest; it was kept in the book, still outside the manifest.\n"
         "The file \"EPUB/img/deep.png\" is named by the book's files but not listed in the package document's "
         "manifest; it was kept in the book, still outside the manifest."},
        {"unlisted-form-twin", UnlistedFormTwin(), {"EPUB/c1.xhtml"}, {}, CheckUnlistedFormTwin,
         "The file \"EPUB/pics/caf\xc3\xa9.svg\" is named by the book's files but not listed in the package "
         "document's manifest; it was kept in the book, still outside the manifest."},
        {"network-path", NetworkPath(), {"EPUB/c1.xhtml"}, {},
         [](const RoundTrip& saved) {
             const wxString chapter = saved.Entry("OEBPS/Text/c1.xhtml");
             EXPECT_TRUE(chapter.Contains("href=\"//EPUB/c1.xhtml\"")) << chapter;
         }},
        {"metadata-record", MetadataRecord(), {"EPUB/c1.xhtml"}, {"OEBPS/Misc/onix.xml"},
         [](const RoundTrip& saved) {
             const wxString opf = saved.Entry("OEBPS/content.opf");
             EXPECT_TRUE(opf.Contains("href=\"Misc/onix.xml\"")) << opf;
             // A linked record is no publication resource: it stays out of the manifest.
             for (const EpubPackageView::ManifestFile& file : saved.package.manifest) {
                 EXPECT_NE(file.path, "OEBPS/Misc/onix.xml");
             }
         }},
    };
    TestSupport::ScopedTempDir dir;
    std::vector<std::pair<std::string, RoundTrip>> saved;
    for (const auto& book : books) {
        SCOPED_TRACE(book.name);
        RoundTrip trip = EpubTest::OpenAndSave(book.files, dir.Path(), book.name);
        // A row that fails stops there; the others are still checked.
        [&] {
            ASSERT_TRUE(trip.outcome.book) << wxJoin(trip.told, '\n').utf8_string();
            ASSERT_TRUE(trip.exported) << trip.failureReason.utf8_string();
            CheckSavedBook(trip, book.sourceChapters, book.savedEntries, wxString::FromUTF8(book.warning));
            book.check(trip);
            saved.emplace_back(book.name, trip);
        }();
    }

    // epubcheck finds no kind of error in a saved book that its source lacked.
    wxString why;
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck comparison skipped: " << why.utf8_string();
    }
    wxArrayString paths;
    for (const auto& [name, trip] : saved) {
        paths.Add(trip.sourcePath);
        paths.Add(trip.path);
    }
    std::map<wxString, EpubCheckRunner::Report> reports = EpubCheckRunner::CheckAll(paths);
    for (const auto& [name, trip] : saved) {
        SCOPED_TRACE(name);
        const EpubCheckRunner::Report& source = reports[trip.sourcePath];
        const EpubCheckRunner::Report& result = reports[trip.path];
        ASSERT_TRUE(source.checked && result.checked) << result.output.utf8_string();
        const std::set<wxString> before = ErrorCodes(source);
        for (const wxString& code : ErrorCodes(result)) {
            EXPECT_EQ(before.count(code), 1u) << code << "\nsource:\n"
                                              << wxJoin(source.problems, '\n').utf8_string() << "\nsaved:\n"
                                              << wxJoin(result.problems, '\n').utf8_string();
        }
    }
}

namespace {

/// A chapter that shows a picture no item lists, its attributes unquoted (or quoted).
BookFiles UnquotedUnlisted(bool unquoted)
{
    BookFiles files = Book({Chapter("c1", "text/c1.xhtml")}, {"c1"}, {{"One", "text/c1.xhtml"}});
    files.Set("EPUB/text/c1.xhtml",
              Page("One", unquoted ? "<p>A picture: <img src=../img/u1.png alt=one></p>"
                                   : "<p>A picture: <img src=\"../img/u1.png\" alt=\"one\"/></p>"));
    files.Set("EPUB/img/u1.png", kPng);
    return files;
}

} // namespace

TEST(ImportEpubFileNamesTest, AnUnlistedPictureNamedByAnUnquotedValueIsKeptAndItsReferenceFollows)
{
    const BookFiles files = UnquotedUnlisted(true);
    const std::string quoted = UnquotedUnlisted(false).Get("EPUB/text/c1.xhtml");
    TestSupport::ScopedTempDir dir;
    const RoundTrip saved = EpubTest::OpenAndSave(files, dir.Path(), "unquoted");
    ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '\n').utf8_string();
    ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();
    EXPECT_EQ(saved.entries.count("OEBPS/Images/u1.png"), 1u);
    const std::string chapter = saved.Entry("OEBPS/Text/c1.xhtml").utf8_string();
    EXPECT_NE(chapter.find("src=\"../Images/u1.png\""), std::string::npos) << chapter;
    EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(saved.entries), '\n').utf8_string(), "");
    // What a reader sees is what the same chapter, quoted, shows.
    EXPECT_EQ(EpubTest::VisibleText(chapter), EpubTest::VisibleText(quoted));
    EpubTest::EpubcheckComparison epubcheck;
    epubcheck.Add(saved, "unquoted");
    epubcheck.ExpectNoMoreErrorsThanSources();
}
