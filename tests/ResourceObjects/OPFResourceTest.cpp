// The package document's manifest, spine and guide side: the default text,
// media types, ids, the rebuild from the folder, and the parse-edit-store
// cycle's behaviour on malformed text.
#include <functional>
#include <set>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <wx/filename.h>
#include <wx/regex.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include "ResourceObjects/CSSResource.h"
#include "ResourceObjects/HTMLResource.h"
#include "ResourceObjects/ImageResource.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/SVGResource.h"
#include "Util/UriText.h"
#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "support/TestSupport.h"

using xercesc::DOMElement;

namespace {

// Tests the package document resource through its public calls, one test per operation. Each test
// sets or builds a text, runs an OPFResource operation, then parses the stored text again with
// DomUtil to read back items, itemrefs, guide references or metadata. The fixture makes the OEBPS
// folder before it constructs the resource, and the first test shows that construction writes the
// default text to content.opf. Items, Itemrefs and References each parse GetText on every call, so
// they see only what was stored. The rebuild fixture writes placeholder files into the folder to
// drive the rebuild from the folder, and the last group checks that a parse failure reaches the
// caller as a SAXParseException while the text and mutex stay untouched.
const wxString OpfNs = "http://www.idpf.org/2007/opf";
const wxString DcNs = "http://purl.org/dc/elements/1.1/";
// Marker that the rebuild tests look for word for word. Its single '!' is what lets a test count
// the rebuild comments in the stored text.
const wxString RebuildComment =
    "<!-- Your OPF file was broken so Quillery was forced to create a new one from scratch. -->";

// Reads an attribute through the UTF-16 API of Xerces. An absent attribute gives an empty string,
// because getAttribute returns an empty value for it.
wxString Attr(const DOMElement* element, const wxString& name)
{
    return FromUtf16(element->getAttribute(ToUtf16(name).c_str()));
}

// Matches the local name in the OPF namespace only, so an element in no namespace or in the Dublin
// Core namespace is not returned.
std::vector<DOMElement*> Elements(const DomDocumentPtr& document, const wxString& localName)
{
    return DomUtil::GetElementsByLocalName(*document, localName, OpfNs);
}

// The '\0' escape character turns escaping off, so items are joined by bare commas; no fixture
// value contains a comma.
wxString Joined(const wxArrayString& items)
{
    return wxJoin(items, ',', '\0');
}

// A hand-written package document: the main identifier "BookId", then the
// given manifest items, spine children and guide (no guide element when the
// guide text is empty).
wxString Package(const wxString& manifest, const wxString& spine, const wxString& guide = "<guide/>",
                 const wxString& metadataExtra = "")
{
    // The text keeps this hand-written layout until an operation stores, so a test can compare
    // GetText before and after a call to prove nothing was written. The item with id "ncx" always
    // comes first in the manifest and the spine's toc names it, which is why Items() starts with
    // it in these tests.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<package version=\"2.0\" xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"BookId\">\n"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
           "<dc:identifier id=\"BookId\" opf:scheme=\"UUID\">urn:uuid:11111111-2222-3333-4444-555555555555"
           "</dc:identifier>\n" +
           metadataExtra +
           "</metadata>\n"
           "<manifest>\n<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n" +
           manifest + "</manifest>\n<spine toc=\"ncx\">\n" + spine + "</spine>\n" + guide + "\n</package>\n";
}

// A package document in a fresh working folder, re-read from its stored text.
class OPFResourceTest : public ::testing::Test
{
protected:
    // Construction writes content.opf into OEBPS, so the folder has to exist first. ASSERT ends
    // the test at once if it cannot be made.
    void SetUp() override
    {
        ASSERT_TRUE(wxFileName::Mkdir(Oebps(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        // Arguments are the main folder and the full path of the package file inside OEBPS.
        opf = std::make_unique<OPFResource>(dir.Path(), Oebps() + "/content.opf");
    }

    wxString Oebps() const { return dir.Join("OEBPS"); }
    wxString InOebps(const wxString& relative) const { return Oebps() + "/" + relative; }

    // Parses the current text afresh on every call, so each helper reads the stored state and
    // never a document that some operation still holds.
    DomDocumentPtr Stored() const { return DomUtil::LoadTextIntoDocument(opf->GetText()); }

    // Each manifest item as "id|href|media-type", in order.
    wxArrayString Items() const
    {
        wxArrayString items;
        const DomDocumentPtr stored = Stored();
        // Document order is kept, so a test can compare the sequence of items as well as their
        // content.
        for (DOMElement* item : Elements(stored, "item")) {
            items.Add(Attr(item, "id") + "|" + Attr(item, "href") + "|" + Attr(item, "media-type"));
        }
        return items;
    }

    // The idref of each spine itemref, in order, with " linear=..." when it has one.
    wxArrayString Itemrefs() const
    {
        wxArrayString itemrefs;
        const DomDocumentPtr stored = Stored();
        for (DOMElement* itemref : Elements(stored, "itemref")) {
            wxString text = Attr(itemref, "idref");
            // hasAttribute tells an absent linear from one that is present, so only itemrefs that
            // carry the attribute show " linear=" in the result.
            if (itemref->hasAttribute(u"linear")) {
                text += " linear=" + Attr(itemref, "linear");
            }
            itemrefs.Add(text);
        }
        return itemrefs;
    }

    // Each guide reference as "type|title|href", in order.
    wxArrayString References() const
    {
        wxArrayString references;
        const DomDocumentPtr stored = Stored();
        for (DOMElement* reference : Elements(stored, "reference")) {
            references.Add(Attr(reference, "type") + "|" + Attr(reference, "title") + "|" + Attr(reference, "href"));
        }
        return references;
    }

    // Working folder whose OEBPS subfolder holds content.opf and any files a test writes.
    TestSupport::ScopedTempDir dir;
    // Made once in SetUp. Tests change its content with SetText and do not make a new resource.
    std::unique_ptr<OPFResource> opf;
};

} // namespace

// ---- The default package document

TEST_F(OPFResourceTest, NewPackageDocumentHoldsExactlyTheDefaultTextWithOneNewUuid)
{
    // Expected default layout with the generated UUID masked. The identifier's attributes come as
    // opf:scheme then id, which is not the order Package writes them in.
    const wxString expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><package version=\"2.0\" "
        "xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"BookId\">\n"
        "\n"
        "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
        "    <dc:identifier opf:scheme=\"UUID\" id=\"BookId\">urn:uuid:UUID</dc:identifier>\n"
        "  </metadata>\n"
        "\n"
        "  <manifest>\n"
        "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
        "  </manifest>\n"
        "\n"
        "  <spine toc=\"ncx\">\n"
        "  </spine>\n"
        "\n"
        "  <guide />\n"
        "\n"
        "</package>";
    // The file read right after construction must equal GetText, which shows the constructor
    // stored its text.
    const wxString onDisk = wxString::FromUTF8(TestSupport::ReadBytes(InOebps("content.opf")));
    EXPECT_EQ(onDisk, opf->GetText());

    // The trailing '<' ties the match to the end of the identifier's content. ReplaceAll returning
    // 1 proves there is exactly one lowercase hex UUID there.
    wxRegEx uuid("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}<", wxRE_ADVANCED);
    ASSERT_TRUE(uuid.IsValid());
    wxString masked = onDisk;
    EXPECT_EQ(uuid.ReplaceAll(&masked, "urn:uuid:UUID<"), 1);
    EXPECT_EQ(masked, expected);

    // A second call to the static generator must give a different text, so the UUID is made on
    // each call and is not a fixed value.
    wxString other = OPFResource::GetDefaultText();
    EXPECT_NE(other, onDisk) << "each default text carries a new UUID";
}

TEST_F(OPFResourceTest, EditsReachTheFileOnlyWhenSaved)
{
    // Bytes from before the edit. AddResource changes only the text held by the resource, and the
    // file matches that text only after SaveToDisk.
    const std::string written = TestSupport::ReadBytes(InOebps("content.opf"));
    opf->AddResource(CSSResource(dir.Path(), InOebps("Styles/a.css")));
    EXPECT_EQ(TestSupport::ReadBytes(InOebps("content.opf")), written);
    opf->SaveToDisk();
    EXPECT_EQ(wxString::FromUTF8(TestSupport::ReadBytes(InOebps("content.opf"))), opf->GetText());
}

TEST_F(OPFResourceTest, RenamingThePackageDocumentIsRefused)
{
    // Rename answers false, and both the name and the file on disk stay as they were.
    EXPECT_FALSE(opf->Rename("book.opf"));
    EXPECT_EQ(opf->GetFilename(), "content.opf");
    EXPECT_TRUE(TestSupport::PathExists(InOebps("content.opf")));
    EXPECT_FALSE(TestSupport::PathExists(InOebps("book.opf")));
}

// ---- Media types

TEST_F(OPFResourceTest, MediaTypeFollowsTheLowerCasedExtensionOfTheFileName)
{
    struct Case
    {
        const char* path;
        const char* mediaType;
    };
    // Lookup uses only the extension of the file name, with case folded: ".JPG" and ".Tiff" map as
    // if lowercase, and "Misc.png/README" has a dot only in its folder name, so it gets
    // text/plain. Extensions with no mapping (.mp3, .mp4, .txt) and names without one fall to
    // text/plain, while .xml and .htm both count as XHTML.
    const Case cases[] = {
        {"Images/Cover.JPG", "image/jpeg"},
        {"Images/a.jpeg", "image/jpeg"},
        {"Images/a.png", "image/png"},
        {"Images/a.Tiff", "image/tiff"},
        {"Images/a.bm", "image/bmp"},
        {"Images/a.svg", "image/svg+xml"},
        {"toc.ncx", "application/x-dtbncx+xml"},
        {"Misc/notes.xml", "application/xhtml+xml"},
        {"Text/a.htm", "application/xhtml+xml"},
        {"Styles/a.css", "text/css"},
        {"Fonts/a.otf", "application/vnd.ms-opentype"},
        {"Fonts/a.ttf", "application/x-font-ttf"},
        {"Fonts/a.ttc", "application/x-font-truetype-collection"},
        {"Audio/a.mp3", "text/plain"},
        {"Video/a.mp4", "text/plain"},
        {"Misc/a.txt", "text/plain"},
        {"Misc/README", "text/plain"},
        {"Misc.png/README", "text/plain"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(opf->GetMimetypeForPath(c.path), c.mediaType) << c.path;
    }
    // The resource form of the lookup goes by the resource's file name and gives the same answer
    // as the path form.
    ImageResource image(dir.Path(), InOebps("Images/Cover.JPG"));
    EXPECT_EQ(opf->GetResourceMimetype(image), "image/jpeg");
}

// ---- Adding and removing resources

TEST_F(OPFResourceTest, AddingAChapterAddsAnItemAndAnItemrefWithTheSameId)
{
    // A chapter gets its file name as id, its path relative to OEBPS as href, and an itemref in
    // the spine that names that id.
    HTMLResource chapter(dir.Path(), InOebps("Text/Section0001.html"));
    opf->AddResource(chapter);

    EXPECT_EQ(Joined(Items()), "ncx|toc.ncx|application/x-dtbncx+xml,"
                               "Section0001.html|Text/Section0001.html|application/xhtml+xml");
    EXPECT_EQ(Joined(Itemrefs()), "Section0001.html");
    // The DOM writes the attributes of a created element in name order.
    wxRegEx written("<item href=\"Text/Section0001.html\" id=\"Section0001.html\" "
                    "media-type=\"application/xhtml\\+xml\" ?/>",
                    wxRE_ADVANCED);
    // The regex allows an optional blank before "/>" because the serializer's spacing is not fixed
    // here.
    EXPECT_TRUE(written.Matches(opf->GetText())) << opf->GetText();
}

TEST_F(OPFResourceTest, AddingAStyleSheetAddsOnlyAnItem)
{
    // Only the HTML resource got an itemref in the test above; a style sheet gets a manifest item
    // and the spine stays empty.
    CSSResource style(dir.Path(), InOebps("Styles/style.css"));
    opf->AddResource(style);

    EXPECT_EQ(Joined(Items()), "ncx|toc.ncx|application/x-dtbncx+xml,style.css|Styles/style.css|text/css");
    EXPECT_TRUE(Itemrefs().empty());
}

TEST_F(OPFResourceTest, AddedIdsAreValidXmlNamesUniqueInTheWholeDocument)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> paths;
        std::vector<const char*> ids;
    };
    // Traced id rules: the file name is taken and characters outside XML name characters become
    // '_' ("a b.png" gives "a_b.png"). A leading digit gets an 'x' prefix ("1.png" gives "x1.png",
    // "2 .png" gives "x2_.png"). A clash with any id already in the document, including the NCX
    // item and the dc:identifier's "BookId", adds "_1", then "_2".
    const Case cases[] = {
        {"same name in two folders", {"Text/a.html", "Misc/a.html"}, {"a.html", "a.html_1"}},
        {"three times the same name", {"Text/a.html", "Misc/a.html", "Styles/a.html"},
         {"a.html", "a.html_1", "a.html_2"}},
        {"blank and underscore", {"Images/a b.png", "Images/a_b.png"}, {"a_b.png", "a_b.png_1"}},
        {"the NCX item's id", {"Misc/ncx"}, {"ncx_1"}},
        {"the main identifier's id", {"Misc/BookId"}, {"BookId_1"}},
        {"leading digit", {"Images/1.png", "Images/2 .png"}, {"x1.png", "x2_.png"}},
    };
    wxRegEx xmlName("^[A-Za-z_][A-Za-z0-9._-]*$", wxRE_ADVANCED);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting to the default text for each case stops ids left by earlier cases from adding
        // suffixes.
        opf->SetText(OPFResource::GetDefaultText());
        for (const char* path : c.paths) {
            // Every path is added as an HTMLResource whatever its extension, so each also gets an
            // itemref; the itemref count is checked against the id count below.
            opf->AddResource(HTMLResource(dir.Path(), InOebps(path)));
        }
        const DomDocumentPtr stored = Stored();
        std::vector<DOMElement*> items = Elements(stored, "item");
        // One more than the ids because the NCX item sits at index 0, so the added items are
        // compared from index 1.
        ASSERT_EQ(items.size(), c.ids.size() + 1);
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(Attr(items[i + 1], "id"), c.ids[i]);
            EXPECT_TRUE(xmlName.Matches(Attr(items[i + 1], "id"))) << Attr(items[i + 1], "id");
        }
        EXPECT_EQ(Itemrefs().size(), c.ids.size());
    }
}

