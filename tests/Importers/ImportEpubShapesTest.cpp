// Small books in shapes that the import once damaged without a word, each
// opened and saved as the File commands do: every chapter reads as its
// source, every reference of the saved book resolves, epubcheck finds no
// more errors than in the source, and what the import says it did it did.
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <wx/filename.h>
#include <xercesc/dom/DOM.hpp>

#include "BookModel/FolderKeeper.h"
#include "Exporters/EpubPackageView.h"
#include "Importers/BookRoundTrip.h"
#include "Importers/EpubTestSupport.h"
#include "Importers/ImportEpub.h"
#include "ResourceObjects/OPFResource.h"
#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;
using EpubTest::kDcNamespace;
using EpubTest::kOpfNamespace;
using EpubTest::kPng;
using EpubTest::RoundTrip;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

const std::string XhtmlNs = "http://www.w3.org/1999/xhtml";

/// An EPUB 3 book of two chapters, one.xhtml without DOCTYPE and two.xhtml
/// with the HTML5 one, whose bodies are given; with an NCX and a picture.
BookFiles Epub3(const std::string& oneBody, const std::string& twoBody, const std::string& head = std::string())
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("EPUB/package.opf"));
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string html = "<html xmlns=\"" + XhtmlNs + "\" xmlns:epub=\"http://www.idpf.org/2007/ops\">";
    files.Set("EPUB/nav.xhtml", declaration + "<!DOCTYPE html>\n" + html +
                                    "<head><title>Nav</title></head><body><nav epub:type=\"toc\"><ol>"
                                    "<li><a href=\"one.xhtml\">One</a></li><li><a href=\"two.xhtml\">Two</a></li>"
                                    "</ol></nav></body></html>\n");
    files.Set("EPUB/one.xhtml",
              declaration + html + "<head><title>One</title>" + head + "</head><body>" + oneBody + "</body></html>\n");
    files.Set("EPUB/two.xhtml", declaration + "<!DOCTYPE html>\n" + html + "<head><title>Two</title>" + head +
                                    "</head><body>" + twoBody + "</body></html>\n");
    files.Set("EPUB/toc.ncx", EpubTest::Ncx(EpubTest::kUuid, {{"One", "one.xhtml"}, {"Two", "two.xhtml"}}));
    files.Set("EPUB/pic.png", kPng);
    files.Set("EPUB/package.opf",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"" + kOpfNamespace +
                  "\" version=\"3.0\" unique-identifier=\"uid\">\n  <metadata xmlns:dc=\"" + kDcNamespace +
                  "\">\n    <dc:identifier id=\"uid\">" + EpubTest::kUuid +
                  "</dc:identifier>\n    <dc:title>Three</dc:title>\n    <dc:language>en</dc:language>\n"
                  "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n"
                  "  </metadata>\n  <manifest>\n"
                  "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
                  "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                  "    <item id=\"one\" href=\"one.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"two\" href=\"two.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"pic\" href=\"pic.png\" media-type=\"image/png\"/>\n"
                  "  </manifest>\n  <spine toc=\"ncx\">\n    <itemref idref=\"one\"/>\n"
                  "    <itemref idref=\"two\"/>\n  </spine>\n</package>\n");
    return files;
}

/// The standard EPUB 2 book with a real picture.
BookFiles Epub2()
{
    BookFiles files = BookFiles::Standard();
    files.Set("OEBPS/Images/pic.png", kPng);
    return files;
}

/// A script, a comment and an instruction that hold each spelling of the
/// non-breaking space, then text that does.
const std::string NbspScript = "<script type=\"text/javascript\"><![CDATA[\nvar a = \"a&nbsp;b\"; var b = \"c&#160;d\"; "
                               "var c = \"e\xc2\xa0" "f\";\n]]></script>";
const std::string NbspBody = "<!-- keep a&nbsp;b, c&#160;d and e\xc2\xa0" "f --><?quillery-note x&#160;y&nbsp;z?>"
                             "<p>one&#160;two\xc2\xa0three</p>";

