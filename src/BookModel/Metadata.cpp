/*
 * Holds the program's metadata vocabularies in one object built on first use. These are the basic
 * kinds (code to name and description, name to code), the MARC relator roles parsed from the
 * embedded tab-separated list, labels for a few element names, identifier schemes, Dublin Core
 * element names and date synonyms. Instance builds the object on its first call under a mutex; the
 * constructor fills every table, and afterwards the lookups only read them. Name and code lookups
 * try the basic tables before the relator tables.
 */
#include "BookModel/Metadata.h"

#include <wx/debug.h>
#include <wx/thread.h>
#include <wx/tokenzr.h>

#include "BookModel/EmbeddedData.h"

namespace {

// Guards the creation of the one object. A caller may already hold a
// resource's mutex; this one is always taken second, and only for as long as
// it takes to find (or build) the object.
wxMutex s_instanceMutex;

/// One row of a vocabulary table.
struct VocabularyRow
{
    // Field order is name, code, description, unlike the relator file's order of code, name,
    // description.
    wxString displayName;
    wxString code;
    wxString description;
};

struct ElementLabelRow
{
    const char* elementName;
    const char* label;
};

const ElementLabelRow ElementLabelRows[] = {
    {"creator", "Creator"},
    {"contributor", "Contributor"},
    {"date", "Date"},
    {"identifier", "Identifier"},
};

struct DateSynonymRow
{
    const char* event;
    const char* words;   // colon-separated
};

// Tested in this order: a name that holds words of two rows takes the first.
const DateSynonymRow DateSynonymRows[] = {
    {"modification", "modified:modification"},
    {"creation", "created:creation"},
    {"publication", "issued:published:publication"},
};

const char IdentifierSchemeWords[] = "ISBN:ISSN:DOI";

const char DublinCoreElementWords[] =
    "contributor:coverage:creator:date:description:format:identifier:language:"
    "publisher:relation:rights:source:subject:title:type";

const char RelatorHeaderLine[] = "code\tname\tdescription";

// Splits on ':', where a backslash would escape a colon; none of the lists here contains one.
wxArrayString SplitColonList(const wxString& list)
{
    return wxSplit(list, ':', '\\');
}

void AddRow(const VocabularyRow& row,
            Metadata::CodeTable& codeTable,
            std::map<wxString, wxString>& nameTable)
{
    // A later row with the same code or name replaces the earlier one in that table.
    codeTable[row.code] = Metadata::NameAndDescription(row.displayName, row.description);
    nameTable[row.displayName] = row.code;
}

// The embedded list is part of the program, so a malformed line is a build
// fault: it is reported in debug builds and skipped.
std::vector<VocabularyRow> ParseRelatorRows()
{
    // The size excludes the final zero byte, so that byte is not part of the text.
    const wxString text = wxString::FromUTF8(EmbeddedData::MarcRelatorsTsv,
                                             EmbeddedData::MarcRelatorsTsvSize);
    // Empty lines, such as one after a final newline, are skipped below.
    const wxArrayString lines = wxSplit(text, '\n', '\0');
    std::vector<VocabularyRow> rows;
    if (lines.empty()) {
        wxFAIL_MSG("the relator list is empty");
        return rows;
    }
    wxASSERT_MSG(lines[0] == RelatorHeaderLine, "the relator list's columns are not code, name, description");
    for (size_t i = 1; i < lines.size(); ++i) {
        wxString line = lines[i];
        // Removes the carriage return of CRLF line ends.
        if (line.EndsWith("\r")) {
            line.RemoveLast();
        }
        if (line.empty()) {
            continue;
        }
        // The descriptions keep their blanks: the "aut" note ends with one.
        const wxArrayString fields = wxSplit(line, '\t', '\0');
        // With no escape character, empty fields are kept, so a line with an extra or a missing
        // tab is dropped.
        if (fields.size() != 3) {
            wxFAIL_MSG("a relator line does not hold three fields: " + line);
            continue;
        }
        // Reordered to name, code, description: a line "c<TAB>n<TAB>d" gives code c, name n and
        // description d.
        rows.push_back({fields[1], fields[0], fields[2]});
    }
    return rows;
}

} // namespace

Metadata* Metadata::Instance()
{
    // Taken before the static is touched, so a second caller waits while the first one builds the
    // tables.
    wxMutexLocker lock(s_instanceMutex);
    wxASSERT_MSG(lock.IsOk(), "the metadata mutex could not be locked");
    static Metadata instance;
    return &instance;
}

Metadata::Metadata()
    : m_identifierSchemes(SplitColonList(IdentifierSchemeWords)),
      m_dublinCoreElements(SplitColonList(DublinCoreElementWords))
{
    for (const DateSynonymRow& row : DateSynonymRows) {
        m_dateSynonyms.emplace_back(row.event, SplitColonList(row.words));
    }
    LoadBasicMetadata();
    LoadRelators();
    LoadElementLabels();
}