TEST_F(OPFResourceTest, RemoveResourceRemovesTheFirstItemWithItsPathAndItsItemref)
{
    // Two items share the href Text/a.html ("a" first, "a2" later), and the spine names "a" twice
    // around "b".
    opf->SetText(Package("<item id=\"a\" href=\"Text/a.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"b\" href=\"Text/b.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"a2\" href=\"Text/a.html\" media-type=\"application/xhtml+xml\"/>\n",
                         "<itemref idref=\"a2\"/><itemref idref=\"a\"/><itemref idref=\"b\"/>"
                         "<itemref idref=\"a\"/>\n"));
    opf->RemoveResource(HTMLResource(dir.Path(), InOebps("Text/a.html")));

    // Traced: only the first item with the path goes ("a"), and of the two itemrefs naming "a"
    // only the first goes. Spine a2,a,b,a becomes a2,b,a, and item "a2" stays with the same href.
    EXPECT_EQ(Joined(Items()), "ncx|toc.ncx|application/x-dtbncx+xml,"
                               "b|Text/b.html|application/xhtml+xml,a2|Text/a.html|application/xhtml+xml");
    EXPECT_EQ(Joined(Itemrefs()), "a2,b,a");
}

TEST_F(OPFResourceTest, RemovingARasterImageRemovesTheCoverMetaPointingAtIt)
{
    struct Case
    {
        const char* name;
        bool svg;
        const char* path;
        const char* coverId;
        bool coverMetaKept;
    };
    // The cover meta goes only when a raster ImageResource is removed and the meta names that
    // item's id. Removing the SVG keeps a meta naming "svg", and removing other.png keeps a meta
    // naming "jpg".
    const Case cases[] = {
        {"raster cover image", false, "Images/cover.jpg", "jpg", false},
        {"SVG cover image", true, "Images/cover.svg", "svg", true},
        {"another raster image", false, "Images/other.png", "jpg", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opf->SetText(Package("<item id=\"jpg\" href=\"Images/cover.jpg\" media-type=\"image/jpeg\"/>\n"
                             "<item id=\"svg\" href=\"Images/cover.svg\" media-type=\"image/svg+xml\"/>\n"
                             "<item id=\"png\" href=\"Images/other.png\" media-type=\"image/png\"/>\n",
                             "", "<guide/>", "<meta name=\"cover\" content=\"" + wxString(c.coverId) + "\"/>\n"));
        std::unique_ptr<Resource> image;
        if (c.svg) {
            image = std::make_unique<SVGResource>(dir.Path(), InOebps(c.path));
        } else {
            image = std::make_unique<ImageResource>(dir.Path(), InOebps(c.path));
        }
        opf->RemoveResource(*image);

        // Three of the four items stay in every case: the removed one goes and the NCX item always
        // stays.
        EXPECT_EQ(Elements(Stored(), "item").size(), 3u);
        EXPECT_EQ(Elements(Stored(), "meta").size(), c.coverMetaKept ? 1u : 0u);
    }
}

TEST_F(OPFResourceTest, RemoveManifestItemsByHrefRemovesEveryItemWithExactlyThatHref)
{
    // Hrefs are compared case-sensitively, so "A" with text/a.html stays, while both exact matches
    // "a" and "a2" go.
    opf->SetText(Package("<item id=\"a\" href=\"Text/a.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"A\" href=\"text/a.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"a2\" href=\"Text/a.html\" media-type=\"application/xhtml+xml\"/>\n",
                         "<itemref idref=\"a\"/>\n"));
    opf->RemoveManifestItemsByHref("Text/a.html");

    EXPECT_EQ(Joined(Items()), "ncx|toc.ncx|application/x-dtbncx+xml,A|text/a.html|application/xhtml+xml");
    // The itemref "a" stays although no item with that id is left.
    EXPECT_EQ(Joined(Itemrefs()), "a") << "the spine is not touched";
}

TEST_F(OPFResourceTest, ManifestIdLookupsFindTheFirstMatchingItem)
{
    opf->SetText(Package("<item id=\"img1\" href=\"Images/a.png\" media-type=\"image/png\"/>\n"
                         "<item id=\"img2\" href=\"Images/a.png\" media-type=\"image/png\"/>\n",
                         ""));
    const wxString before = opf->GetText();
    // The lookup takes a bare file name and answers the first item whose href ends in it ("img1",
    // not "img2"). A name with no item gives an empty string.
    EXPECT_EQ(opf->GetImageManifestID("a.png"), "img1");
    EXPECT_EQ(opf->GetImageManifestID("b.png"), "");
    EXPECT_EQ(opf->GetText(), before) << "lookups store nothing";
}

// ---- The NCX item

TEST_F(OPFResourceTest, AddNcxItemAddsAnItemRelativeToThePackageFolderWithAFreeId)
{
    // The path is made relative to OEBPS and keeps "%20" as written, without encoding the '%'
    // again. "ncx" is already taken, so the returned id is "ncx_1".
    EXPECT_EQ(opf->AddNCXItem(InOebps("nav/toc%20two.ncx")), "ncx_1");
    EXPECT_EQ(Items().Last(), "ncx_1|nav/toc%20two.ncx|application/x-dtbncx+xml");
}

TEST_F(OPFResourceTest, UpdateNcxHrefPointsTheSpineTocItemAtTheNcxFileName)
{
    wxString text =
        Package("<item id=\"tocid\" href=\"old/toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n", "");
    // The spine's toc now names "tocid", so the update has to follow the toc attribute and not the
    // id "ncx".
    text.Replace("<spine toc=\"ncx\">", "<spine toc=\"tocid\">");
    opf->SetText(text);

    opf->UpdateNCXHref(Resource(dir.Path(), InOebps("Misc/book.ncx")));
    // The item the toc names gets only the file name "book.ncx", without the Misc folder, and the
    // item with id "ncx" stays as it is.
    EXPECT_EQ(Joined(Items()), "ncx|toc.ncx|application/x-dtbncx+xml,tocid|book.ncx|application/x-dtbncx+xml");
}

// ---- The spine

TEST_F(OPFResourceTest, SpineIndexCountsEveryItemrefAndIsMinusOneWithoutAnItem)
{
    opf->SetText(Package("<item id=\"a\" href=\"Text/a.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"b\" href=\"Text/b.html\" media-type=\"application/xhtml+xml\"/>\n",
                         "<itemref idref=\"b\"/><itemref idref=\"a\"/><itemref idref=\"b\"/>\n"));
    // Index is the position of the first itemref naming the item's id: "b" sits at 0 and 2, giving
    // 0. Text/c.html has no item, which gives -1.
    EXPECT_EQ(opf->GetSpineIndex(HTMLResource(dir.Path(), InOebps("Text/a.html"))), 1);
    EXPECT_EQ(opf->GetSpineIndex(HTMLResource(dir.Path(), InOebps("Text/b.html"))), 0);
    EXPECT_EQ(opf->GetSpineIndex(HTMLResource(dir.Path(), InOebps("Text/c.html"))), -1);
}

TEST_F(OPFResourceTest, SpineIndexesOfManyChaptersTakeTheFirstItemOfAnHref)
{
    // The first item of a repeated href counts, even when a later one comes
    // first in the spine; hrefs are compared decoded.
    opf->SetText(Package("<item id=\"a\" href=\"Text/a.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"b\" href=\"Text/b.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"b2\" href=\"Text/b.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"c\" href=\"Text/c%20d.html\" media-type=\"application/xhtml+xml\"/>\n",
                         "<itemref idref=\"b2\"/><itemref idref=\"b\"/><itemref idref=\"c\"/>"
                         "<itemref idref=\"a\"/><itemref idref=\"b\"/>\n"));
    const HTMLResource a(dir.Path(), InOebps("Text/a.html"));
    const HTMLResource b(dir.Path(), InOebps("Text/b.html"));
    const HTMLResource c(dir.Path(), InOebps("Text/c d.html"));
    const HTMLResource missing(dir.Path(), InOebps("Text/e.html"));
    // Traced: Text/b.html's first item is "b", whose first itemref is at 1 (position 0 belongs to
    // the later item "b2"). "Text/c%20d.html" decodes to the path of c and sits at 2, a is at 3,
    // and e.html has no item. Results keep the input order.
    EXPECT_EQ(opf->GetSpineIndexes({&missing, &a, &b, &c}), std::vector<int>({-1, 3, 1, 2}));
}

TEST_F(OPFResourceTest, SpineOrderFilenamesFollowTheItemrefsAndSkipUnknownIds)
{
    opf->SetText(Package("<item id=\"a\" href=\"Text/a.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"b\" href=\"Text/b.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"c\" href=\"c.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"b\" href=\"Text/sub/b2.html\" media-type=\"application/xhtml+xml\"/>\n",
                         "<itemref idref=\"c\"/><itemref idref=\"gone\"/><itemref idref=\"b\"/>"
                         "<itemref idref=\"a\"/>\n"));
    // Traced: "gone" names no item and is skipped. Of the two items with id "b", the later one
    // (b2.html) is the one used. Only file names appear, without their folders.
    EXPECT_EQ(Joined(opf->GetSpineOrderFilenames()), "c.html,b2.html,a.html");
}

TEST_F(OPFResourceTest, SpineEditsAppendClearAndRemoveItemrefs)
{
    // Appending keeps duplicate idrefs as given.
    opf->AppendSpineItemrefs(wxSplit("a,b,a,c", ','));
    EXPECT_EQ(Joined(opf->GetSpineIDRefs()), "a,b,a,c");
    // Every itemref with the idref goes, so both "a" entries are removed.
    opf->RemoveSpineItemrefsByIDRef("a");
    EXPECT_EQ(Joined(Itemrefs()), "b,c");
    opf->ClearSpine();
    EXPECT_TRUE(Itemrefs().empty());
    // Clearing removes the itemrefs but keeps the spine element itself.
    EXPECT_EQ(Elements(Stored(), "spine").size(), 1u);
}

TEST_F(OPFResourceTest, SetSpineTocIdStoresOnlyAChange)
{
    // A hand-written text: any store would rewrite its layout.
    opf->SetText(Package("", "<itemref   idref=\"x\" />\n"));
    const wxString handWritten = opf->GetText();
    // Same toc value as the text already has, so nothing is stored and the hand-written spacing
    // survives byte for byte.
    opf->SetSpineTocID("ncx");
    EXPECT_EQ(opf->GetText(), handWritten);

    opf->SetSpineTocID("toc2");
    // A different value is stored, so it reaches the parsed text.
    EXPECT_EQ(Attr(Elements(Stored(), "spine").front(), "toc"), "toc2");
}

TEST_F(OPFResourceTest, EveryOperationSeesTheCurrentTextAndNoCallersUnstoredEdit)
{
    // Each step acts on the package document, then the spine a reader finds
    // must be the one of the text as it now stands.
    const wxString ab = Package("", "<itemref idref=\"a\"/><itemref idref=\"b\"/>\n");
    const wxString c = Package("", "<itemref idref=\"c\"/>\n");
    // Parses a document the caller owns and strips its itemrefs without storing them. The steps
    // that use it expect a,b after it runs, which shows that ParseDocument hands out a separate
    // document.
    const auto dropSpineOfHandedOverDocument = [](OPFResource& package) {
        const DomDocumentPtr document = package.ParseDocument();
        for (DOMElement* itemref : Elements(document, "itemref")) {
            itemref->getParentNode()->removeChild(itemref)->release();
        }
    };
    struct Step
    {
        const char* name;
        std::function<void(OPFResource&)> act;
        const char* spine;
    };
    const Step steps[] = {
        {"first text", [&](OPFResource& package) { package.SetText(ab); }, "a,b"},
        {"read again", [](OPFResource&) {}, "a,b"},
        {"a caller edits its document without storing it", dropSpineOfHandedOverDocument, "a,b"},
        {"the same edit once more", dropSpineOfHandedOverDocument, "a,b"},
        {"another text", [&](OPFResource& package) { package.SetText(c); }, "c"},
        {"the first text again", [&](OPFResource& package) { package.SetText(ab); }, "a,b"},
        {"an unchanged toc", [](OPFResource& package) { package.SetSpineTocID("ncx"); }, "a,b"},
        {"an unmoved spine", [](OPFResource& package) { package.MoveSpineItemrefsToFront("a"); }, "a,b"},
        {"a moved spine", [](OPFResource& package) { package.MoveSpineItemrefsToFront("b"); }, "b,a"},
        {"a stored edit", [](OPFResource& package) { package.AppendSpineItemrefs(wxSplit("d", ',')); }, "b,a,d"},
        {"the stored text set again", [](OPFResource& package) { package.SetText(package.GetText()); }, "b,a,d"},
        {"an edit after a read", [](OPFResource& package) { package.RemoveSpineItemrefsByIDRef("a"); }, "b,d"},
        {"a text set by another hand", [&](OPFResource& package) { package.SetText(c); }, "c"},
    };
    // Each step is read three ways: GetSpineIDRefs, the parsed text, then GetSpineIDRefs again.
    // Any read that differed from the stored text, or that changed on a second read, would fail.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(*opf);
        EXPECT_EQ(Joined(opf->GetSpineIDRefs()), step.spine);
        EXPECT_EQ(Joined(Itemrefs()), step.spine) << "the text itself";
        EXPECT_EQ(Joined(opf->GetSpineIDRefs()), step.spine) << "a second read";
    }
}

