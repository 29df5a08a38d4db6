/*
 * Tests of the Metadata singleton: its tables of basic kinds and relator codes with their display
 * names and descriptions, lookups between names and codes, element labels, and MapElement.
 * MapElement turns one Dublin Core or meta element from an OPF metadata block into a MetadataEntry
 * with a name, value, fileAs and elementKind. MapMetadataChild wraps an element string in a small
 * OPF 2.0 package, parses it with DomUtil and maps its only child; ExpectRecords compares each
 * table row with that result. The last test reads the OPF of a corpus EPUB extracted with the
 * system unzip command, and keeps only entries that have both a name and a value.
 */
#include <cstdlib>
#include <iterator>
#include <vector>
#include <gtest/gtest.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "BookModel/Metadata.h"
#include "Xml/DomUtil.h"
#include "support/TestSupport.h"

namespace {

// Used by the last test to pick every Dublin Core element of the package, whatever its prefix.
const wxString DublinCoreNamespace = "http://purl.org/dc/elements/1.1/";

// Declares the dc and opf prefixes, so the element strings in the tables can use them without
// declaring them.
const char OpfBefore[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<package version=\"2.0\" xmlns=\"http://www.idpf.org/2007/opf\" unique-identifier=\"BookId\">\n"
    "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n";
const char OpfAfter[] = "\n</metadata>\n</package>\n";

wxString ValueText(const MetadataEntry& entry)
{
    // A null value reads as empty text, so rows can compare with an empty expected value instead
    // of checking for null.
    return entry.value.IsNull() ? wxString() : entry.value.GetString();
}

/// The record of the one element inside the metadata of a small package document.
MetadataEntry MapMetadataChild(const wxString& elementXml)
{
    DomDocumentPtr document = DomUtil::LoadTextIntoDocument(OpfBefore + elementXml + OpfAfter);
    const auto metadata = DomUtil::GetElementChildren(*document->getDocumentElement());
    // Failures are reported and an empty entry is returned, so the row fails in its comparisons
    // instead of the code reading past an empty list.
    if (metadata.empty()) {
        ADD_FAILURE() << "no metadata element";
        return MetadataEntry();
    }
    const auto children = DomUtil::GetElementChildren(*metadata.front());
    if (children.size() != 1) {
        ADD_FAILURE() << "expected one element in " << elementXml.utf8_string();
        return MetadataEntry();
    }
    return Metadata::Instance()->MapElement(children.front());
}

/// What a mapped record holds; an all-empty row is the empty record.
struct RecordCase
{
    const char* xml;
    const char* name;
    const char* value;
    const char* fileAs;
    const char* elementKind;
};

// Each row is traced by its xml, so a failing comparison names the input. Rows expect empty
// strings where the record is empty.
void ExpectRecords(const RecordCase* begin, const RecordCase* end)
{
    for (const RecordCase* row = begin; row != end; ++row) {
        SCOPED_TRACE(row->xml);
        const MetadataEntry entry = MapMetadataChild(wxString::FromUTF8(row->xml));
        EXPECT_EQ(entry.name, wxString::FromUTF8(row->name));
        EXPECT_EQ(ValueText(entry), wxString::FromUTF8(row->value));
        EXPECT_EQ(entry.fileAs, wxString::FromUTF8(row->fileAs));
        EXPECT_EQ(entry.elementKind, wxString::FromUTF8(row->elementKind));
        // Only records that callers keep, which have both a name and a value, are held to having
        // no attributes.
        if (!entry.name.empty() && !ValueText(entry).empty()) {
            // Records that callers keep carry no working attributes.
            EXPECT_TRUE(entry.attributes.empty());
        }
    }
}

} // namespace

// ---- The tables

TEST(MetadataTables, HoldEveryBasicKindAndRelatorOnceUnderOneObject)
{
    const Metadata* metadata = Metadata::Instance();
    // Instance hands back the same object each time, so the tables are built once.
    EXPECT_EQ(Metadata::Instance(), metadata);
    // 19 basic kinds and 212 relator codes.
    EXPECT_EQ(metadata->GetBasicMap().size(), 19u);
    ASSERT_EQ(metadata->GetRelatorMap().size(), 212u);

    // Display names are unique, so each one leads back to its code; only
    // "Publisher" is taken by the basic kind.
    for (const auto& [code, nameAndDescription] : metadata->GetBasicMap()) {
        EXPECT_EQ(metadata->GetCodeForName(nameAndDescription.first), code);
        EXPECT_FALSE(metadata->IsRelatorCode(code)) << code;
    }
    for (const auto& [code, nameAndDescription] : metadata->GetRelatorMap()) {
        EXPECT_EQ(code.length(), 3u) << code;
        EXPECT_EQ(metadata->GetNameForCode(code), nameAndDescription.first);
        // The relator pbl shares its display name with the basic kind publisher, and
        // GetCodeForName searches the basic kinds first, so that name gives "publisher".
        const wxString expectedCode = code == "pbl" ? wxString("publisher") : code;
        EXPECT_EQ(metadata->GetCodeForName(nameAndDescription.first), expectedCode);
    }
}

// Name lookups are exact: "author" finds nothing where "Author" gives aut. Unknown or empty names
// give empty text. Code lookups are exact-case as well: "DOI" is known but "doi" is not. Both pbl
// and publisher give "Publisher".
TEST(MetadataTables, LookupsSearchBasicKindsFirstAndGiveEmptyTextForUnknowns)
{
    struct Case
    {
        const char* name;
        const char* code;
    };
    const Case codesForNames[] = {
        {"Publisher", "publisher"},
        {"Identifier (custom)", "customidentifier"},
        {"Identifier: ISBN", "ISBN"},
        {"Date: Modification", "modification"},
        {"Author", "aut"},
        {"Author of afterword, colophon, etc.", "aft"},
        {"author", ""},
        {"Nobody", ""},
        {"", ""},
    };
    for (const Case& row : codesForNames) {
        EXPECT_EQ(Metadata::Instance()->GetCodeForName(row.name), row.code) << row.name;
    }

    const Case namesForCodes[] = {
        {"Publisher", "pbl"},
        {"Publisher", "publisher"},
        {"Identifier: DOI", "DOI"},
        {"Identifier: ISSN", "ISSN"},
        {"Date (custom)", "customdate"},
        {"Editor", "edt"},
        {"", "doi"},
        {"", "AUT"},
        {"", "xyz"},
    };
    for (const Case& row : namesForCodes) {
        EXPECT_EQ(Metadata::Instance()->GetNameForCode(row.code), row.name) << row.code;
    }
}

// Only the exact lower-case code counts; an upper-case variant, a display-like word or an empty
// string is rejected.
TEST(MetadataTables, RelatorCodesAreExactCase)
{
    EXPECT_TRUE(Metadata::Instance()->IsRelatorCode("aut"));
    EXPECT_FALSE(Metadata::Instance()->IsRelatorCode("AUT"));
    EXPECT_FALSE(Metadata::Instance()->IsRelatorCode("author"));
    EXPECT_FALSE(Metadata::Instance()->IsRelatorCode(""));
}

// The four named elements get a capitalised label; any other text, already-capitalised "Date" and
// the empty string included, comes back unchanged.
TEST(MetadataTables, ElementLabelsNameFourElementsAndPassOthersThrough)
{
    const std::pair<const char*, const char*> labels[] = {
        {"creator", "Creator"},
        {"contributor", "Contributor"},
        {"date", "Date"},
        {"identifier", "Identifier"},
        {"subject", "subject"},
        {"Date", "Date"},
        {"", ""},
    };
    for (const auto& [element, label] : labels) {
        EXPECT_EQ(Metadata::Instance()->GetElementLabel(element), label) << element;
    }
}

// The descriptions are compared byte for byte, including the trailing space on aut's text.
TEST(MetadataTables, RelatorRowsKeepTheListsTextsExactly)
{
    struct Row
    {
        const char* code;
        const char* name;
        const char* description;
    };
    const Row rows[] = {
        {"aut", "Author",
         "Use for a person or organization chiefly responsible for the intellectual or artistic content of a "
         "work, usually printed text. This term may also be used when more than one person or body bears such "
         "responsibility. "},
        {"cre", "Creator",
         "Use for a person or organization responsible for the intellectual or artistic content of a work."},
        {"edt", "Editor",
         "Use for a person or organization who prepares for publication a work not primarily his/her own, such "
         "as by elucidating text, adding introductory or other critical matter, or technically directing an "
         "editorial staff."},
        {"oth", "Other",
         "Use for relator codes from other lists which have no equivalent in the MARC list or for terms which "
         "have not been assigned a code."},
        {"pbl", "Publisher",
         "Use for a person or organization that makes printed matter, often text, but also printed music, "
         "artwork, etc. available to the public."},
        {"ths", "Thesis advisor",
         "Use for a person under whose supervision a degree candidate develops and presents a thesis, "
         "m\xc3\xa9moire, or text of a dissertation."},
    };
    // CodeTable maps a code to its pair of display name and description.
    const Metadata::CodeTable& relators = Metadata::Instance()->GetRelatorMap();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const auto found = relators.find(row.code);
        ASSERT_NE(found, relators.end());
        EXPECT_EQ(found->second.first, row.name);
        EXPECT_EQ(found->second.second, wxString::FromUTF8(row.description));
    }

