// Books whose package document or files come in shapes the import has to
// repair or rebuild, each opened and saved as the File commands do: what a
// reader sees survives (every chapter's text, the metadata, the reading order
// where the source has one), every reference of the saved book names a file
// it holds, epubcheck finds no more errors than in the source, and the user
// is told when the package had to be repaired or made anew.
#include <functional>
#include <regex>
#include <set>
#include <gtest/gtest.h>
#include <wx/regex.h>

#include "Exporters/EpubCheckRunner.h"
#include "Exporters/EpubPackageView.h"
#include "Exporters/ExporterFactory.h"
#include "Importers/EpubTestSupport.h"
#include "Util/UriText.h"
#include "Zip/ZipReadBack.h"
#include "support/TestSupport.h"

using EpubTest::BookFiles;

namespace {

const std::string OpfNs = "http://www.idpf.org/2007/opf";
const std::string DcNs = "http://purl.org/dc/elements/1.1/";
const std::string Isbn = "9780306406157";

// A 1x1 RGB PNG: validators look inside images.
const std::string Png(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
    "\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01"
    "\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

const std::string Svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"10\" height=\"10\">"
                        "<rect width=\"10\" height=\"10\"/></svg>\n";

wxArrayString Names(std::initializer_list<const char*> names)
{
    wxArrayString list;
    for (const char* name : names) {
        list.Add(name);
    }
    return list;
}

std::string Page(bool epub3, const std::string& title, const std::string& body,
                 const std::string& htmlAttributes = " xmlns:epub=\"http://www.idpf.org/2007/ops\"")
{
    const std::string doctype = epub3 ? "<!DOCTYPE html>\n"
                                      : "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                                        "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "<html xmlns=\"http://www.w3.org/1999/xhtml\"" +
        (epub3 ? htmlAttributes : std::string()) + ">\n<head>\n<title>" + title +
        "</title>\n<link href=\"style/main.css\" rel=\"stylesheet\" type=\"text/css\"/>\n</head>\n<body>\n" + body +
        "\n</body>\n</html>\n";
}

const std::string ChapterOneBody =
    "<h1>One</h1>\n<p id=\"t1\">First, <a href=\"ch2.xhtml#two\">then two</a>.</p>\n"
    "<p><img src=\"pics/pic.png\" alt=\"a picture\"/></p>";

// Two chapters whose reading order is the reverse of their names', with a
// style sheet and a picture in folders of their own beside the package
// document, so that the import moves every file and every reference with it.
BookFiles Loose(bool epub3)
{
    BookFiles files;
    files.Set("mimetype", "application/epub+zip");
    files.Set("META-INF/container.xml", EpubTest::ContainerXml("OEBPS/content.opf"));
    files.Set("OEBPS/ch1.xhtml", Page(epub3, "One", ChapterOneBody));
    files.Set("OEBPS/ch2.xhtml", Page(epub3, "Two", "<h1 id=\"two\">Two</h1>\n<p>Second and last.</p>"));
    files.Set("OEBPS/style/main.css", "p { background-image: url(../pics/pic.png); }\n");
    files.Set("OEBPS/pics/pic.png", Png);
    files.Set("OEBPS/toc.ncx",
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
                          "  <head><meta name=\"dtb:uid\" content=\"") +
                  EpubTest::kUuid +
                  "\"/></head>\n  <docTitle><text>Shapes</text></docTitle>\n  <navMap>\n"
                  "    <navPoint id=\"n1\" playOrder=\"1\"><navLabel><text>Two</text></navLabel>"
                  "<content src=\"ch2.xhtml\"/></navPoint>\n"
                  "    <navPoint id=\"n2\" playOrder=\"2\"><navLabel><text>One</text></navLabel>"
                  "<content src=\"ch1.xhtml\"/></navPoint>\n"
                  "  </navMap>\n</ncx>\n");
    std::string metadata;
    std::string navItem;
    if (epub3) {
        files.Set("OEBPS/nav.xhtml",
                  Page(true, "Contents",
                       "<nav epub:type=\"toc\"><ol><li><a href=\"ch2.xhtml\">Two</a></li>"
                       "<li><a href=\"ch1.xhtml\">One</a></li></ol></nav>"));
        metadata = std::string("    <dc:identifier id=\"BookId\">") + EpubTest::kUuid +
            "</dc:identifier>\n"
            "    <dc:identifier>" +
            Isbn +
            "</dc:identifier>\n"
            "    <dc:title>Shapes of Packages</dc:title>\n"
            "    <dc:creator>Ada Author</dc:creator>\n"
            "    <dc:creator>Bob Writer</dc:creator>\n"
            "    <dc:language>fr</dc:language>\n"
            "    <meta property=\"dcterms:modified\">2020-01-01T00:00:00Z</meta>\n";
        navItem = "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n";
    } else {
        metadata = std::string("    <dc:identifier id=\"BookId\" opf:scheme=\"UUID\">") + EpubTest::kUuid +
            "</dc:identifier>\n"
            "    <dc:identifier opf:scheme=\"ISBN\">" +
            Isbn +
            "</dc:identifier>\n"
            "    <dc:title>Shapes of Packages</dc:title>\n"
            "    <dc:creator opf:role=\"aut\">Ada Author</dc:creator>\n"
            "    <dc:creator opf:role=\"aut\">Bob Writer</dc:creator>\n"
            "    <dc:language>fr</dc:language>\n";
    }
    files.Set("OEBPS/content.opf",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package xmlns=\"" + OpfNs + "\" version=\"" +
                  (epub3 ? "3.0" : "2.0") + "\" unique-identifier=\"BookId\">\n  <metadata xmlns:dc=\"" + DcNs +
                  "\" xmlns:opf=\"" + OpfNs + "\">\n" + metadata +
                  "  </metadata>\n  <manifest>\n"
                  "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n" +
                  navItem +
                  "    <item id=\"ch1\" href=\"ch1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"ch2\" href=\"ch2.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                  "    <item id=\"css\" href=\"style/main.css\" media-type=\"text/css\"/>\n"
                  "    <item id=\"pic\" href=\"pics/pic.png\" media-type=\"image/png\"/>\n"
                  "  </manifest>\n  <spine toc=\"ncx\">\n"
                  "    <itemref idref=\"ch2\"/>\n    <itemref idref=\"ch1\"/>\n  </spine>\n</package>\n");
    return files;
}

void AddItem(BookFiles& files, const std::string& item)
{
    files.Replace("OEBPS/content.opf", "  </manifest>", "    " + item + "\n  </manifest>");
}

// What a reader reads of a chapter: the text of its body, blanks left out
// (the cleaner may lay out the markup anew).
std::string VisibleText(const std::string& page)
{
    const size_t body = page.find("<body");
    const size_t end = page.rfind("</body>");
    if (body == std::string::npos || end == std::string::npos || end < body) {
        return "(no body)";
    }
    std::string text = std::regex_replace(page.substr(body, end - body), std::regex("<[^>]*>"), "");
    text = std::regex_replace(text, std::regex("&#160;|&nbsp;|\xc2\xa0"), "~");
    text = std::regex_replace(text, std::regex("&amp;"), "&");
    return std::regex_replace(text, std::regex("[ \t\r\n]+"), "");
}

// The archive path a reference made inside `folder` names.
std::string Resolve(const std::string& folder, const std::string& reference)
{
    std::vector<std::string> kept;
    std::string path = folder + "/" + PercentDecode(wxString::FromUTF8(reference)).utf8_string();
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        const std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment == "..") {
            if (!kept.empty()) {
                kept.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            kept.push_back(segment);
        }
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    std::string joined;
    for (const std::string& segment : kept) {
        joined += (joined.empty() ? "" : "/") + segment;
    }
    return joined;
}

// The references of every XML file of the saved book that name no file it
// holds, one line each ("OEBPS/Text/ch1.xhtml: src=../pics/pic.png").
std::vector<std::string> DanglingReferences(const std::map<std::string, std::string>& entries)
{
    const std::regex reference("[[:space:]]([A-Za-z]+:)?(href|src|data|poster|textref)=\"([^\"]*)\"");
    std::vector<std::string> dangling;
    for (const auto& [name, data] : entries) {
        const std::string extension = name.substr(name.rfind('.') + 1);
        if (extension != "xhtml" && extension != "xht" && extension != "smil" && extension != "ncx" &&
            extension != "opf") {
            continue;
        }
        const std::string folder = name.find('/') == std::string::npos ? "" : name.substr(0, name.rfind('/'));
        for (std::sregex_iterator it(data.begin(), data.end(), reference), end; it != end; ++it) {
            const std::string value = (*it)[3];
            const std::string file = value.substr(0, value.find('#'));
            if (file.empty() || value.find("://") != std::string::npos || value.rfind("mailto:", 0) == 0) {
                continue;
            }
            if (entries.count(Resolve(folder, file)) == 0) {
                dangling.push_back(name + ": " + std::string((*it)[2]) + "=" + value);
            }
        }
    }
    return dangling;
}

wxString UniqueIdentifierOf(const wxString& opf)
{
    wxRegEx attribute("unique-identifier=\"([^\"]*)\"");
    return attribute.Matches(opf) ? attribute.GetMatch(opf, 1) : wxString("<none>");
}

// The text of the dc:identifier whose id the package names as unique.
wxString MainIdentifierOf(const wxString& opf)
{
    wxRegEx element("<dc:identifier[^>]*id=\"" + UniqueIdentifierOf(opf) + "\"[^>]*>([^<]*)<");
    return element.Matches(opf) ? element.GetMatch(opf, 1) : wxString("<none>");
}

bool AnyContains(const wxArrayString& texts, const wxString& part)
{
    for (const wxString& text : texts) {
        if (text.Contains(part)) {
            return true;
        }
    }
    return false;
}

/// One shape of book: how it differs from the loose book, the reading order
/// the saved book has, and what the user is told of its package.
struct Shape
{
    const char* what;
    bool epub3;
    std::function<void(BookFiles&)> change;
    wxArrayString spine;
    const char* told; ///< a part of a warning; null when nothing is said of the package
    bool rebuilt;     ///< the package is made anew from the book's files
};

class ImportEpubPackageShapesTest : public ::testing::Test
{
protected:
    TestSupport::ScopedTempDir m_dir;
    EpubTest::RecordingNotifier m_notifier;
};

} // namespace