TEST_F(OPFResourceTest, AReaderHoldingTheDocumentIsNotEditedByTheNextCaller)
{
    opf->SetText(Package("<item id=\"a\" href=\"Text/a.html\" media-type=\"application/xhtml+xml\"/>\n",
                         "<itemref idref=\"a\"/>\n", "<guide/>", "<dc:title>T</dc:title>\n"));
    // The check reads the package while it asks for the metadata: both see the same text.
    EXPECT_EQ(Joined(opf->CheckStructure()), "OEBPS/content.opf|The <language> element is missing.");
    // Two parses give two distinct documents. An edit to the first reaches neither the second nor
    // a later parse, since nothing was stored.
    const DomDocumentPtr first = opf->ParseDocument();
    const DomDocumentPtr second = opf->ParseDocument();
    EXPECT_NE(first.get(), second.get()) << "each caller owns its document";
    Elements(first, "spine").front()->setAttribute(u"toc", u"edited");
    EXPECT_EQ(Attr(Elements(second, "spine").front(), "toc"), "ncx");
    EXPECT_EQ(Attr(Elements(opf->ParseDocument(), "spine").front(), "toc"), "ncx");
}

TEST_F(OPFResourceTest, MoveCoverPageToFrontKeepsTheOthersInOrderAndEveryAttribute)
{
    struct Case
    {
        const char* name;
        const char* spine;
        const char* expected;  // empty: the text stays byte-identical
    };
    // The itemrefs with idref "cover.html" move to the front in their own order, the rest keep
    // theirs, and linear travels with each one. When the cover is already first, has no itemref,
    // or the spine is empty, the text must stay byte-identical, which shows nothing was stored.
    const Case cases[] = {
        {"cover already first",
         "<itemref idref=\"cover.html\"/> <itemref idref=\"a\" linear=\"no\"/>", ""},
        {"no cover page", "<itemref idref=\"a\"/> <itemref idref=\"b\"/>", ""},
        {"empty spine", "", ""},
        {"cover third",
         "<itemref idref=\"a\" linear=\"no\"/> <itemref idref=\"b\"/> "
         "<itemref idref=\"cover.html\" linear=\"yes\"/> <itemref idref=\"c\"/>",
         "cover.html linear=yes,a linear=no,b,c"},
        {"two cover itemrefs",
         "<itemref idref=\"a\"/> <itemref idref=\"cover.html\" linear=\"no\"/> <itemref idref=\"b\"/> "
         "<itemref idref=\"cover.html\"/>",
         "cover.html linear=no,cover.html,a,b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opf->SetText(Package("", wxString(c.spine) + "\n"));
        const wxString before = opf->GetText();
        opf->MoveCoverPageToFront();
        // An empty expectation means compare the whole text, not only the itemrefs.
        if (wxString(c.expected).empty()) {
            EXPECT_EQ(opf->GetText(), before);
        } else {
            EXPECT_EQ(Joined(Itemrefs()), c.expected);
        }
    }
}

// ---- The guide

TEST_F(OPFResourceTest, AddGuideReferenceReplacesTheCoverReferences)
{
    struct Case
    {
        const char* name;
        const char* guide;
        const char* type;
        const char* expected;
    };
    // Every reference of type "cover" is dropped before the new one is appended, whatever type the
    // new one has, and the href gains a "Text/" prefix. A missing guide element is created, and
    // exactly one guide exists afterwards.
    const Case cases[] = {
        {"empty guide", "<guide/>", "cover", "cover|Cover|Text/cover.html"},
        {"two cover references and a toc",
         "<guide><reference type=\"cover\" title=\"Old\" href=\"Text/old.html\"/>"
         "<reference type=\"toc\" title=\"Contents\" href=\"Text/toc.html\"/>"
         "<reference type=\"cover\" title=\"Old2\" href=\"Text/old2.html\"/></guide>",
         "cover", "toc|Contents|Text/toc.html,cover|Cover|Text/cover.html"},
        {"another type still drops the cover references",
         "<guide><reference type=\"cover\" title=\"Old\" href=\"Text/old.html\"/></guide>", "text",
         "text|Cover|Text/cover.html"},
        {"no guide element", "", "cover", "cover|Cover|Text/cover.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opf->SetText(Package("", "", c.guide));
        opf->AddGuideReference("cover.html", "Cover", c.type);
        EXPECT_EQ(Joined(References()), c.expected);
        EXPECT_EQ(Elements(Stored(), "guide").size(), 1u);
    }
}

TEST_F(OPFResourceTest, AGuideCreatedForAReferenceFollowsTheSpine)
{
    // An empty guide argument means the text has no guide element, so the call has to create one.
    opf->SetText(Package("", "", ""));
    opf->AddGuideReference("cover.html", "Cover", "cover");
    const DomDocumentPtr stored = Stored();
    DOMElement* guide = Elements(stored, "guide").front();
    // getPreviousElementSibling skips whitespace text nodes, so this is the element written just
    // before the new guide.
    const xercesc::DOMElement* before = guide->getPreviousElementSibling();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(DomUtil::GetNodeName(*before), "spine");
}

TEST_F(OPFResourceTest, RemoveCoverGuideReferencesKeepsOtherTypesAndCopesWithoutAGuide)
{
    // Type matching is case-sensitive: the "Cover" reference is kept and only "cover" goes.
    opf->SetText(Package("", "",
                         "<guide><reference type=\"cover\" title=\"C\" href=\"Text/c.html\"/>"
                         "<reference type=\"Cover\" title=\"C2\" href=\"Text/c2.html\"/></guide>"));
    opf->RemoveCoverGuideReferences();
    EXPECT_EQ(Joined(References()), "Cover|C2|Text/c2.html");

    // With no guide element the call neither fails nor creates one.
    opf->SetText(Package("", "", ""));
    opf->RemoveCoverGuideReferences();
    EXPECT_TRUE(References().empty());
}

// ---- Renaming an item

TEST_F(OPFResourceTest, RenameResourceItemChangesTheItemInPlaceAndEveryReferenceFollows)
{
    opf->SetText(Package("<item id=\"intro\" href=\"Text/intro.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"old\" href=\"Text/old.html\" media-type=\"application/xhtml+xml\"/>\n"
                         "<item id=\"img\" href=\"Images/cover.jpg\" media-type=\"image/jpeg\"/>\n"
                         "<item id=\"end\" href=\"Text/end.html\" media-type=\"application/xhtml+xml\"/>\n",
                         "<itemref idref=\"intro\"/><itemref idref=\"old\" linear=\"no\"/><itemref idref=\"end\"/>\n",
                         "<guide><reference type=\"text\" title=\"Start\" href=\"Text/old.html#part2\"/>"
                         "<reference type=\"cover\" title=\"Cover\" href=\"Images/cover.jpg\"/>"
                         "<reference type=\"toc\" title=\"Toc\" href=\"Text/old.html\"/></guide>",
                         "<meta name=\"cover\" content=\"img\"/>\n"));

    // The new path has a blank, so the href is percent-encoded and the id turns the blank into
    // '_'. The item keeps its place in the manifest, and its itemref keeps linear="no".
    opf->RenameResourceItem("Text/old.html", HTMLResource(dir.Path(), InOebps("Text/new chapter.xhtml")));
    // Renaming the image also rewrites the cover meta's content and the guide's cover reference,
    // both of which named the old id or path.
    opf->RenameResourceItem("Images/cover.jpg", ImageResource(dir.Path(), InOebps("Images/cover.png")));

    EXPECT_EQ(Joined(Items()), "ncx|toc.ncx|application/x-dtbncx+xml,"
                               "intro|Text/intro.html|application/xhtml+xml,"
                               "new_chapter.xhtml|Text/new%20chapter.xhtml|application/xhtml+xml,"
                               "cover.png|Images/cover.png|image/png,"
                               "end|Text/end.html|application/xhtml+xml");
    EXPECT_EQ(Joined(Itemrefs()), "intro,new_chapter.xhtml linear=no,end");
    // Guide hrefs keep their fragment "#part2" after the rename, and both references to the old
    // chapter follow.
    EXPECT_EQ(Joined(References()), "text|Start|Text/new%20chapter.xhtml#part2,cover|Cover|Images/cover.png,"
                                    "toc|Toc|Text/new%20chapter.xhtml");
    const DomDocumentPtr stored = Stored();
    std::vector<DOMElement*> metas = Elements(stored, "meta");
    ASSERT_EQ(metas.size(), 1u);
    EXPECT_EQ(Attr(metas.front(), "content"), "cover.png");
}

TEST_F(OPFResourceTest, RenameResourceItemMakesTheNewIdUnique)
{
    struct Case
    {
        const char* name;
        const char* oldPath;
        const char* newPath;
        const char* expectedItem;
    };
    // "b.html" is taken by another item, so "_1" is added. The item's own old id "a.html.html"
    // does not count as taken. "ncx" clashes with the NCX item. The media type is worked out from
    // the new name again, so "Text/ncx" gets text/plain.
    const Case cases[] = {
        {"new name taken by another item", "Text/a.html", "Text/b.html", "b.html_1|Text/b.html|application/xhtml+xml"},
        {"new name is the item's own old id", "Text/a.html", "Text/a.html.html",
         "a.html.html|Text/a.html.html|application/xhtml+xml"},
        {"new name is the NCX item's id", "Text/a.html", "Text/ncx", "ncx_1|Text/ncx|text/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opf->SetText(Package("<item id=\"a.html.html\" href=\"Text/a.html\" media-type=\"application/xhtml+xml\"/>\n"
                             "<item id=\"b.html\" href=\"Misc/b.html\" media-type=\"application/xhtml+xml\"/>\n",
                             "<itemref idref=\"a.html.html\"/>\n"));
        HTMLResource renamed(dir.Path(), InOebps(c.newPath));
        opf->RenameResourceItem(c.oldPath, renamed);
        wxArrayString items = Items();
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[1], c.expectedItem);
        // The spine's idref follows the item to its new id.
        EXPECT_EQ(Joined(Itemrefs()), wxString(c.expectedItem).BeforeFirst('|'));
    }
}