    // The one scope note worded otherwise; every other begins "Use for".
    for (const auto& [code, nameAndDescription] : relators) {
        const wxString& description = nameAndDescription.second;
        if (code == "led") {
            EXPECT_TRUE(description.StartsWith("Use to indicate that a person or organization takes primary "
                                               "responsibility for a particular activity or endeavor."));
        } else {
            EXPECT_TRUE(description.StartsWith("Use for ")) << code;
        }
    }
}

TEST(MetadataTables, BasicKindsKeepTheirTexts)
{
    const Metadata::CodeTable& basic = Metadata::Instance()->GetBasicMap();
    ASSERT_EQ(basic.count("language"), 1u);
    // The double spaces between sentences are part of the stored text and must be kept.
    EXPECT_EQ(basic.at("language").second,
              "An optional extra language of the publication.  Use a value from the Language drop down menu.  "
              "For example use 'English' instead of the language code 'en'.");
    ASSERT_EQ(basic.count("DOI"), 1u);
    EXPECT_EQ(basic.at("DOI"), Metadata::NameAndDescription("Identifier: DOI", "Digital Object Identifier"));
    ASSERT_EQ(basic.count("customidentifier"), 1u);
    EXPECT_EQ(basic.at("customidentifier").second,
              "Enter your own custom identifier name in the File As column, e.g. stocknumber");
}