/// The package of a book that keeps its metadata in dc-metadata and,
/// when xMetadata is not empty, x-metadata.
BookFiles NestedMetadata(const std::string& xMetadata)
{
    BookFiles files = Epub2();
    files.Replace("OEBPS/content.opf",
                  "  <metadata xmlns:dc=\"" + kDcNamespace + "\" xmlns:opf=\"" + kOpfNamespace + "\">\n",
                  "  <metadata>\n    <dc-metadata xmlns:dc=\"" + kDcNamespace + "\" xmlns:opf=\"" + kOpfNamespace + "\">\n");
    files.Replace("OEBPS/content.opf", "  </metadata>\n", "    </dc-metadata>\n" + xMetadata + "  </metadata>\n");
    return files;
}

/// The element children of the package's element of that local name.
std::vector<DOMElement*> ChildrenOf(const xercesc::DOMDocument& document, const char* parentName)
{
    std::vector<DOMElement*> children;
    for (DOMElement* parent : DomUtil::GetElementsByLocalNameAnyNs(document, parentName)) {
        for (DOMElement* child : DomUtil::GetElementChildren(*parent)) {
            children.push_back(child);
        }
    }
    return children;
}

wxString Attribute(const DOMElement* element, const char16_t* name)
{
    return FromUtf16(element->getAttribute(name));
}

/// One shape: the book, and what its saved form must show beyond what every shape must.
struct Shape
{
    const char* what;
    BookFiles files;
    std::function<void(const RoundTrip&)> check;
    /// The saved reading order, file names joined by blanks, where the
    /// import mends the source's; null when it is the source's.
    const char* spine = nullptr;
};

/// The saved package keeps its metadata in the parts named (local names,
/// in order), with the modification date among the Dublin Core elements and
/// that many meta elements, all in x-metadata.
void CheckNesting(const RoundTrip& saved, const char* parts, size_t metaCount)
{
    const wxString text = saved.Entry("OEBPS/content.opf");
    DomDocumentPtr opf = DomUtil::LoadTextIntoDocument(text);
    wxArrayString names;
    for (DOMElement* part : ChildrenOf(*opf, "metadata")) {
        names.Add(DomUtil::GetNameWithoutPrefix(*part));
    }
    EXPECT_EQ(wxJoin(names, ' '), parts) << text;
    std::vector<DOMElement*> dates = DomUtil::GetElementsByLocalName(*opf, "date", kDcNamespace);
    ASSERT_EQ(dates.size(), 1u) << text;
    EXPECT_EQ(Attribute(dates[0], u"opf:event"), "modification");
    EXPECT_EQ(DomUtil::GetNameWithoutPrefix(*dates[0]->getParentNode()), "dc-metadata");
    std::vector<DOMElement*> metas = DomUtil::GetElementsByLocalName(*opf, "meta", kOpfNamespace);
    EXPECT_EQ(metas.size(), metaCount) << text;
    for (DOMElement* meta : metas) {
        EXPECT_EQ(DomUtil::GetNameWithoutPrefix(*meta->getParentNode()), "x-metadata") << Attribute(meta, u"name");
    }
}

class ImportEpubShapesTest : public ::testing::Test
{
protected:
    TestSupport::ScopedTempDir m_dir;
};

// What every shape must show after open and save.
void CheckCommon(const RoundTrip& saved, const char* spine)
{
    ASSERT_TRUE(saved.outcome.book) << wxJoin(saved.told, '|').utf8_string();
    EXPECT_TRUE(saved.told.empty()) << wxJoin(saved.told, '|').utf8_string();
    ASSERT_TRUE(saved.exported) << saved.failureReason.utf8_string();
    ASSERT_TRUE(saved.package.problem.empty()) << saved.package.problem;
    // A warning marks the book changed: the import never passes off a repair as the book it read.
    EXPECT_EQ(saved.outcome.book->IsModified(), !saved.outcome.warnings.empty());

    // The reading order is the source's, and each chapter reads as the source's file of its name.
    EXPECT_EQ(wxJoin(saved.package.spine, ' '), spine == nullptr ? wxJoin(saved.source.spine, ' ') : wxString(spine));
    for (size_t i = 0; i < saved.package.spine.size(); ++i) {
        SCOPED_TRACE(saved.package.spine[i].utf8_string());
        std::string sourceChapter;
        for (const EpubPackageView::ManifestFile& file : saved.source.manifest) {
            if (file.name == saved.package.spine[i] && file.inArchive) {
                sourceChapter = saved.sourceEntries.at(file.path.utf8_string());
            }
        }
        ASSERT_FALSE(sourceChapter.empty()) << "no such file in the source";
        const std::string savedChapter = saved.entries.at(saved.package.spinePaths[i].utf8_string());
        EXPECT_EQ(EpubTest::VisibleText(savedChapter), EpubTest::VisibleText(sourceChapter)) << savedChapter;
    }
    EXPECT_EQ(wxJoin(EpubTest::UnresolvedReferences(saved.entries), '\n').utf8_string(), "");
}

} // namespace