TEST_F(OPFResourceTest, RenameResourceItemAddsAnItemWhenTheOldOneIsMissing)
{
    // With no item at the old href, a new item and itemref are added as AddResource would add
    // them.
    opf->RenameResourceItem("Text/gone.html", HTMLResource(dir.Path(), InOebps("Text/new.html")));
    EXPECT_EQ(Joined(Items()), "ncx|toc.ncx|application/x-dtbncx+xml,new.html|Text/new.html|application/xhtml+xml");
    EXPECT_EQ(Joined(Itemrefs()), "new.html");
}

// ---- Rebuilding from the folder

class OPFResourceRebuildTest : public OPFResourceTest
{
protected:
    // Each file holds a single "x"; the tests look only at the paths.
    void WriteFiles(const std::vector<const char*>& paths)
    {
        for (const char* path : paths) {
            TestSupport::WriteBytes(InOebps(wxString::FromUTF8(path)), "x");
        }
    }

    // A text without spine, which the next operation replaces by the rebuilt document.
    void BreakSpine()
    {
        // Item "kept" has no file in the folder, and the title "Lost" is there to check that
        // metadata survives the rebuild.
        wxString text = Package("<item id=\"kept\" href=\"Text/kept.html\" media-type=\"application/xhtml+xml\"/>\n",
                                "", "<guide/>", "<dc:title>Lost</dc:title>\n");
        text.Replace("<spine toc=\"ncx\">\n</spine>", "");
        opf->SetText(text);
    }
};