// ---- Mapping Dublin Core elements

TEST(MetadataMapElement, DublinCoreElementsGiveTheirRecordShapes)
{
    // For creator and contributor, opf:role becomes the name only when it is an exact relator
    // code; otherwise the name is empty and the value kept. The element's local name goes into
    // elementKind. A date's opf:event and an identifier's opf:scheme go into fileAs. An identifier
    // gives the empty record when it has an id, has a UUID scheme in any case, or has no scheme.
    // The lower-case name is kept even for dc:Subject. A creator with a role but no text comes
    // back named "creator" with an empty elementKind.
    const RecordCase cases[] = {
        {R"(<dc:creator opf:role="aut" opf:file-as="Doe, Jane">Jane Doe</dc:creator>)", "aut", "Jane Doe",
         "Doe, Jane", "creator"},
        // A role must be an exact relator code; callers drop the nameless record.
        {R"(<dc:creator opf:file-as="Doe, Jane">Jane Doe</dc:creator>)", "", "Jane Doe", "Doe, Jane", "creator"},
        {R"(<dc:creator opf:role="AUT">Jane Doe</dc:creator>)", "", "Jane Doe", "", "creator"},
        {R"(<dc:creator opf:role="author">Jane Doe</dc:creator>)", "", "Jane Doe", "", "creator"},
        {R"(<dc:contributor opf:role="trl">Ann Other</dc:contributor>)", "trl", "Ann Other", "", "contributor"},
        {R"(<dc:date opf:event="publication">2011-05-01</dc:date>)", "date", "2011-05-01", "publication", ""},
        {R"(<dc:date>2011</dc:date>)", "date", "2011", "", ""},
        {R"(<dc:identifier opf:scheme="ISBN">978-3-16-148410-0</dc:identifier>)", "identifier",
         "978-3-16-148410-0", "ISBN", ""},
        {R"(<dc:identifier id="BookId" opf:scheme="ISBN">978-3-16-148410-0</dc:identifier>)", "", "", "", ""},
        {R"(<dc:identifier opf:scheme="UUID">urn:uuid:1</dc:identifier>)", "", "", "", ""},
        {R"(<dc:identifier opf:scheme="uuid">urn:uuid:1</dc:identifier>)", "", "", "", ""},
        {R"(<dc:identifier>978-3-16-148410-0</dc:identifier>)", "", "", "", ""},
        // Changed: the language code is kept as read (it used to become "English").
        {R"(<dc:language>fr</dc:language>)", "language", "fr", "", ""},
        {R"(<dc:Subject>Fiction</dc:Subject>)", "subject", "Fiction", "", ""},
        {R"(<dc:title>Un titre</dc:title>)", "title", "Un titre", "", ""},
        // Without text the element comes back as read; callers drop it for its empty value.
        {R"(<dc:title></dc:title>)", "title", "", "", ""},
        {R"(<dc:creator opf:role="aut"/>)", "creator", "", "", ""},
    };
    ExpectRecords(std::begin(cases), std::end(cases));
}