TEST_F(ImportEpubShapesTest, EachShapeOpensAndSavesWhole)
{
    const Shape shapes[] = {
        {"EPUB 3: non-breaking spaces in CDATA, comments and instructions",
         Epub3(NbspBody, NbspBody, NbspScript),
         [](const RoundTrip& saved) {
             for (const char* name : {"OEBPS/Text/one.xhtml", "OEBPS/Text/two.xhtml"}) {
                 SCOPED_TRACE(name);
                 const wxString chapter = saved.Entry(name);
                 EXPECT_TRUE(chapter.Contains(wxString::FromUTF8(
                     "var a = \"a&nbsp;b\"; var b = \"c&#160;d\"; var c = \"e\xc2\xa0" "f\";")))
                     << chapter;
                 EXPECT_TRUE(chapter.Contains(wxString::FromUTF8("<!-- keep a&nbsp;b, c&#160;d and e\xc2\xa0" "f -->")))
                     << chapter;
                 EXPECT_TRUE(chapter.Contains("<?quillery-note x&#160;y&nbsp;z?>")) << chapter;
                 // In text, where no DTD declares "&nbsp;", a character reference.
                 EXPECT_TRUE(chapter.Contains("one&#160;two&#160;three")) << chapter;
             }
         }},
        {"duplicate ids: a name with a space, one with a digit first, one taken elsewhere, one the NCX item holds",
         Epub2()
             .Replace("OEBPS/content.opf", "    <dc:language>en</dc:language>\n",
                      "    <dc:language>en</dc:language>\n    <dc:source id=\"b.html1\">Elsewhere</dc:source>\n")
             .Replace("OEBPS/content.opf", "    <item id=\"css\"",
                      "    <item id=\"ch1\" href=\"Text/chapter%20two.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                      "    <item id=\"ch2\" href=\"Text/3.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                      "    <item id=\"ch2\" href=\"Text/b.html\" media-type=\"application/xhtml+xml\"/>\n"
                      "    <item id=\"ncx\" href=\"Text/notes.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                      "    <item id=\"css\"")
             .Replace("OEBPS/content.opf", "    <itemref idref=\"ch2\"/>\n",
                      "    <itemref idref=\"ch2\"/>\n    <itemref idref=\"ncx\"/>\n")
             .Set("OEBPS/Text/chapter two.xhtml", EpubTest::Chapter("Space", "<p>Spaced out</p>"))
             .Set("OEBPS/Text/3.xhtml", EpubTest::Chapter("Three", "<p>Third</p>"))
             .Set("OEBPS/Text/b.html", EpubTest::Chapter("B", "<p>Bee</p>"))
             .Set("OEBPS/Text/notes.xhtml", EpubTest::Chapter("Notes", "<p>Noted</p>")),
         [](const RoundTrip& saved) {
             DomDocumentPtr opf = DomUtil::LoadTextIntoDocument(saved.Entry("OEBPS/content.opf"));
             std::map<wxString, wxString> hrefById;
             wxString ncxId;
             for (DOMElement* item : ChildrenOf(*opf, "manifest")) {
                 const wxString id = Attribute(item, u"id");
                 EXPECT_TRUE(DomUtil::IsNcName(id)) << id;
                 EXPECT_TRUE(hrefById.emplace(id, Attribute(item, u"href")).second) << "twice: " << id;
                 if (Attribute(item, u"media-type") == "application/x-dtbncx+xml") {
                     ncxId = id;
                 }
             }
             EXPECT_EQ(hrefById["ch1"], "Text/ch1.xhtml");
             EXPECT_EQ(hrefById["chapter_two.xhtml1"], "Text/chapter%20two.xhtml");
             EXPECT_EQ(hrefById["x3.xhtml1"], "Text/3.xhtml");
             EXPECT_EQ(hrefById["b.html2"], "Text/b.html");
             // The spine's itemrefs name content; the NCX item gave up the id they share.
             EXPECT_EQ(hrefById["ncx"], "Text/notes.xhtml");
             EXPECT_EQ(ncxId, "toc.ncx1");
             for (DOMElement* spine : DomUtil::GetElementsByLocalNameAnyNs(*opf, "spine")) {
                 EXPECT_EQ(Attribute(spine, u"toc"), ncxId);
             }
             EXPECT_EQ(saved.outcome.warnings.size(), 4u) << wxJoin(saved.outcome.warnings, '\n').utf8_string();
         },
         "ch1.xhtml ch2.xhtml notes.xhtml"},
        {"no identifier",
         Epub2().Replace("OEBPS/content.opf",
                         std::string("    <dc:identifier id=\"BookId\" opf:scheme=\"UUID\">") + EpubTest::kUuid +
                             "</dc:identifier>\n",
                         ""),
         [](const RoundTrip& saved) {
             DomDocumentPtr opf = DomUtil::LoadTextIntoDocument(saved.Entry("OEBPS/content.opf"));
             const wxString main = FromUtf16(OPFResource::FindMainIdentifier(opf.get())->getTextContent());
             EXPECT_TRUE(main.StartsWith("urn:uuid:")) << main;
             DomDocumentPtr ncx = DomUtil::LoadTextIntoDocument(saved.Entry("OEBPS/toc.ncx"));
             wxArrayString uids;
             for (DOMElement* meta : DomUtil::GetElementsByLocalNameAnyNs(*ncx, "meta")) {
                 if (Attribute(meta, u"name") == "dtb:uid") {
                     uids.Add(Attribute(meta, u"content"));
                 }
             }
             EXPECT_EQ(wxJoin(uids, '|'), main);
         }},
        {"EPUB 3: image maps keep their names",
         Epub3("<p><img src=\"pic.png\" usemap=\"#bar\" alt=\"map\"/></p><map name=\"bar\" id=\"bar\">"
               "<area shape=\"rect\" coords=\"0,0,1,1\" href=\"two.xhtml\" alt=\"Two\"/></map>",
               "<p><img src=\"pic.png\" usemap=\"#foo\" alt=\"map\"/></p><MAP Name='foo'>"
               "<area shape=\"rect\" coords=\"0,0,1,1\" href=\"one.xhtml\" alt=\"One\"/></MAP>"),
         [](const RoundTrip& saved) {
             const wxString one = saved.Entry("OEBPS/Text/one.xhtml");
             const wxString two = saved.Entry("OEBPS/Text/two.xhtml");
             EXPECT_TRUE(one.Contains("name=\"bar\"") && one.Contains("id=\"bar\"")) << one;
             EXPECT_TRUE(two.Contains("<map name=\"foo\">")) << two;
             EXPECT_FALSE(two.Contains("id=\"foo\"")) << two;
         }},
        {"EPUB 2: image maps are named by id, as XHTML 1.1 names them",
         Epub2().Replace("OEBPS/Text/ch1.xhtml", "</p>",
                         "</p><p><img src=\"../Images/pic.png\" usemap=\"#foo\" alt=\"map\"/></p><map name=\"foo\">"
                         "<area shape=\"rect\" coords=\"0,0,1,1\" href=\"ch2.xhtml\" alt=\"Two\"/></map>"),
         [](const RoundTrip& saved) {
             const wxString one = saved.Entry("OEBPS/Text/ch1.xhtml");
             EXPECT_TRUE(one.Contains("<map id=\"foo\">")) << one;
             EXPECT_FALSE(one.Contains("name=\"foo\"")) << one;
         }},
        {"dc-metadata and x-metadata nesting",
         NestedMetadata("    <x-metadata>\n      <meta name=\"cover\" content=\"img\"/>\n    </x-metadata>\n"),
         [](const RoundTrip& saved) { CheckNesting(saved, "dc-metadata x-metadata", 2); }},
        // A new x-metadata would be an error of its own: the program's version meta is left out.
        {"dc-metadata nesting without x-metadata", NestedMetadata(""),
         [](const RoundTrip& saved) { CheckNesting(saved, "dc-metadata", 0); }},
    };

    EpubTest::EpubcheckComparison epubcheck;
    int number = 0;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        RoundTrip saved = EpubTest::OpenAndSave(shape.files, m_dir.Path(), wxString::Format("shape%d", ++number));
        CheckCommon(saved, shape.spine);
        if (!saved.exported) {
            continue;
        }
        shape.check(saved);
        epubcheck.Add(saved);
    }
    epubcheck.ExpectNoMoreErrorsThanSources();
}

