// Packages written in the Open eBook namespace of OEBPS 1.x, with Dublin Core
// 1.0 metadata, are opened as the OPF 2.0 packages they became: the saved book
// keeps every chapter in the source's reading order, its title, author,
// language and identifier, and gains no epubcheck error the source lacked.
#include <gtest/gtest.h>

#include "Exporters/EpubCheckRunner.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;

namespace {

// Checks that packages written in the Open eBook namespace, with Dublin Core 1.0 metadata, open
// and save as OPF 2.0 packages. OebBook and DcMetadata build each variant's files: a plain
// namespace, an OEBPS 1.2 DOCTYPE, a DOCTYPE that declares an entity, lower-case element names and
// a prefixed namespace. The test opens and saves each variant with OpenAndSave, then checks the
// warnings, the reading order three, one, two, each chapter's text, the metadata, and that no
// trace of the old namespaces or DOCTYPE is left. It keeps each source and saved path so that
// epubcheck can then check all of them in one run.
const std::string OebNamespace = "http://openebook.org/namespaces/oeb-package/1.0/";
const std::string Dc10Namespace = "http://purl.org/dc/elements/1.0/";
const std::string Oeb12Doctype =
    "<!DOCTYPE package PUBLIC \"+//ISBN 0-9673008-1-9//DTD OEB 1.2 Package//EN\" "
    "\"http://openebook.org/dtds/oeb-1.2/oebpkg12.dtd\">\n";

/// A book of three chapters whose reading order (three, one, two) is not the
/// order of their file names, with a style sheet; the package at
/// OEBPS/content.opf opens with `packageStart` and holds `metadata`.
BookFiles OebBook(const std::string& packageStart, const std::string& metadata, const std::string& prefix = "")
{
    // An empty prefix gives no colon, so elements stay unprefixed; "oeb" gives "oeb:", as in
    // "<oeb:manifest>". The prefix covers the closing package tag but not its opening tag, which
    // packageStart supplies.
    const std::string p = prefix.empty() ? "" : prefix + ":";
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("OEBPS/content.opf"));
    // The spine lists three, one, two, so a saved order that follows the file names would fail the
    // spine check. The items use the OEB 1 media types text/x-oeb1-document and text/x-oeb1-css.
    files.Set("OEBPS/content.opf",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + packageStart + "\n  " + metadata + "\n  <" + p +
                  "manifest>\n"
                  "    <" + p + "item id=\"one\" href=\"Text/one.html\" media-type=\"text/x-oeb1-document\"/>\n"
                  "    <" + p + "item id=\"two\" href=\"Text/two.html\" media-type=\"text/x-oeb1-document\"/>\n"
                  "    <" + p + "item id=\"three\" href=\"Text/three.html\" media-type=\"text/x-oeb1-document\"/>\n"
                  "    <" + p + "item id=\"css\" href=\"Styles/style.css\" media-type=\"text/x-oeb1-css\"/>\n"
                  "  </" + p + "manifest>\n  <" + p + "spine><" + p + "itemref idref=\"three\"/><" + p +
                  "itemref idref=\"one\"/><" + p + "itemref idref=\"two\"/></" + p + "spine>\n</" + p +
                  "package>\n");
    // Each chapter's heading and paragraph make up the visible text the test expects, such as
    // "Three Opening words." for three.html.
    files.Set("OEBPS/Text/one.html", EpubTest::Chapter("One", "<p>First words.</p>"));
    files.Set("OEBPS/Text/two.html", EpubTest::Chapter("Two", "<p>Second words.</p>"));
    files.Set("OEBPS/Text/three.html", EpubTest::Chapter("Three", "<p>Opening words.</p>"));
    files.Set("OEBPS/Styles/style.css", "p { margin: 0; }\n");
    return files;
}

