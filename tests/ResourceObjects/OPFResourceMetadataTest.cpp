// The package document's metadata side: Dublin Core records read and
// written, identifiers, the cover and version metas, the modification date
// and the package check.
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/regex.h>
#include <xercesc/dom/DOM.hpp>

#include "ResourceObjects/OPFResource.h"
#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "support/TestSupport.h"

using xercesc::DOMElement;

namespace {

// Namespaces used to find package and Dublin Core elements by local name.
const wxString OpfNs = "http://www.idpf.org/2007/opf";
const wxString DcNs = "http://purl.org/dc/elements/1.1/";
// The main identifier's value in every document Package builds, with its urn:uuid: prefix.
const wxString MainUuid = "urn:uuid:11111111-2222-3333-4444-555555555555";

wxString Joined(const wxArrayString& items)
{
    // The '\0' escape turns escaping off, so commas inside values such as "Doe, Jane" appear as
    // they are in the expected strings.
    return wxJoin(items, ',', '\0');
}

// An element as "name[attr=value ...]=text": the qualified name, its
// attributes in name order (namespace declarations left out), its text.
wxString Describe(const DOMElement* element)
{
    wxArrayString attributes;
    const xercesc::DOMNamedNodeMap* map = element->getAttributes();
    for (XMLSize_t i = 0; i < map->getLength(); ++i) {
        const xercesc::DOMNode* attribute = map->item(i);
        const wxString name = FromUtf16(attribute->getNodeName());
        // Namespace declarations are left out, so a description does not depend on which element
        // declares the dc or opf prefix.
        if (name != "xmlns" && !name.StartsWith("xmlns:")) {
            attributes.Add(name + "=" + FromUtf16(attribute->getNodeValue()));
        }
    }
    // Sorting the whole "name=value" strings orders them by name, whatever order the parser keeps
    // attributes in; for example, opf:file-as comes before opf:role.
    attributes.Sort();
    wxString text = FromUtf16(element->getNodeName());
    if (!attributes.empty()) {
        text += "[" + wxJoin(attributes, ' ', '\0') + "]";
    }
    // getTextContent joins the text of all descendants, so a nested element's text also shows in
    // its parent's description.
    return text + "=" + FromUtf16(element->getTextContent());
}

MetadataEntry Entry(const wxString& name, const wxVariant& value, const wxString& fileAs = "",
                    const wxString& elementKind = "")
{
    // The third argument, fileAs, also carries an identifier's scheme and a date's event in the
    // cases below.
    MetadataEntry entry;
    entry.name = name;
    entry.value = value;
    entry.fileAs = fileAs;
    entry.elementKind = elementKind;
    return entry;
}

// A record as "name|value|fileAs|elementKind".
wxString Describe(const MetadataEntry& entry)
{
    // The value goes through MakeString, so records of any variant type compare as text.
    return entry.name + "|" + entry.value.MakeString() + "|" + entry.fileAs + "|" + entry.elementKind;
}

wxArrayString Describe(const std::vector<MetadataEntry>& entries)
{
    wxArrayString described;
    for (const MetadataEntry& entry : entries) {
        described.Add(Describe(entry));
    }
    return described;
}

// A package document whose metadata holds the main identifier, then the given elements.
wxString Package(const wxString& metadata)
{
    // Tests splice into this text by replacing version="2.0", "</manifest>" and "<guide/>\n", so
    // those pieces must stay exactly as written.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<package version=\"2.0\" xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"BookId\">\n"
           "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
           "<dc:identifier id=\"BookId\" opf:scheme=\"UUID\">" +
           MainUuid + "</dc:identifier>\n" + metadata +
           "</metadata>\n"
           "<manifest>\n<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n</manifest>\n"
           "<spine toc=\"ncx\">\n</spine>\n<guide/>\n</package>\n";
}

std::string CommandOutput(const std::string& command)
{
    std::string output;
    // Runs the command through the shell. A failed start gives empty output, and pclose's exit
    // status is ignored, so callers must check the output itself.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    size_t read;
    // Reads until fread returns 0, which happens at the end of the output or on an error.
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, read);
    }
    pclose(pipe);
    return output;
}

class OPFResourceMetadataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // OEBPS must exist before the resource is made under it; the check messages later show the
        // package path as OEBPS/content.opf, relative to dir.
        ASSERT_TRUE(wxFileName::Mkdir(dir.Join("OEBPS"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        opf = std::make_unique<OPFResource>(dir.Path(), dir.Join("OEBPS/content.opf"));
    }

    // Parses the current text afresh on every call, so each helper sees the latest change.
    DomDocumentPtr Stored() const { return DomUtil::LoadTextIntoDocument(opf->GetText()); }

    // Every Dublin Core element of the stored text, described, in document order.
    wxArrayString DcElements() const
    {
        const DomDocumentPtr stored = Stored();
        wxArrayString described;
        // The wildcard local name matches every element in the Dublin Core namespace at any depth,
        // including elements nested in other Dublin Core elements or inside a collection.
        for (DOMElement* element : DomUtil::GetElementsByLocalName(*stored, "*", DcNs)) {
            described.Add(Describe(element));
        }
        return described;
    }

    // The children of the metadata element, described, in order.
    wxArrayString MetadataChildren() const
    {
        const DomDocumentPtr stored = Stored();
        wxArrayString described;
        // front() takes the first metadata element in document order, which is the package's own;
        // a collection's metadata comes later.
        DOMElement* metadata = DomUtil::GetElementsByLocalName(*stored, "metadata", OpfNs).front();
        // Only direct element children are taken, so the text between them does not show.
        for (DOMElement* child : DomUtil::GetElementChildren(*metadata)) {
            described.Add(Describe(child));
        }
        return described;
    }

    TestSupport::ScopedTempDir dir;
    std::unique_ptr<OPFResource> opf;
};

// How the main identifier that Package writes reads through Describe.
const wxString MainIdentifier = "dc:identifier[id=BookId opf:scheme=UUID]=" + MainUuid;

} // namespace

// ---- Writing records