TEST_F(OPFResourceRebuildTest, ABrokenSpineIsRebuiltFromTheFolderAtTheNextEdit)
{
    WriteFiles({"Text/b.html", "Text/a.xhtml", "Images/x.png", "Styles/s.css", "toc.ncx", "Misc/notes.xml",
                "Misc/a.txt"});
    BreakSpine();
    // The href matches nothing, yet the call still parses, meets the missing spine and stores the
    // document rebuilt from the folder.
    opf->RemoveManifestItemsByHref("nothing");

    const wxString text = opf->GetText();
    // Exactly one '!' in the whole text, so there is one rebuild comment and no second one.
    EXPECT_EQ(text.Freq('!'), 1) << text;
    ASSERT_TRUE(text.Contains(RebuildComment)) << text;
    EXPECT_LT(text.Find(RebuildComment), text.Find("<metadata"));

    // Traced order: the NCX item first, then the files sorted by path (Images, Misc, Styles, Text,
    // with a.xhtml before b.html). "kept" is gone because no file backs it, and toc.ncx gets no
    // second item.
    EXPECT_EQ(Joined(Items()), "ncx|toc.ncx|application/x-dtbncx+xml,"
                               "x.png|Images/x.png|image/png,"
                               "a.txt|Misc/a.txt|text/plain,"
                               "notes.xml|Misc/notes.xml|application/xhtml+xml,"
                               "s.css|Styles/s.css|text/css,"
                               "a.xhtml|Text/a.xhtml|application/xhtml+xml,"
                               "b.html|Text/b.html|application/xhtml+xml");
    EXPECT_EQ(Joined(Itemrefs()), "notes.xml,a.xhtml,b.html");
    // The metadata comes along, and the main identifier stays the book's.
    EXPECT_EQ(DomUtil::GetElementsByLocalName(*Stored(), "title", DcNs).size(), 1u) << text;
    EXPECT_EQ(DomUtil::GetElementsByLocalName(*Stored(), "identifier", DcNs).size(), 1u);
    EXPECT_EQ(opf->GetMainIdentifierValue(), "urn:uuid:11111111-2222-3333-4444-555555555555");
}