namespace {

/// The EPUB import into a book whose images folder is a plain file, so that
/// copying a picture into it fails as on a full disk.
class ImportIntoUnwritableFolder : public ImportEpub
{
public:
    using ImportEpub::ImportEpub;

    BookPtr LoadBook() override
    {
        const wxString images = GetBook()->GetFolderKeeper().GetOebpsFolderPath() + "/Images";
        wxFileName::Rmdir(images, wxPATH_RMDIR_RECURSIVE);
        TestSupport::WriteBytes(images, "not a folder");
        return ImportEpub::LoadBook();
    }
};

} // namespace

TEST_F(ImportEpubShapesTest, AFileThatCannotBeCopiedInRefusesTheImportNamingIt)
{
    const wxString path = m_dir.Join("book.epub");
    Epub2().Write(path);
    EpubTest::RecordingNotifier notifier;
    ImportIntoUnwritableFolder importer(path);
    EXPECT_FALSE(importer.LoadBook());
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_TRUE(notifier.messages[0].Contains(path)) << notifier.messages[0];
    EXPECT_TRUE(notifier.messages[0].Contains("\"OEBPS/Images/pic.png\" could not be copied")) << notifier.messages[0];
}

namespace {

/// The EPUB import whose NCX file has become a folder when the import writes
/// it for the given time, so that the write fails as on a full disk.
class ImportOverUnwritableNcx : public ImportEpub
{
public:
    ImportOverUnwritableNcx(const wxString& path, int failingWrite)
        : ImportEpub(path)
        , m_failingWrite(failingWrite)
    {
    }

protected:
    bool WriteNcxFile(const wxString& text, const wxString& path) override
    {
        if (++m_writes == m_failingWrite) {
            wxRemoveFile(path);
            wxFileName::Mkdir(path);
        }
        return ImportEpub::WriteNcxFile(text, path);
    }

private:
    int m_failingWrite;
    int m_writes = 0;
};

} // namespace

TEST_F(ImportEpubShapesTest, AnNcxThatCannotBeWrittenRefusesTheImportNamingIt)
{
    BookFiles withoutNcx = Epub2();
    withoutNcx.Remove("OEBPS/toc.ncx");
    struct Case
    {
        const char* what;
        BookFiles book;
        int failingWrite;
    };
    const Case cases[] = {
        {"the book's own NCX with its new paths", Epub2(), 1},
        {"the NCX the import makes", withoutNcx, 1},
        {"the NCX the import makes, pointed at the first chapter", withoutNcx, 2},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString path = m_dir.Join(wxString::Format("ncx%d.epub", ++number));
        c.book.Write(path);
        EpubTest::RecordingNotifier notifier;
        ImportOverUnwritableNcx importer(path, c.failingWrite);
        EXPECT_FALSE(importer.LoadBook());
        ASSERT_EQ(notifier.messages.size(), 1u);
        EXPECT_TRUE(notifier.messages[0].Contains(path)) << notifier.messages[0];
        EXPECT_TRUE(notifier.messages[0].Contains("\"OEBPS/toc.ncx\" could not be written")) << notifier.messages[0];
    }
}
