// Packages in the shape of OEBPS 1.2 (the Open eBook package, with its
// Dublin Core 1.0 metadata and no NCX) that name no identifier the import
// can use are opened and saved: the NCX made for them carries the identifier
// the saved package names as unique, so that readers match the two.
#include <gtest/gtest.h>
#include <wx/regex.h>

#include "Exporters/EpubCheckRunner.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;

namespace {

const std::string OebDoctype =
    "<!DOCTYPE package PUBLIC \"+//ISBN 0-9673008-1-9//DTD OEB 1.2 Package//EN\" "
    "\"http://openebook.org/dtds/oeb-1.2/oebpkg12.dtd\">\n";
const std::string OebNamespace = "http://openebook.org/namespaces/oeb-package/1.0/";
const std::string Dc10Namespace = "http://purl.org/dc/elements/1.0/";

/// A two-chapter book whose package, at OEBPS/content.opf, opens with
/// `packageStart` (the package element's start tag and anything before it)
/// and holds `metadata` before its manifest; it has no NCX.
BookFiles LegacyBook(const std::string& packageStart, const std::string& metadata)
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("OEBPS/content.opf"));
    files.Set("OEBPS/content.opf",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + packageStart + "\n  " + metadata +
                  "\n"
                  "  <manifest>\n"
                  "    <item id=\"c1\" href=\"one.html\" media-type=\"text/x-oeb1-document\"/>\n"
                  "    <item id=\"c2\" href=\"two.html\" media-type=\"text/x-oeb1-document\"/>\n"
                  "  </manifest>\n"
                  "  <spine><itemref idref=\"c1\"/><itemref idref=\"c2\"/></spine>\n"
                  "</package>\n");
    files.Set("OEBPS/one.html", EpubTest::Chapter("One", "<h1>One</h1><p>First.</p>"));
    files.Set("OEBPS/two.html", EpubTest::Chapter("Two", "<h1>Two</h1><p>Second.</p>"));
    return files;
}

/// A metadata element holding Dublin Core 1.0 metadata, as OEBPS 1.2 writes
/// it, with the given identifiers.
std::string DcMetadata(const std::string& identifiers)
{
    return "<metadata><dc-metadata xmlns:dc=\"" + Dc10Namespace + "\" xmlns:oebpackage=\"" + OebNamespace +
        "\"><dc:Title>Legacy Book</dc:Title>" + identifiers + "<dc:Language>en</dc:Language></dc-metadata></metadata>";
}

/// The content of the NCX's dtb:uid meta element; "<none>" when it has none.
wxString NcxUid(const std::string& ncx)
{
    const wxString text = wxString::FromUTF8(ncx);
    wxRegEx meta("<meta[^>]*name=\"dtb:uid\"[^>]*>");
    wxRegEx content("content=\"([^\"]*)\"");
    if (!meta.Matches(text) || !content.Matches(meta.GetMatch(text, 0))) {
        return "<none>";
    }
    return content.GetMatch(meta.GetMatch(text, 0), 1);
}

} // namespace

TEST(ImportEpubLegacyPackage, TheNcxMadeForAPackageWithoutUsableIdentifierCarriesTheSavedUniqueIdentifier)
{
    struct Row
    {
        const char* label;
        BookFiles files;
    };
    const std::string oebPackage = OebDoctype + "<package unique-identifier=\"uid\">";
    const std::string oebNamespacePackage = "<package xmlns=\"" + OebNamespace + "\" unique-identifier=\"uid\">";
    const std::string opfPackage =
        "<package xmlns=\"" + EpubTest::kOpfNamespace + "\" version=\"2.0\" unique-identifier=\"uid\">";
    const std::string identifier = "<dc:Identifier id=\"uid\" scheme=\"ISBN\">0-9673008-1-9</dc:Identifier>";
    // Without a metadata element the package is made anew from the book's files.
    const Row rows[] = {
        {"OEBPS 1.2, Dublin Core 1.0 identifier", LegacyBook(oebPackage, DcMetadata(identifier))},
        {"OEBPS 1.2, no identifier", LegacyBook(oebPackage, DcMetadata(""))},
        {"OEBPS 1.2, no metadata element", LegacyBook(oebPackage, "")},
        {"OEB namespace, Dublin Core 1.0 identifier", LegacyBook(oebNamespacePackage, DcMetadata(identifier))},
        {"OEB namespace, no identifier", LegacyBook(oebNamespacePackage, DcMetadata(""))},
        {"OEB namespace, no metadata element", LegacyBook(oebNamespacePackage, "")},
        {"OPF namespace, unique-identifier naming nothing",
         LegacyBook(opfPackage, "<metadata><dc:title xmlns:dc=\"" + EpubTest::kDcNamespace +
                                    "\">Legacy Book</dc:title></metadata>")},
        {"OPF namespace, no metadata element", LegacyBook(opfPackage, "")},
    };
    TestSupport::ScopedTempDir dir;
    EpubTest::RecordingNotifier notifier;
    wxArrayString saved;
    int number = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const EpubTest::RoundTrip book = EpubTest::OpenAndSave(row.files, dir.Path(), wxString::Format("book%d", ++number));
        ASSERT_TRUE(book.outcome.book) << wxJoin(book.told, '|').utf8_string();
        ASSERT_TRUE(book.exported) << book.failureReason.utf8_string();
        saved.Add(book.path);

        const wxString main = EpubTest::MainIdentifierOf(book.Entry("OEBPS/content.opf"));
        EXPECT_NE(main, "<none>") << book.Entry("OEBPS/content.opf");
        EXPECT_FALSE(main.empty());
        EXPECT_EQ(NcxUid(book.entries.at("OEBPS/toc.ncx")), main)
            << book.entries.at("OEBPS/toc.ncx") << "\n" << book.Entry("OEBPS/content.opf");
        for (const char* chapter : {"OEBPS/Text/one.html", "OEBPS/Text/two.html"}) {
            EXPECT_EQ(book.entries.count(chapter), 1u) << chapter;
        }
    }

    wxString why;
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << why;
    }
    for (const auto& [path, report] : EpubCheckRunner::CheckAll(saved)) {
        ASSERT_TRUE(report.checked) << path;
        EXPECT_EQ(EpubCheckRunner::ProblemCodes(report).Index("NCX-001"), wxNOT_FOUND) << path << "\n"
                                                                                        << report.output;
    }
}