// ---- Mapping meta elements

TEST(MetadataMapElement, MetaNamesMapOnlyOntoNamesThatMakeValidElements)
{
    // A record's name becomes an element name when the book is written, so a
    // meta name that is no Dublin Core element, relator code, "author" or
    // "pub" gives the empty record.
    const RecordCase cases[] = {
        {R"(<meta name="dc.date.modified" content="2012"/>)", "date", "2012", "modification", ""},
        {R"(<meta name="DC.Date.Modified" content="2012"/>)", "date", "2012", "modification", ""},
        {R"(<meta name="dcterms.issued" content="2012"/>)", "date", "2012", "publication", ""},
        {R"(<meta name="dcterms.created" content="2012"/>)", "date", "2012", "creation", ""},
        {R"(<meta name="dc.created.modified" content="2012"/>)", "date", "2012", "modification", ""},
        {R"(<meta name="dc.date" content="2012"/>)", "date", "2012", "", ""},
        {R"(<meta name="dc.creator.edt" content="Ed Itor"/>)", "edt", "Ed Itor", "", "creator"},
        {R"(<meta name="dc.creator.AUT" content="Jane Doe"/>)", "aut", "Jane Doe", "", "creator"},
        {R"(<meta name="dc.contributor.trl" content="Ann Other"/>)", "trl", "Ann Other", "", "contributor"},
        {R"(<meta name="dc.creator" content="Jane Doe"/>)", "", "Jane Doe", "", "creator"},
        {R"(<meta name="dc.identifier.isbn" content="978-3"/>)", "identifier", "978-3", "ISBN", ""},
        {R"(<meta name="dc.identifier" scheme="issn" content="1234-5678"/>)", "identifier", "1234-5678", "ISSN",
         ""},
        {R"(<meta name="dc.identifier.isbn\.13" content="978-3"/>)", "identifier", "978-3", "isbn.13", ""},
        {R"(<meta name="DC.Identifier" scheme="uuid" content="urn:uuid:1"/>)", "", "", "", ""},
        {R"(<meta name="dc.identifier" content="978-3"/>)", "", "", "", ""},
        {R"(<meta name="dcterms.isbn" content="978-3"/>)", "identifier", "978-3", "ISBN", ""},
        {R"(<meta name="dc.copyright" content="Public domain"/>)", "rights", "Public domain", "", ""},
        {R"(<meta name="DC.Title" content="Un titre"/>)", "title", "Un titre", "", ""},
        // Changed: a "dc." language keeps its code (it used to become "English").
        {R"(<meta name="dc.language" content="fr"/>)", "language", "fr", "", ""},
        {R"(<meta name="dc.keywords" content="a, b"/>)", "", "", "", ""},
        {R"(<meta name="dcterms.abstract" content="Short"/>)", "", "", "", ""},

        {R"(<meta name="Copyright" content="Public domain"/>)", "rights", "Public domain", "", ""},
        // Changed: identifiers become identifier records (the name used to be "ISBN").
        {R"(<meta name="eISBN" content="978-3"/>)", "identifier", "978-3", "ISBN", ""},
        {R"(<meta name="isbn" content="978-3"/>)", "identifier", "978-3", "ISBN", ""},
        {R"(<meta name="ISSN" content="1234-5678"/>)", "identifier", "1234-5678", "ISSN", ""},
        {R"(<meta name="doi" content="10.1000/1"/>)", "identifier", "10.1000/1", "DOI", ""},
        // Changed: date synonyms become date records with their event.
        {R"(<meta name="modified" content="2012"/>)", "date", "2012", "modification", ""},
        {R"(<meta name="Published" content="2012"/>)", "date", "2012", "publication", ""},
        {R"(<meta name="creation" content="2012"/>)", "date", "2012", "creation", ""},
        {R"(<meta name="language" content="fr"/>)", "language", "fr", "", ""},
        {R"(<meta name="Author" content="Jane Doe"/>)", "author", "Jane Doe", "", ""},
        {R"(<meta name="pub" content="Press"/>)", "pub", "Press", "", ""},
        {R"(<meta name="ill" content="Ann Artist"/>)", "ill", "Ann Artist", "", ""},
        {R"(<meta name="Description" content="Short"/>)", "description", "Short", "", ""},
        // Changed: "keywords" used to keep its name; it is no Dublin Core element.
        {R"(<meta name="keywords" content="a, b"/>)", "", "", "", ""},
        {R"(<meta name="generator" content="pandoc"/>)", "", "", "", ""},
        {R"(<meta name="viewport" content="width=device-width"/>)", "", "", "", ""},
        {R"(<meta name="twitter:card" content="summary"/>)", "", "", "", ""},
        {R"(<meta name="a b" content="c"/>)", "", "", "", ""},
        {R"(<meta name="" content="c"/>)", "", "c", "", ""},
        {R"(<meta content="c"/>)", "", "c", "", ""},
        // Without content the entry comes back as read; callers drop it for its empty value.
        {R"(<meta name="description"/>)", "description", "", "", ""},
        {R"(<meta name="generator" content=""/>)", "generator", "", "", ""},
    };
    ExpectRecords(std::begin(cases), std::end(cases));
}