TEST_F(OPFResourceMetadataTest, EachRecordIsWrittenAsItsDublinCoreElement)
{
    struct Case
    {
        const char* name;
        MetadataEntry entry;
        const char* written;  // empty: nothing is written
    };
    // 1 May 2011 as a wxDateTime value, which is written as the ISO date 2011-05-01.
    wxDateTime picked(1, wxDateTime::May, 2011);
    // A role code such as aut, edt, ill or trl becomes opf:role on a creator or contributor, and a
    // contributor when no element kind is given. A UUID identifier gets the urn:uuid: prefix once,
    // whatever the case of its scheme.
    const Case cases[] = {
        {"English by name", Entry("language", "English"), "dc:language=en"},
        // Other language values are codes already and stay as they are.
        {"language code", Entry("language", "fr"), "dc:language=fr"},
        {"creator with file-as", Entry("aut", "Jane Doe", "Doe, Jane", "creator"),
         "dc:creator[opf:file-as=Doe, Jane opf:role=aut]=Jane Doe"},
        {"empty file-as", Entry("edt", "Ed Itor", "", "creator"), "dc:creator[opf:role=edt]=Ed Itor"},
        {"no element kind", Entry("ill", "Ill Ustrator"), "dc:contributor[opf:role=ill]=Ill Ustrator"},
        {"contributor", Entry("trl", "T", "", "contributor"), "dc:contributor[opf:role=trl]=T"},
        // "author" without an element kind stands for the book's author, a creator.
        {"author", Entry("author", "Ann"), "dc:creator[opf:role=aut]=Ann"},
        {"author as contributor", Entry("author", "Ann", "", "contributor"), "dc:contributor[opf:role=aut]=Ann"},
        {"publisher", Entry("pub", "House"), "dc:publisher=House"},
        {"subject", Entry("subject", "Cats"), "dc:subject=Cats"},
        {"UUID bare", Entry("identifier", "abc", "UUID"), "dc:identifier[opf:scheme=UUID]=urn:uuid:abc"},
        {"uuid lower case", Entry("identifier", "abc", "uuid"), "dc:identifier[opf:scheme=uuid]=urn:uuid:abc"},
        {"Uuid mixed case", Entry("identifier", "abc", "Uuid"), "dc:identifier[opf:scheme=Uuid]=urn:uuid:abc"},
        {"UUID with prefix", Entry("identifier", "urn:uuid:abc", "UUID"),
         "dc:identifier[opf:scheme=UUID]=urn:uuid:abc"},
        {"ISBN", Entry("identifier", "978-3-16-148410-0", "ISBN"),
         "dc:identifier[opf:scheme=ISBN]=978-3-16-148410-0"},
        {"picked date", Entry("date", wxVariant(picked), "publication"),
         "dc:date[opf:event=publication]=2011-05-01"},
        {"date-time text", Entry("date", "2021-03-04T10:00:00Z", "modification"),
         "dc:date[opf:event=modification]=2021-03-04T10:00:00Z"},
        {"year", Entry("date", "2011", "creation"), "dc:date[opf:event=creation]=2011"},
        {"year and month", Entry("date", "2011-05", "publication"), "dc:date[opf:event=publication]=2011-05"},
        {"date without event", Entry("date", "2011-05-01"), "dc:date[opf:event=]=2011-05-01"},
        {"no Dublin Core name", Entry("keywords", "a, b"), ""},
        {"name with a blank", Entry("a b", "x"), ""},
        {"empty name", Entry("", "x"), ""},
        {"null value", Entry("title", wxVariant()), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the default text, so no record of an earlier case remains.
        opf->SetText(OPFResource::GetDefaultText());
        ASSERT_NO_THROW(opf->SetDCMetadata({c.entry}));
        wxArrayString elements = DcElements();
        ASSERT_FALSE(elements.empty());
        elements.RemoveAt(0);  // the main identifier
        // An empty expectation means the single record produced no element.
        EXPECT_EQ(Joined(elements), c.written);
    }
}

TEST_F(OPFResourceMetadataTest, TheMainIdentifierIsKeptOnceAndNeverRepeated)
{
    opf->SetText(Package("<dc:title>T</dc:title>\n"));
    // A record equal to the main identifier is not written as a second identifier, and the old
    // title gives way to the new one.
    opf->SetDCMetadata({Entry("identifier", MainUuid, "UUID"), Entry("title", "New")});
    EXPECT_EQ(Joined(DcElements()), MainIdentifier + ",dc:title=New");

    // The bare UUID of the main identifier is the same identifier.
    wxString bare = MainUuid;
    // The bare form, 11111111-2222-3333-4444-555555555555 with scheme UUID, must still be seen as
    // the main identifier.
    bare.Replace("urn:uuid:", "");
    opf->SetDCMetadata({Entry("identifier", bare, "UUID"), Entry("title", "New")});
    EXPECT_EQ(Joined(DcElements()), MainIdentifier + ",dc:title=New");
}

TEST_F(OPFResourceMetadataTest, MetaElementsFollowTheLastDublinCoreElement)
{
    opf->SetText(Package("<meta name=\"cover\" content=\"img\"/>\n<dc:title>T</dc:title>\n"
                         "<meta name=\"Quillery version\" content=\"1.0\"/>\n<dc:subject>S</dc:subject>\n"));
    // The metas start interleaved with Dublin Core elements; after writing, the Dublin Core
    // elements come first and the metas follow in their old relative order, the cover before the
    // program-version meta.
    opf->SetDCMetadata({Entry("title", "T"), Entry("subject", "S"), Entry("rights", "R")});
    EXPECT_EQ(Joined(MetadataChildren()), MainIdentifier +
                                              ",dc:title=T,dc:subject=S,dc:rights=R,"
                                              "meta[content=img name=cover]=,"
                                              "meta[content=1.0 name=Quillery version]=");
}

// ---- Round trips

TEST_F(OPFResourceMetadataTest, ReadingAndWritingBackLosesNothing)
{
    // A mix of elements that are read as records and elements that are not; writing the records
    // back must leave the set of elements unchanged.
    opf->SetText(Package("<dc:identifier opf:scheme=\"ISBN\">978-0</dc:identifier>\n"
                         "<dc:identifier id=\"isbn\" opf:scheme=\"ISBN\">978-1</dc:identifier>\n"
                         "<dc:identifier opf:scheme=\"UUID\">urn:uuid:other</dc:identifier>\n"
                         "<dc:identifier>plain</dc:identifier>\n"
                         "<dc:title>Titre</dc:title>\n"
                         "<dc:language>fr</dc:language>\n"
                         "<dc:creator opf:role=\"aut\" opf:file-as=\"Doe, Jane\">Jane Doe</dc:creator>\n"
                         "<dc:creator>No Role</dc:creator>\n"
                         "<dc:contributor opf:role=\"AUT\">Wrong Case</dc:contributor>\n"
                         "<dc:date opf:event=\"modification\">2021-03-04T10:00:00Z</dc:date>\n"
                         "<dc:date opf:event=\"creation\">2011</dc:date>\n"
                         "<dc:date opf:event=\"publication\">2011-05</dc:date>\n"
                         "<dc:subject>S</dc:subject>\n"
                         "<dc:description/>\n"
                         "<meta name=\"cover\" content=\"img\"/>\n"));
    wxArrayString elementsBefore = DcElements();
    const std::vector<MetadataEntry> records = opf->GetDCMetadata();
    // Only these eight records come back. Not read as records: the identifier with an id, the UUID
    // and scheme-less identifiers, the creator without a role, the contributor whose role is upper
    // case and the empty description.
    EXPECT_EQ(Joined(Describe(records)), "identifier|978-0|ISBN|,title|Titre||,language|fr||,"
                                         "aut|Jane Doe|Doe, Jane|creator,"
                                         "date|2021-03-04T10:00:00Z|modification|,date|2011|creation|,"
                                         "date|2011-05|publication|,subject|S||");

    // Writes back the very records just read.
    opf->SetDCMetadata(records);

    EXPECT_EQ(Joined(Describe(opf->GetDCMetadata())), Joined(Describe(records)));
    wxArrayString elementsAfter = DcElements();
    // Both lists are sorted before comparing, since rewritten elements may change places; the
    // check is that none is lost or added.
    elementsBefore.Sort();
    elementsAfter.Sort();
    EXPECT_EQ(Joined(elementsAfter), Joined(elementsBefore));
}

TEST_F(OPFResourceMetadataTest, ACollectionsOwnMetadataIsNeitherReadNorWrittenAsTheBooks)
{
    wxString text = Package("<dc:title>Book</dc:title>\n<dc:language>en</dc:language>\n");
    // A collection with its own metadata (title and cover meta) and a link is put where the guide
    // was.
    text.Replace("<guide/>\n", "<collection role=\"foo\"><metadata><dc:title xmlns:dc=\"" + DcNs +
                                  "\">Foo</dc:title><meta name=\"cover\" content=\"other\"/></metadata>"
                                  "<link href=\"a.xhtml\"/></collection>\n");
    opf->SetText(text);
    EXPECT_EQ(Joined(Describe(opf->GetDCMetadata())), "title|Book||,language|en||");

    opf->SetDCMetadata({Entry("title", "New"), Entry("language", "fr")});

    EXPECT_EQ(Joined(Describe(opf->GetDCMetadata())), "title|New||,language|fr||");
    // The collection's dc:title stays as it was and comes last in document order.
    EXPECT_EQ(Joined(DcElements()), MainIdentifier + ",dc:title=New,dc:language=fr,dc:title=Foo");
    // The stored text gives the collection's meta attributes with content first.
    EXPECT_TRUE(opf->GetText().Contains("<meta content=\"other\" name=\"cover\"")) << opf->GetText();
    EXPECT_TRUE(opf->GetText().Contains("<link href=\"a.xhtml\"")) << opf->GetText();
}

TEST_F(OPFResourceMetadataTest, NestedDublinCoreElementsAreReplacedSafely)
{
    // Every Dublin Core element counts, at any depth: removing an outer one
    // removes the inner one with it, and each record is written once.
    opf->SetText(Package("<dc:subject>A<dc:subject>B</dc:subject></dc:subject>\n"
                         "<dc:title>T<dc:rights>R</dc:rights></dc:title>\n"));
    const std::vector<MetadataEntry> records = opf->GetDCMetadata();
    // Four records: both subjects, the title and the rights nested in the title.
    ASSERT_EQ(records.size(), 4u);
    opf->SetDCMetadata(records);

    // The outer texts are as the tidied text gave them; the inner ones are plain.
    const wxArrayString elements = DcElements();
    wxArrayString names;
    for (const wxString& element : elements) {
        // Keeps only the qualified name, cut at the first '=' and then at the first '['.
        names.Add(element.BeforeFirst('=').BeforeFirst('['));
    }
    // One element per record, in order: the identifier, both subjects, the title and the rights.
    ASSERT_EQ(Joined(names), "dc:identifier,dc:subject,dc:subject,dc:title,dc:rights");
    EXPECT_EQ(elements[2], "dc:subject=B");
    EXPECT_EQ(elements[4], "dc:rights=R");
}

TEST_F(OPFResourceMetadataTest, TheFrenchPandocBookKeepsItsMetadataThroughARoundTrip)
{
    const wxString epub = TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub");
    ASSERT_TRUE(TestSupport::PathExists(epub));
    // unzip -p prints the archive's package document to standard output; a missing tool or entry
    // shows up in the check that follows.
    const wxString text = wxString::FromUTF8(CommandOutput("unzip -p '" + epub.utf8_string() + "' EPUB/content.opf"));
    ASSERT_TRUE(text.Contains("<package")) << "unzip gave no package document";
    opf->SetText(text);

    const std::vector<MetadataEntry> records = opf->GetDCMetadata();
    // The expected records are written as UTF-8 bytes and converted with FromUTF8.
    EXPECT_EQ(Joined(Describe(records)),
              wxString::FromUTF8("title|Petit livre d\xE2\x80\x99" "essai||,date|2021-03-04||,language|fr||,"
                                 "aut|Anne Auteur||creator,aut|Beno\xC3\xAEt \xC3\x89" "crivain||creator,"
                                 "publisher|\xC3\x89" "ditions Test||,rights|Domaine public||"));
    EXPECT_EQ(opf->GetMainIdentifierValue(), "urn:uuid:dec2435f-ebf5-42b6-af70-43175ba1c0e1");

    opf->SetDCMetadata(records);

    EXPECT_EQ(Joined(Describe(opf->GetDCMetadata())), Joined(Describe(records)));
    const DomDocumentPtr stored = Stored();
    // Still exactly one dc:identifier, the main one, after the round trip.
    EXPECT_EQ(DomUtil::GetElementsByLocalName(*stored, "identifier", DcNs).size(), 1u);
    EXPECT_EQ(opf->GetMainIdentifierValue(), "urn:uuid:dec2435f-ebf5-42b6-af70-43175ba1c0e1");
    // Unchanged records keep their elements, attributes such as ids included.
    for (const char* name : {"title", "date", "creator"}) {
        // Every title, date and creator element must still carry an id attribute.
        for (DOMElement* element : DomUtil::GetElementsByLocalName(*stored, name, DcNs)) {
            EXPECT_TRUE(element->hasAttribute(u"id")) << name;
        }
    }
}

TEST_F(OPFResourceMetadataTest, AChangedRecordReplacesOnlyItsOwnElement)
{
    // The title carries an id and xml:lang; the subject must come back byte for byte.
    opf->SetText(Package("<dc:title id=\"t\" xml:lang=\"fr\">Old</dc:title>\n"
                         "<dc:subject id=\"s\">Kept</dc:subject>\n"));
    std::vector<MetadataEntry> records = opf->GetDCMetadata();
    ASSERT_EQ(records.size(), 2u);
    // Only the first record, the title, changes its value.
    records[0].value = wxString("New");
    opf->SetDCMetadata(records);
    const wxString text = opf->GetText();
    EXPECT_TRUE(text.Contains("<dc:subject id=\"s\">Kept</dc:subject>")) << text;
    // The match starts at '>', so the attributes of the new title element are not fixed by this
    // test.
    EXPECT_TRUE(text.Contains(">New</dc:title>")) << text;
    EXPECT_FALSE(text.Contains("Old")) << text;
}

// ---- Identifiers

TEST_F(OPFResourceMetadataTest, UuidIdentifiersAreAddedAndTheFirstIdentifierIsReturnedWithoutPrefix)
{
    opf->SetText(Package(""));
    // Worked values: the main identifier is returned with its urn:uuid: prefix, while the UUID
    // identifier is returned without it.
    EXPECT_EQ(opf->GetMainIdentifierValue(), MainUuid);
    EXPECT_EQ(opf->GetMainIdentifierScheme(), "UUID");
    EXPECT_EQ(opf->GetUUIDIdentifierValue(), "11111111-2222-3333-4444-555555555555");

    // After these calls the stored text holds a second identifier besides the main one.
    wxArrayString identifiers = DcElements();
    ASSERT_EQ(identifiers.size(), 2u);
    EXPECT_EQ(identifiers[0], MainIdentifier);
    // Its UUID is not fixed by the test, so only its form is matched: the prefix, then lowercase
    // hex in groups of 8-4-4-4-12.
    wxRegEx added("^dc:identifier\\[opf:scheme=UUID\\]=urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-"
                  "[0-9a-f]{12}$",
                  wxRE_ADVANCED);
    EXPECT_TRUE(added.Matches(identifiers[1])) << identifiers[1];
}

// ---- Cover and version metas

TEST_F(OPFResourceMetadataTest, SetCoverMetaLeavesExactlyOneCoverMeta)
{
    // Two cover metas, one before and one after the title, and an unrelated meta.
    opf->SetText(Package("<meta name=\"cover\" content=\"old1\"/>\n<dc:title>T</dc:title>\n"
                         "<meta name=\"cover\" content=\"old2\"/>\n<meta name=\"other\" content=\"o\"/>\n"));
    opf->SetCoverMeta("img");
    // A second call replaces rather than adds: only img2 remains, placed after the other meta.
    opf->SetCoverMeta("img2");
    EXPECT_EQ(Joined(MetadataChildren()),
              MainIdentifier + ",dc:title=T,meta[content=o name=other]=,meta[content=img2 name=cover]=");
}

TEST_F(OPFResourceMetadataTest, WriteVersionMetaSetsOneProgramVersionMeta)
{
    // Once with no version meta and once with an older one.
    const char* const metadatas[] = {
        "",
        "<meta name=\"Quillery version\" content=\"0.9\"/>\n",
    };
    for (const char* metadata : metadatas) {
        SCOPED_TRACE(metadata);
        opf->SetText(Package(metadata));
        opf->WriteVersionMeta();
        // Called twice to show that the second call adds no further meta.
        opf->WriteVersionMeta();
        EXPECT_EQ(Joined(MetadataChildren()), MainIdentifier + ",meta[content=2.0.1 name=Quillery version]=");
    }
}

// ---- The modification date

TEST_F(OPFResourceMetadataTest, UpdateModificationDateAddsOnlyWhatTheBookLacks)
{
    // Today's date, the value every expected modification date uses.
    const wxString today = wxDateTime::Today().FormatISODate();
    const wxString date = "dc:date[opf:event=modification]=" + today;
    struct Case
    {
        const char* name;
        wxString metadata;
        wxString expected;
    };
    // Worked order: the modification date goes after the book's own Dublin Core elements, then a
    // missing title (the fallback text) and a missing language (en) are appended.
    const Case cases[] = {
        {"neither title nor language", "", MainIdentifier + "," + date + ",dc:title=Fallback,dc:language=en"},
        // A book that has a title or a language gets no second one.
        {"a title", "<dc:title>Mine</dc:title>\n", MainIdentifier + ",dc:title=Mine," + date + ",dc:language=en"},
        {"a language", "<dc:language>fr</dc:language>\n",
         MainIdentifier + ",dc:language=fr," + date + ",dc:title=Fallback"},
        {"both", "<dc:title>Mine</dc:title>\n<dc:language>fr</dc:language>\n",
         MainIdentifier + ",dc:title=Mine,dc:language=fr," + date},
        {"an old modification date",
         "<dc:date opf:event=\"modification\">2000-01-01</dc:date>\n<dc:date opf:event=\"modification\">1999"
         "</dc:date>\n",
         // Only the first date's text changes: no title and no language appear.
         MainIdentifier + "," + date + ",dc:date[opf:event=modification]=1999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opf->SetText(Package(c.metadata));
        // "Fallback" is used only when the book has no title.
        opf->UpdateModificationDate("Fallback");
        EXPECT_EQ(Joined(DcElements()), c.expected);
    }
}

// An EPUB 3 package keeps its modification time in the dcterms:modified meta;
// an opf:event attribute is invalid there.
TEST_F(OPFResourceMetadataTest, UpdateModificationDateOfAnEpub3PackageSetsItsModifiedMeta)
{
    // The modified meta must hold a UTC time to the second, ending in Z.
    const wxRegEx utcTime("^meta\\[property=dcterms:modified\\]=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$");
    const char* metadatas[] = {
        "<dc:title>Mine</dc:title>\n<dc:language>fr</dc:language>\n",
        "<dc:title>Mine</dc:title>\n<dc:language>fr</dc:language>\n"
        "<meta property=\"dcterms:modified\">2011-01-01T12:00:00Z</meta>\n",
    };
    for (const char* metadata : metadatas) {
        SCOPED_TRACE(metadata);
        wxString package = Package(metadata);
        package.Replace("version=\"2.0\"", "version=\"3.0\"");
        opf->SetText(package);
        opf->UpdateModificationDate("Fallback");
        // An EPUB 3 package gets no dc:date, and no fallback title or language because both are
        // present.
        EXPECT_EQ(Joined(DcElements()), MainIdentifier + ",dc:title=Mine,dc:language=fr");
        const wxArrayString children = MetadataChildren();
        // Four children: the identifier, the title, the language and a single modified meta, so an
        // older meta is replaced, not joined by a second.
        ASSERT_EQ(children.size(), 4u) << Joined(children);
        EXPECT_TRUE(utcTime.Matches(children.Last())) << children.Last();
        EXPECT_FALSE(children.Last().Contains("2011")) << children.Last();
    }
}

TEST_F(OPFResourceMetadataTest, TheNextSaveOnlyChangesTheDate)
{
    // From the default text, this adds today's date, the title Book and the language en.
    opf->UpdateModificationDate("Book");
    wxString first = opf->GetText();
    const wxString today = wxDateTime::Today().FormatISODate();
    // Rewinds the date so that the next call has something to change.
    first.Replace(today, "2000-01-01");
    opf->SetText(first);

    // A different fallback shows that the existing title is kept, not replaced.
    opf->UpdateModificationDate("Other");

    wxString expected = first;
    expected.Replace("2000-01-01", today);
    EXPECT_EQ(Joined(DcElements()).AfterFirst(','),
              "dc:date[opf:event=modification]=" + today + ",dc:title=Book,dc:language=en");
    // Both sides are parsed and serialised the same way, so only differences in content count, not
    // formatting.
    EXPECT_EQ(DomUtil::GetDomAsString(*Stored()), DomUtil::GetDomAsString(*DomUtil::LoadTextIntoDocument(expected)));
}

// ---- The package check

TEST_F(OPFResourceMetadataTest, CheckOfTheDefaultDocumentReportsTitleAndLanguageOnly)
{
    // Messages read "path|text", with the path relative to the book folder.
    EXPECT_EQ(Joined(opf->CheckStructure()),
              "OEBPS/content.opf|The <title> element is missing.,OEBPS/content.opf|The <language> element is missing.");
}

TEST_F(OPFResourceMetadataTest, CheckCountsATitleWithoutTextAsMissing)
{
    // An empty title element is reported like an absent one; the language is present and gives no
    // message.
    opf->SetText(Package("<dc:title></dc:title>\n<dc:language>fr</dc:language>\n"));
    EXPECT_EQ(Joined(opf->CheckStructure()), "OEBPS/content.opf|The <title> element is missing.");
}

TEST_F(OPFResourceMetadataTest, CheckReportsItemsWhoseMediaTypeDoesNotFitTheirFile)
{
    struct Case
    {
        const char* href;
        const char* mediaType;
        const char* reportedExtension;  // null: the item passes
    };
    // Worked cases: the PNG, JPEG and CSS types fit their files, and text/plain on xhtml and ncx
    // files and an extension-less file pass too. The TTF, GIF and JPEG items with these types are
    // reported with their extension.
    const Case cases[] = {
        {"Images/a.png", "image/png", nullptr},
        {"Images/a.jpg", "image/jpeg", nullptr},
        {"Images/a.JPG", "image/jpeg", nullptr},
        {"Styles/a.css", "text/css", nullptr},
        {"Text/a.xhtml", "text/plain", nullptr},
        {"toc2.ncx", "text/plain", nullptr},
        {"Misc/README", "plain", nullptr},
        {"Fonts/a.ttf", "application/x-font-ttf", "ttf"},
        {"Images/a.gif", "gif", "gif"},
        {"Images/a.jpeg", "image/jpg", "jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        wxString text = Package("<dc:title>T</dc:title>\n<dc:language>en</dc:language>\n");
        text.Replace("</manifest>", wxString::Format("<item id=\"x\" href=\"%s\" media-type=\"%s\"/>\n</manifest>",
                                                     c.href, c.mediaType));
        opf->SetText(text);
        wxString expected;
        // A null extension expects no message at all; Joined of an empty array is an empty string.
        if (c.reportedExtension != nullptr) {
            // The expected message is built from the item's media type and the file's extension,
            // in the check's own wording.
            expected = wxString::Format("OEBPS/content.opf|The <item> element's \"media-type\" attribute has value "
                                        "\"%s\".but the files's media type is \"Image/%s\"",
                                        c.mediaType, c.reportedExtension);
        }
        EXPECT_EQ(Joined(opf->CheckStructure()), expected);
    }
}

TEST_F(OPFResourceMetadataTest, CheckNamesTheSvgMismatchExactly)
{
    wxString text = Package("<dc:title>T</dc:title>\n<dc:language>en</dc:language>\n");
    text.Replace("</manifest>", "<item id=\"s\" href=\"Images/s.svg\" media-type=\"image/svg+xml\"/>\n</manifest>");
    opf->SetText(text);
    wxArrayString results = opf->CheckStructure();
    // An svg+xml item gives exactly one message, naming the extension svg.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], "OEBPS/content.opf|The <item> element's \"media-type\" attribute has value "
                          "\"image/svg+xml\".but the files's media type is \"Image/svg\"");
}