Metadata::~Metadata() = default;

const Metadata::CodeTable& Metadata::GetBasicMap() const
{
    return m_basicMetadataMap;
}

const Metadata::CodeTable& Metadata::GetRelatorMap() const
{
    return m_relatorMap;
}

wxString Metadata::GetNameForCode(const wxString& code) const
{
    // Basic codes are searched before relators; an unknown code gives an empty string.
    const auto basic = m_basicMetadataMap.find(code);
    if (basic != m_basicMetadataMap.end()) {
        return basic->second.first;
    }
    const auto relator = m_relatorMap.find(code);
    return relator == m_relatorMap.end() ? wxString() : relator->second.first;
}

wxString Metadata::GetCodeForName(const wxString& name) const
{
    // "Publisher" names both a basic kind and a relator; the basic kind wins.
    const auto basic = m_basicMetadataCodeLookup.find(name);
    if (basic != m_basicMetadataCodeLookup.end()) {
        return basic->second;
    }
    const auto relator = m_relatorCodeLookup.find(name);
    return relator == m_relatorCodeLookup.end() ? wxString() : relator->second;
}

wxString Metadata::GetElementLabel(const wxString& elementName) const
{
    const auto found = m_elementLabels.find(elementName);
    // Only four elements have labels; any other name, such as "title", comes back unchanged.
    return found == m_elementLabels.end() ? elementName : found->second;
}

bool Metadata::IsRelatorCode(const wxString& code) const
{
    return m_relatorMap.count(code) > 0;
}

void Metadata::LoadBasicMetadata()
{
    // Returns when the table is already filled, so it is built once per object.
    if (!m_basicMetadataMap.empty()) {
        return;
    }
    // The standard schemes read as kinds of identifier.
    const wxString identifier = "Identifier";
    // The identifier codes are the upper-case schemes "DOI", "ISBN" and "ISSN"; lookups are exact,
    // so "isbn" finds nothing.
    const VocabularyRow rows[] = {
        {"Subject", "subject", "An arbitrary phrase or keyword describing the subject in question. Use multiple 'subject' elements if needed."},
        {"Description", "description", "Description of the publication's content."},
        {"Publisher", "publisher", "An entity responsible for making the publication available."},
        {"Date: Publication", "publication", "The date of publication."},
        {"Date: Creation", "creation", "The date of creation."},
        {"Date: Modification", "modification", "The date of modification."},
        {"Date (custom)", "customdate", "Enter your own event name in the File As column, e.g. updated."},
        {"Type", "type", "The nature or genre of the content of the resource."},
        {"Format", "format", "The media type or dimensions of the publication. Best practice is to use a value from a controlled vocabulary (e.g. MIME media types)."},
        {"Source", "source", "A reference to a resource from which the present publication is derived."},
        {"Language", "language", "An optional extra language of the publication.  Use a value from the Language drop down menu.  For example use 'English' instead of the language code 'en'."},
        {"Relation", "relation", "A reference to a related resource. The recommended best practice is to identify the referenced resource by means of a string or number conforming to a formal identification system."},
        {"Coverage", "coverage", "The extent or scope of the content of the publication's content."},
        {"Rights", "rights", "Information about rights held in and over the publication. Rights information often encompasses Intellectual Property Rights (IPR), Copyright, and various Property Rights. If the Rights element is absent, no assumptions may be made about any rights held in or over the publication."},
        {"Title", "title", "An optional extra title of the publication in addition to the main title already entered."},
        {identifier + ": DOI", "DOI", "Digital Object Identifier"},
        {identifier + ": ISBN", "ISBN", "International Standard Book Number"},
        {identifier + ": ISSN", "ISSN", "International Standard Serial Number"},
        {"Identifier (custom)", "customidentifier", "Enter your own custom identifier name in the File As column, e.g. stocknumber"},
    };
    for (const VocabularyRow& row : rows) {
        AddRow(row, m_basicMetadataMap, m_basicMetadataCodeLookup);
    }
}

void Metadata::LoadRelators()
{
    if (!m_relatorMap.empty()) {
        return;
    }
    // Built from the parsed embedded list. When that list yields no rows the tables stay empty,
    // and a later call parses it again.
    for (const VocabularyRow& row : ParseRelatorRows()) {
        AddRow(row, m_relatorMap, m_relatorCodeLookup);
    }
}

void Metadata::LoadElementLabels()
{
    for (const ElementLabelRow& row : ElementLabelRows) {
        // Plain assignment, so calling this again just sets the same labels.
        m_elementLabels[row.elementName] = row.label;
    }
}