TEST_F(OPFResourceRebuildTest, EveryRebuildKeepsTheDublinCoreMetadataAndTheMainIdentifier)
{
    const wxString metadata = "<dc:title>Kept Title</dc:title>\n<dc:creator opf:role=\"aut\">Ada</dc:creator>\n"
                              "<dc:language>fr</dc:language>\n<dc:identifier opf:scheme=\"ISBN\">978</dc:identifier>\n"
                              "<meta name=\"cover\" content=\"gone\"/>\n";
    const wxString mainValue = "urn:uuid:11111111-2222-3333-4444-555555555555";
    struct Case
    {
        const char* name;
        const char* from;
        const char* to;
        bool explicitRebuild; ///< RebuildFromFolder, else the next edit of a text without the basic structure
        bool mainKept;        ///< else a new main identifier, whose id no kept element has
        bool parses = true;   ///< false: the text is no XML, and the rebuild has nothing to keep
    };
    // No namespace on the package makes every element non-OPF, so the structure counts as missing.
    // A unique-identifier that names no element makes the rebuild create a new main identifier.
    // Text that is no XML leaves nothing to keep.
    const Case cases[] = {
        {"spine removed", "<spine toc=\"ncx\">\n</spine>\n", "", false, true},
        {"package in no namespace", " xmlns=\"http://www.idpf.org/2007/opf\"", "", false, true},
        {"explicit rebuild of a whole text", "", "", true, true},
        {"unique-identifier names no element", "unique-identifier=\"BookId\"", "unique-identifier=\"other\"", false,
         false},
        {"text beyond parsing", "", "", true, false, false},
    };
    WriteFiles({"Text/a.html"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxString text = c.parses ? Package("", "", "<guide/>", metadata) : wxString("\x01 no XML <<<");
        // An empty search string means the text is used unchanged.
        if (*c.from != '\0') {
            ASSERT_EQ(text.Replace(c.from, c.to), 1u);
        }
        opf->SetText(text);
        // The explicit rebuild works on any text, while the other cases rely on an edit that meets
        // the broken structure.
        if (c.explicitRebuild) {
            opf->RebuildFromFolder();
        } else {
            opf->RemoveManifestItemsByHref("nothing");
        }
        const wxString stored = opf->GetText();
        ASSERT_TRUE(stored.Contains(RebuildComment)) << stored;
        // The spine always comes from the folder, whose only chapter is Text/a.html.
        EXPECT_EQ(Joined(opf->GetSpineIDRefs()), "a.html");
        // Each Dublin Core value and the role attribute must survive exactly when the text parsed.
        for (const char* kept : {"Kept Title", "Ada", ">fr<", ">978<", "opf:role=\"aut\""}) {
            EXPECT_EQ(stored.Contains(kept), c.parses) << kept << "\n" << stored;
        }
        EXPECT_FALSE(stored.Contains("gone")) << "a meta naming an old item goes";
        const wxString main = opf->GetMainIdentifierValue();
        if (c.mainKept) {
            EXPECT_EQ(main, mainValue) << stored;
            // Two identifiers remain: the kept main UUID one and the ISBN one.
            EXPECT_EQ(DomUtil::GetElementsByLocalName(*Stored(), "identifier", DcNs).size(), 2u);
        } else {
            // Otherwise the main identifier is a new UUID, different from the old value.
            EXPECT_TRUE(main.StartsWith("urn:uuid:") && main != mainValue) << stored;
        }
        // No two elements share an id.
        std::set<wxString> ids;
        const DomDocumentPtr parsed = Stored();
        // "*" walks elements in every namespace, so a kept identifier and a new one that shared an
        // id would show as a duplicate.
        for (DOMElement* element : DomUtil::GetElementsByLocalNameAnyNs(*parsed, "*")) {
            if (element->hasAttribute(u"id")) {
                EXPECT_TRUE(ids.insert(Attr(element, "id")).second) << Attr(element, "id") << "\n" << stored;
            }
        }
    }
}

TEST_F(OPFResourceRebuildTest, OnlyATextWithoutTheBasicStructureIsRebuilt)
{
    struct Case
    {
        const char* name;
        const char* from;
        const char* to;
        bool rebuilt;
    };
    // Rebuild triggers: no spine, a second manifest, no metadata element, or a unique-identifier
    // that matches no id, compared case-sensitively ("bookid" against "BookId"). A missing guide
    // and OPF elements written with a prefix in the right namespace are accepted, so the check
    // goes by namespace and local name.
    const Case cases[] = {
        {"intact", "", "", false},
        {"no spine", "<spine toc=\"ncx\">\n</spine>", "", true},
        {"two manifests", "</manifest>", "</manifest><manifest/>", true},
        {"no metadata element", "<metadata ", "<metadatum ", true},
        {"main identifier id differs in case", "id=\"BookId\"", "id=\"bookid\"", true},
        {"no guide", "<guide/>", "", false},
        {"prefixed OPF elements", "<spine toc=\"ncx\">\n</spine>",
         "<opf:spine xmlns:opf=\"http://www.idpf.org/2007/opf\" toc=\"ncx\"></opf:spine>", false},
    };
    WriteFiles({"Text/a.html"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wxString text = Package("", "");
        if (*c.from != '\0') {
            ASSERT_EQ(text.Replace(c.from, c.to), 1u);
        }
        opf->SetText(text);
        opf->RemoveManifestItemsByHref("nothing");
        EXPECT_EQ(opf->GetText().Contains(RebuildComment), c.rebuilt);
        // Without a rebuild the hand-written spine is empty, so there are no idrefs.
        EXPECT_EQ(Joined(opf->GetSpineIDRefs()), c.rebuilt ? "a.html" : "");
    }
}

TEST_F(OPFResourceRebuildTest, AReadingOperationSeesTheRebuiltDocumentButStoresNothing)
{
    WriteFiles({"Text/a.html"});
    BreakSpine();
    const wxString broken = opf->GetText();
    // The read sees the document rebuilt from the folder, with a.html as its chapter.
    EXPECT_EQ(Joined(opf->GetSpineIDRefs()), "a.html");
    // The stored text stays the broken one, because reading stores nothing.
    EXPECT_EQ(opf->GetText(), broken);
}

TEST_F(OPFResourceRebuildTest, EachReadOfABrokenTextSeesTheFolderAsItIsNow)
{
    WriteFiles({"Text/a.html"});
    BreakSpine();
    EXPECT_EQ(Joined(opf->GetSpineIDRefs()), "a.html");
    WriteFiles({"Text/b.html"});
    // The rebuilt document is not kept between reads: a file written after the first read shows in
    // the second.
    EXPECT_EQ(Joined(opf->GetSpineIDRefs()), "a.html,b.html");
}

TEST_F(OPFResourceRebuildTest, RebuiltIdsAreUniqueAndSpecialCharactersStayWellFormed)
{
    WriteFiles({"Images/a b.png", "Images/a_b.png", "Misc/ncx", "Text/a&b.html", "Text/<x>.html",
                "Text/say \"hi\".html", "Text/1.html", "Text/\xC3\xA9t\xC3\xA9.html"});
    opf->RebuildFromFolder();

    // The names hold '&', '<', '>' and quotes, so the stored text must still parse as XML.
    ASSERT_TRUE(DomUtil::IsWellFormed(opf->GetText())) << opf->GetText();
    // Traced ids: "a b.png" and "a_b.png" both give "a_b.png", so the second becomes "_1".
    // "Misc/ncx" clashes with the NCX item, "1.html" gains an 'x', and '<', '>', '&', blanks and
    // quotes each become '_'. Each non-ASCII character becomes one '_'. Hrefs percent-encode
    // blanks, quotes, angle brackets and non-ASCII bytes, but '&' reads back unencoded.
    EXPECT_EQ(Joined(Items()), "ncx|toc.ncx|application/x-dtbncx+xml,"
                               "a_b.png|Images/a%20b.png|image/png,"
                               "a_b.png_1|Images/a_b.png|image/png,"
                               "ncx_1|Misc/ncx|text/plain,"
                               "x1.html|Text/1.html|application/xhtml+xml,"
                               "_x_.html|Text/%3Cx%3E.html|application/xhtml+xml,"
                               "a_b.html|Text/a&b.html|application/xhtml+xml,"
                               "say__hi_.html|Text/say%20%22hi%22.html|application/xhtml+xml,"
                                   "_t_.html|Text/%C3%A9t%C3%A9.html|application/xhtml+xml");
    // Text files sorted by their raw name bytes: '1', '<', 'a', 's', then the non-ASCII name.
    EXPECT_EQ(Joined(Itemrefs()), "x1.html,_x_.html,a_b.html,say__hi_.html,_t_.html");
}

// ---- The cycle on malformed text

TEST_F(OPFResourceTest, AParseErrorReachesTheCallerAndLeavesTextAndMutexFree)
{
    struct Case
    {
        const char* name;
        std::function<void(OPFResource&)> run;
    };
    const wxString main = dir.Path();
    const wxString chapterPath = InOebps("Text/a.html");
    // Reading and editing operations alike, each run first on malformed text and then on the
    // default text.
    const Case cases[] = {
        {"AddResource", [&](OPFResource& o) { o.AddResource(HTMLResource(main, chapterPath)); }},
        {"RemoveResource", [&](OPFResource& o) { o.RemoveResource(HTMLResource(main, chapterPath)); }},
        {"RenameResourceItem",
         [&](OPFResource& o) { o.RenameResourceItem("Text/b.html", HTMLResource(main, chapterPath)); }},
        {"RemoveManifestItemsByHref", [](OPFResource& o) { o.RemoveManifestItemsByHref("Text/a.html"); }},
        {"GetImageManifestID", [](OPFResource& o) { o.GetImageManifestID("a.png"); }},
        {"AddNCXItem", [&](OPFResource& o) { o.AddNCXItem(main + "/OEBPS/toc.ncx"); }},
        {"UpdateNCXHref", [&](OPFResource& o) { o.UpdateNCXHref(Resource(main, main + "/OEBPS/toc.ncx")); }},
        {"GetSpineIDRefs", [](OPFResource& o) { o.GetSpineIDRefs(); }},
        {"ClearSpine", [](OPFResource& o) { o.ClearSpine(); }},
        {"AppendSpineItemrefs", [](OPFResource& o) { o.AppendSpineItemrefs(wxSplit("a", ',')); }},
        {"RemoveSpineItemrefsByIDRef", [](OPFResource& o) { o.RemoveSpineItemrefsByIDRef("a"); }},
        {"GetSpineIndex", [&](OPFResource& o) { o.GetSpineIndex(HTMLResource(main, chapterPath)); }},
        {"GetSpineOrderFilenames", [](OPFResource& o) { o.GetSpineOrderFilenames(); }},
        {"SetSpineTocID", [](OPFResource& o) { o.SetSpineTocID("toc"); }},
        {"MoveCoverPageToFront", [](OPFResource& o) { o.MoveCoverPageToFront(); }},
        {"AddGuideReference", [](OPFResource& o) { o.AddGuideReference("c.html", "C", "cover"); }},
        {"RemoveCoverGuideReferences", [](OPFResource& o) { o.RemoveCoverGuideReferences(); }},
        {"GetDCMetadata", [](OPFResource& o) { o.GetDCMetadata(); }},
        {"SetDCMetadata", [](OPFResource& o) { o.SetDCMetadata({}); }},
        {"HasDCMetadata", [](OPFResource& o) { o.HasDCMetadata("title"); }},
        {"GetMainIdentifierValue", [](OPFResource& o) { o.GetMainIdentifierValue(); }},
        {"GetMainIdentifierScheme", [](OPFResource& o) { o.GetMainIdentifierScheme(); }},
        {"AddUUIDIdentifier", [](OPFResource& o) { o.AddUUIDIdentifier(); }},
        {"GetUUIDIdentifierValue", [](OPFResource& o) { o.GetUUIDIdentifierValue(); }},
        {"SetCoverMeta", [](OPFResource& o) { o.SetCoverMeta("img"); }},
        {"RemoveCoverMetas", [](OPFResource& o) { o.RemoveCoverMetas(); }},
        {"WriteVersionMeta", [](OPFResource& o) { o.WriteVersionMeta(); }},
        {"UpdateModificationDate", [](OPFResource& o) { o.UpdateModificationDate("Book"); }},
        {"CheckStructure", [](OPFResource& o) { o.CheckStructure(); }},
    };
    const wxString malformed = "this is no package document";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The malformed text is set again for each case, since a successful run at the end of the
        // case below may store a valid one.
        opf->SetText(malformed);
        // The parse exception reaches the caller, and unlike RebuildFromFolder these calls do not
        // replace text that is no XML.
        EXPECT_THROW(c.run(*opf), xercesc::SAXParseException);
        EXPECT_EQ(opf->GetText(), malformed);

        // The mutex is recursive, so only another thread can tell whether it was left locked.
        bool lockedElsewhere = true;
        // TryLock from a second thread fails while any lock is still held. After a successful try
        // it unlocks again, leaving the mutex as it found it.
        std::thread other([&] {
            lockedElsewhere = opf->GetMutex().TryLock() != wxMUTEX_NO_ERROR;
            if (!lockedElsewhere) {
                opf->GetMutex().Unlock();
            }
        });
        other.join();
        EXPECT_FALSE(lockedElsewhere);

        opf->SetText(OPFResource::GetDefaultText());
        // The same call on valid text must succeed, so the failure came from the text and the
        // resource still works after the exception.
        EXPECT_NO_THROW(c.run(*opf));
    }
}

TEST_F(OPFResourceTest, RemovingAFileLeavesNothingOfThePackageNamingItWhateverItsKind)
{
    struct Case
    {
        const char* path;
        int itemsLeft;
        int itemrefsLeft;
        int coverMetasLeft;
        int guideReferencesLeft;
    };
    // Two items name the cover page (ids "p1", "p2", not file names), an SVG is the cover image.
    const Case cases[] = {
        {"Text/cover%20page.xhtml", 3, 1, 1, 1},
        {"Images/cover.svg", 4, 3, 0, 3},
        {"Styles/style.css", 4, 3, 1, 3},
        {"Text/other.xhtml", 4, 2, 1, 2},
    };
    // Traced cover page case: p1's encoded href and p2's raw blank both decode to the removed
    // path, so two items, their two itemrefs, and the cover and fragment references go, leaving
    // the meta. Removing the SVG takes its item and the cover meta naming "s", which
    // RemoveResource kept for an SVG. The style sheet loses only its item, and other.xhtml loses
    // its item, itemref and toc reference.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        opf->SetText(Package("<item id=\"p1\" href=\"Text/cover%20page.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                             "<item id=\"p2\" href=\"Text/cover page.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                             "<item id=\"s\" href=\"Images/cover.svg\" media-type=\"image/svg+xml\"/>\n"
                             "<item id=\"o\" href=\"Text/other.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                             "<item id=\"c\" href=\"Styles/style.css\" media-type=\"text/css\"/>\n",
                             "<itemref idref=\"p1\"/><itemref idref=\"p2\"/><itemref idref=\"o\"/>\n",
                             "<guide><reference type=\"cover\" title=\"c\" href=\"Text/cover%20page.xhtml\"/>"
                             "<reference type=\"text\" title=\"t\" href=\"Text/cover page.xhtml#start\"/>"
                             "<reference type=\"toc\" title=\"o\" href=\"Text/other.xhtml\"/></guide>",
                             "<meta name=\"cover\" content=\"s\"/>\n"));
        // The path is passed decoded, and hrefs are compared decoded, so both spellings of the
        // cover page match.
        opf->RemoveFileEntries(PercentDecode(c.path));

        const DomDocumentPtr stored = Stored();
        EXPECT_EQ(static_cast<int>(Elements(stored, "item").size()), c.itemsLeft + 1); // the NCX's item stays
        EXPECT_EQ(static_cast<int>(Elements(stored, "itemref").size()), c.itemrefsLeft);
        EXPECT_EQ(static_cast<int>(Elements(stored, "meta").size()), c.coverMetasLeft);
        EXPECT_EQ(static_cast<int>(Elements(stored, "reference").size()), c.guideReferencesLeft);
    }
}