TEST_F(ImportEpubPackageShapesTest, EveryShapeKeepsTextMetadataOrderAndReferencesAndIsReported)
{
    const wxArrayString sourceOrder = Names({"ch2.xhtml", "ch1.xhtml"});
    const wxArrayString nameOrder = Names({"ch1.xhtml", "ch2.xhtml"});
    const Shape shapes[] = {
        {"no OPF namespace", false,
         [](BookFiles& files) {
             files.Replace("OEBPS/content.opf", "<package xmlns=\"" + OpfNs + "\" ", "<package ");
         },
         sourceOrder, "moved into the OPF namespace", false},
        {"two manifests", false,
         [](BookFiles& files) {
             files.Replace("OEBPS/content.opf", "    <item id=\"ch2\"", "  </manifest>\n  <manifest>\n    <item id=\"ch2\"");
         },
         sourceOrder, "2 manifest elements; their items were joined", false},
        {"no OPF namespace and two manifests", false,
         [](BookFiles& files) {
             files.Replace("OEBPS/content.opf", "<package xmlns=\"" + OpfNs + "\" ", "<package ");
             files.Replace("OEBPS/content.opf", "    <item id=\"css\"", "  </manifest>\n  <manifest>\n    <item id=\"css\"");
         },
         sourceOrder, "joined into the first", false},
        {"empty spine with identifier", false,
         [](BookFiles& files) {
             files.Replace("OEBPS/content.opf", "    <itemref idref=\"ch2\"/>\n    <itemref idref=\"ch1\"/>\n", "");
         },
         nameOrder, "The OPF file does not contain a valid spine.", true},
        {"no spine at all", false,
         [](BookFiles& files) {
             files.Replace("OEBPS/content.opf",
                           "  <spine toc=\"ncx\">\n    <itemref idref=\"ch2\"/>\n    <itemref idref=\"ch1\"/>\n  </spine>\n",
                           "");
         },
         nameOrder, "has no spine element in the OPF namespace, so a new one was made", true},
        {"undeclared epub: prefix", true,
         [](BookFiles& files) {
             files.Set("OEBPS/ch1.xhtml",
                       Page(true, "One", "<section epub:type=\"chapter\">" + ChapterOneBody + "</section>", ""));
         },
         sourceOrder, nullptr, false},
        {"object data", false,
         [](BookFiles& files) {
             files.Set("OEBPS/ch1.xhtml",
                       Page(false, "One",
                            ChapterOneBody + "\n<div><object data=\"pics/figure.svg\" type=\"image/svg+xml\" width=\"10\" "
                                             "height=\"10\"><p>A figure.</p></object></div>"));
             files.Set("OEBPS/pics/figure.svg", Svg);
             AddItem(files, "<item id=\"figure\" href=\"pics/figure.svg\" media-type=\"image/svg+xml\"/>");
         },
         sourceOrder, nullptr, false},
        {"video poster and src", true,
         [](BookFiles& files) {
             files.Set("OEBPS/ch1.xhtml",
                       Page(true, "One",
                            ChapterOneBody + "\n<video src=\"media/clip.mp4\" poster=\"pics/pic.png\" "
                                             "controls=\"controls\"><p>No video here.</p></video>"));
             files.Set("OEBPS/media/clip.mp4", std::string("\0\0\0\x18" "ftypmp42", 12));
             AddItem(files, "<item id=\"clip\" href=\"media/clip.mp4\" media-type=\"video/mp4\"/>");
         },
         sourceOrder, nullptr, false},
        {"page whose name has another ending", false,
         [](BookFiles& files) {
             files.Set("OEBPS/extra.xht", Page(false, "Extra", "<p><a href=\"ch1.xhtml#t1\">back</a></p>\n"
                                                               "<p><img src=\"pics/pic.png\" alt=\"again\"/></p>"));
             AddItem(files, "<item id=\"extra\" href=\"extra.xht\" media-type=\"application/xhtml+xml\"/>");
         },
         sourceOrder, nullptr, false},
        {"media overlay", true,
         [](BookFiles& files) {
             files.Set("OEBPS/overlays/ch1.smil",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<smil xmlns=\"http://www.w3.org/ns/SMIL\" xmlns:epub=\"http://www.idpf.org/2007/ops\" "
                       "version=\"3.0\">\n<body>\n<seq id=\"s1\" epub:textref=\"../ch1.xhtml#t1\">\n"
                       "<par id=\"p1\"><text src=\"../ch1.xhtml#t1\"/>"
                       "<audio src=\"../sound/ch1.mp3\" clipBegin=\"0s\" clipEnd=\"1s\"/></par>\n"
                       "</seq>\n</body>\n</smil>\n");
             files.Set("OEBPS/sound/ch1.mp3", std::string("ID3\x03\0\0\0\0\0\0", 10));
             AddItem(files, "<item id=\"mo1\" href=\"overlays/ch1.smil\" media-type=\"application/smil+xml\"/>");
             AddItem(files, "<item id=\"audio1\" href=\"sound/ch1.mp3\" media-type=\"audio/mpeg\"/>");
             files.Replace("OEBPS/content.opf", "<item id=\"ch1\" href=\"ch1.xhtml\"",
                           "<item id=\"ch1\" media-overlay=\"mo1\" href=\"ch1.xhtml\"");
             files.Replace("OEBPS/content.opf", "  </metadata>",
                           "    <meta property=\"media:duration\" refines=\"#mo1\">0:00:01.000</meta>\n"
                           "    <meta property=\"media:duration\">0:00:01.000</meta>\n  </metadata>");
         },
         sourceOrder, nullptr, false},
    };

    wxArrayString toCheck;
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        BookFiles files = Loose(shape.epub3);
        shape.change(files);
        const wxString name = wxString::Format("shape%zu", toCheck.size() / 2);
        const wxString source = m_dir.Join(name + ".epub");
        files.Write(source);
        EpubTest::Outcome outcome = EpubTest::Import(source);
        ASSERT_TRUE(outcome.book) << wxJoin(m_notifier.messages, '|').utf8_string();
        const wxString savedPath = m_dir.Join(name + "-saved.epub");
        ExporterFactory exporters;
        Exporter* exporter = exporters.GetExporter(savedPath, outcome.book);
        ASSERT_TRUE(exporter != nullptr && exporter->ExportBook());
        toCheck.Add(source);
        toCheck.Add(savedPath);

        std::map<std::string, std::string> entries;
        for (const ZipReadBack::Entry& entry : ZipReadBack::ReadEntries(savedPath)) {
            entries[entry.name] = entry.data;
        }
        const wxString opf = wxString::FromUTF8(entries["OEBPS/content.opf"]);
        const EpubPackageView::Package saved = EpubPackageView::Read(savedPath);
        ASSERT_TRUE(saved.problem.empty()) << saved.problem;

        // Reading order, and the text of every chapter.
        EXPECT_EQ(saved.spine, shape.spine) << opf;
        for (const char* chapter : {"ch1.xhtml", "ch2.xhtml"}) {
            const std::string text = VisibleText(entries["OEBPS/Text/" + std::string(chapter)]);
            EXPECT_EQ(text, VisibleText(files.Get("OEBPS/" + std::string(chapter)))) << chapter;
        }

        // Every reference names a file of the book.
        for (const EpubPackageView::ManifestFile& file : saved.manifest) {
            EXPECT_TRUE(file.inArchive) << file.path.utf8_string();
        }
        const std::vector<std::string> dangling = DanglingReferences(entries);
        EXPECT_TRUE(dangling.empty()) << dangling.front();

        // The metadata.
        auto values = [&saved](const char* field) {
            auto found = saved.metadata.find(field);
            return found == saved.metadata.end() ? wxString() : wxJoin(found->second, '|');
        };
        EXPECT_EQ(values("title"), "Shapes of Packages") << opf;
        EXPECT_EQ(values("creator"), "Ada Author|Bob Writer") << opf;
        EXPECT_EQ(values("language"), "fr") << opf;
        EXPECT_EQ(values("identifier"), wxString(EpubTest::kUuid) + "|" + Isbn) << opf;
        EXPECT_EQ(MainIdentifierOf(opf), EpubTest::kUuid) << opf;

        // What the user is told.
        EXPECT_EQ(opf.Contains("forced to create a new one"), shape.rebuilt) << opf;
        if (shape.told != nullptr) {
            EXPECT_TRUE(AnyContains(outcome.warnings, shape.told)) << wxJoin(outcome.warnings, '\n').utf8_string();
            EXPECT_TRUE(outcome.book->IsModified());
        } else {
            EXPECT_FALSE(AnyContains(outcome.warnings, "package document")) << wxJoin(outcome.warnings, '\n');
            EXPECT_FALSE(AnyContains(outcome.warnings, "not well formed")) << wxJoin(outcome.warnings, '\n');
        }
    }

    wxString why;
    if (!EpubCheckRunner::Available(why)) {
        GTEST_SKIP() << "epubcheck comparison skipped: " << why.utf8_string();
    }
    std::map<wxString, EpubCheckRunner::Report> reports = EpubCheckRunner::CheckAll(toCheck);
    for (size_t i = 0; i + 1 < toCheck.size(); i += 2) {
        SCOPED_TRACE(shapes[i / 2].what);
        const EpubCheckRunner::Report& source = reports[toCheck[i]];
        const EpubCheckRunner::Report& saved = reports[toCheck[i + 1]];
        ASSERT_TRUE(source.checked && saved.checked) << saved.output.utf8_string();
        EXPECT_LE(saved.errors, source.errors) << "source:\n"
                                               << wxJoin(source.problems, '\n').utf8_string() << "\nsaved:\n"
                                               << wxJoin(saved.problems, '\n').utf8_string();
    }
}