TEST(MetadataMapElement, NullElementGivesTheEmptyRecord)
{
    // A null element gives an empty name and empty value, not a crash.
    const MetadataEntry entry = Metadata::Instance()->MapElement(nullptr);
    EXPECT_TRUE(entry.name.empty());
    EXPECT_TRUE(ValueText(entry).empty());
}

// ---- A real book

TEST(MetadataMapElement, FrenchPandocBookGivesItsTitleCreatorsLanguageAndDate)
{
    TestSupport::ScopedTempDir folder;
    const wxString epub = TestSupport::SharedPath("corpus/pandoc-epub2-fr.epub");
    ASSERT_TRUE(TestSupport::PathExists(epub)) << epub;
    // Only the package document is extracted, into a temporary folder; the paths are quoted so
    // that spaces cannot split them.
    const wxString command = "unzip -q -o '" + epub + "' EPUB/content.opf -d '" + folder.Path() + "'";
    ASSERT_EQ(std::system(command.utf8_str()), 0) << command;
    const std::string opf = TestSupport::ReadBytes(folder.Join("EPUB/content.opf"));
    ASSERT_FALSE(opf.empty());

    DomDocumentPtr document = DomUtil::LoadTextIntoDocument(wxString::FromUTF8(opf));
    std::vector<MetadataEntry> kept;
    // "*" with the Dublin Core namespace selects every dc element in document order, so kept
    // follows the package's own order.
    for (xercesc::DOMElement* element : DomUtil::GetElementsByLocalName(*document, "*", DublinCoreNamespace)) {
        const MetadataEntry entry = Metadata::Instance()->MapElement(element);
        // This is the callers' filter: records without a name or a value are dropped.
        if (!entry.name.empty() && !ValueText(entry).empty()) {
            kept.push_back(entry);
        }
    }

    // The identifier carries the package's id, so it gives no record.
    const RecordCase expected[] = {
        {"title", "title", "Petit livre d\xe2\x80\x99" "essai", "", ""},
        {"date", "date", "2021-03-04", "", ""},
        {"language", "language", "fr", "", ""},
        {"creator 1", "aut", "Anne Auteur", "", "creator"},
        {"creator 2", "aut", "Beno\xc3\xaet \xc3\x89" "crivain", "", "creator"},
        {"publisher", "publisher", "\xc3\x89" "ditions Test", "", ""},
        {"rights", "rights", "Domaine public", "", ""},
    };
    ASSERT_EQ(kept.size(), std::size(expected));
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(expected[i].xml);
        EXPECT_EQ(kept[i].name, expected[i].name);
        EXPECT_EQ(ValueText(kept[i]), wxString::FromUTF8(expected[i].value));
        EXPECT_EQ(kept[i].fileAs, expected[i].fileAs);
        EXPECT_EQ(kept[i].elementKind, expected[i].elementKind);
    }
}