/// Dublin Core 1.0 metadata in dc-metadata, its elements named as written
/// in `names` (title, creator, identifier, language), with an x-metadata
/// element holding one meta.
std::string DcMetadata(const std::string& prefix, const std::vector<std::string>& names)
{
    const std::string p = prefix.empty() ? "" : prefix + ":";
    // names must hold at least four entries, read by index as title, creator, identifier and
    // language. The identifier's id "isbn" is the one that unique-identifier names in the test.
    // The dc: prefix is always spelled out and never taken from prefix.
    return "<" + p + "metadata><" + p + "dc-metadata xmlns:dc=\"" + Dc10Namespace + "\" xmlns:oebpackage=\"" +
        OebNamespace + "\"><dc:" + names[0] + ">Old Tales</dc:" + names[0] + "><dc:" + names[1] +
        " role=\"aut\" file-as=\"Teller, Anne\">Anne Teller</dc:" + names[1] + "><dc:" + names[2] +
        " id=\"isbn\" scheme=\"ISBN\">0-9673008-1-9</dc:" + names[2] + "><dc:" + names[3] + ">en</dc:" + names[3] +
        "></" + p + "dc-metadata><" + p + "x-metadata><" + p + "meta name=\"generator\" content=\"Old Maker\"/></" +
        p + "x-metadata></" + p + "metadata>";
}

// Oeb12Names uses the capitalised OEBPS 1.2 element names, while LowerCaseNames covers sources
// that write them in lower case.
const std::vector<std::string> Oeb12Names = {"Title", "Creator", "Identifier", "Language"};
const std::vector<std::string> LowerCaseNames = {"title", "creator", "identifier", "language"};

} // namespace

TEST(ImportEpubOebPackage, OebNamespacePackageKeepsItsChaptersOrderAndMetadata)
{
    struct Row
    {
        const char* label;
        BookFiles files;
    };
    // unique-identifier="isbn" names the dc identifier's id, so the main identifier must come out
    // as the ISBN text.
    const std::string oebStart = "<package xmlns=\"" + OebNamespace + "\" unique-identifier=\"isbn\">";
    const std::string prefixedStart = "<oeb:package xmlns:oeb=\"" + OebNamespace + "\" unique-identifier=\"isbn\">";
    // The substr drops the final two characters, ">\n", so that an internal subset can go before
    // the closing bracket: "...dtd\"" + " [<!ENTITY tales \"Tales\">]>\n".
    const std::string entityDoctype =
        Oeb12Doctype.substr(0, Oeb12Doctype.size() - 2) + " [<!ENTITY tales \"Tales\">]>\n";
    BookFiles withEntity = OebBook(entityDoctype + oebStart, DcMetadata("", Oeb12Names));
    // The title becomes "Old &tales;", yet the title check still expects "Old Tales", so the
    // import must expand the entity that the DOCTYPE declares.
    withEntity.Replace("OEBPS/content.opf", ">Old Tales<", ">Old &tales;<");
    const Row rows[] = {
        {"OEB namespace, dc-metadata and x-metadata", OebBook(oebStart, DcMetadata("", Oeb12Names))},
        {"OEB namespace with the OEBPS 1.2 DOCTYPE", OebBook(Oeb12Doctype + oebStart, DcMetadata("", Oeb12Names))},
        {"OEBPS 1.2 DOCTYPE declaring an entity the title uses", withEntity},
        {"OEB namespace, lower-case Dublin Core 1.0 names", OebBook(oebStart, DcMetadata("", LowerCaseNames))},
        {"OEB namespace under a prefix", OebBook(prefixedStart, DcMetadata("oeb", Oeb12Names), "oeb")},
    };
    TestSupport::ScopedTempDir dir;
    EpubTest::RecordingNotifier notifier;
    EpubTest::EpubcheckComparison epubcheck;
    std::vector<std::pair<wxString, wxString>> books;
    // The counter gives each round trip its own name, oeb1 to oeb5, inside the shared temporary
    // folder.
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const EpubTest::RoundTrip book =
            EpubTest::OpenAndSave(row.files, dir.Path(), wxString::Format("oeb%d", ++number));
        // An ASSERT inside the loop returns from the whole test, so a row that fails to open stops
        // the rows after it, and the epubcheck comparison with them.
        ASSERT_TRUE(book.outcome.book) << wxJoin(book.told, '|').utf8_string();
        ASSERT_TRUE(book.exported) << book.failureReason.utf8_string();
        epubcheck.Add(book, row.label);
        books.emplace_back(book.sourcePath, book.path);

        // Nothing was made anew: the user is told of no lost reading order.
        EXPECT_EQ(book.told.size(), 0u) << wxJoin(book.told, '|').utf8_string();
        const wxString warnings = wxJoin(book.outcome.warnings, '\n');
        EXPECT_TRUE(warnings.Contains("was repaired: its elements were in the Open eBook namespace")) << warnings;
        EXPECT_FALSE(warnings.Contains("a new one was made")) << warnings;
        const wxString opf = book.Entry("OEBPS/content.opf");
        // The spine must keep the source's order three, one, two, not the order of the file names.
        EXPECT_EQ(book.package.spine, EpubTest::Names({"three.html", "one.html", "two.html"})) << opf;
        const char* const texts[] = {"Three Opening words.", "One First words.", "Two Second words."};
        // The loop is bounded by both the spine's size and the three expected texts, so a short or
        // long spine never reads past texts. at() throws if a spine path has no entry.
        for (size_t i = 0; i < book.package.spinePaths.size() && i < 3; ++i) {
            EXPECT_EQ(EpubTest::VisibleText(book.entries.at(book.package.spinePaths[i].utf8_string())), texts[i]);
        }
        // The map is copied so that operator[] can be used: a missing field is inserted as empty
        // and then fails its comparison.
        std::map<wxString, wxArrayString> metadata = book.package.metadata;
        EXPECT_EQ(metadata["title"], EpubTest::Names({"Old Tales"})) << opf;
        EXPECT_EQ(metadata["creator"], EpubTest::Names({"Anne Teller"})) << opf;
        EXPECT_EQ(metadata["language"], EpubTest::Names({"en"})) << opf;
        EXPECT_EQ(EpubTest::MainIdentifierOf(opf), "0-9673008-1-9") << opf;
        // OPF 2.0 writes the creator's role as the opf:role attribute.
        EXPECT_TRUE(opf.Contains("opf:role=\"aut\"")) << opf;
        EXPECT_TRUE(opf.Contains("content=\"Old Maker\"")) << opf;
        EXPECT_FALSE(opf.Contains(wxString::FromUTF8(OebNamespace))) << opf;
        EXPECT_FALSE(opf.Contains("<!DOCTYPE")) << opf;
        EXPECT_FALSE(opf.Contains(wxString::FromUTF8(Dc10Namespace))) << opf;
    }
    // This comparison runs before the availability check below, so it is never skipped.
    epubcheck.ExpectNoMoreErrorsThanSources();

    // Nor an error of a kind the source did not have already.
    wxString why;
    // Skipping here leaves the failures already recorded above in place.
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << why;
    }
    // The paths alternate source and saved, so that one CheckAll call reports on all of them.
    wxArrayString paths;
    for (const auto& [source, saved] : books) {
        paths.Add(source);
        paths.Add(saved);
    }
    std::map<wxString, EpubCheckRunner::Report> reports = EpubCheckRunner::CheckAll(paths);
    for (const auto& [source, saved] : books) {
        const wxArrayString sourceCodes = EpubCheckRunner::ProblemCodes(reports[source]);
        for (const wxString& code : EpubCheckRunner::ProblemCodes(reports[saved])) {
            // Only kinds of problems are compared: every code in the saved report must also appear
            // in its source's report, whatever the counts are.
            EXPECT_NE(sourceCodes.Index(code), wxNOT_FOUND) << code << "\n" << reports[saved].output;
        }
    }
}
