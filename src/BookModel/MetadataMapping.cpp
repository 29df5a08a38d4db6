#include "BookModel/Metadata.h"

#include <wx/tokenzr.h>

#include "Util/Utf16.h"
#include "Xml/DomUtil.h"

// How one Dublin Core or meta element becomes a MetadataEntry; the tables
// and lookups are in Metadata.cpp.

namespace {

wxString AttributeOf(const MetadataEntry& entry, const wxString& name)
{
    const auto found = entry.attributes.find(name);
    return found == entry.attributes.end() ? wxString() : found->second;
}

wxString ValueText(const wxVariant& value)
{
    return value.IsNull() ? wxString() : value.MakeString();
}

wxString ElementAttribute(const xercesc::DOMElement& element, const wxString& name)
{
    return FromUtf16(element.getAttribute(ToUtf16(name).c_str()));
}

// The piece at the index, or "" past the end: the full stops appended to a
// meta name make both pieces exist unless a trailing backslash escapes one.
wxString PieceAt(const wxArrayString& pieces, size_t index)
{
    return index < pieces.size() ? pieces[index] : wxString();
}

} // namespace

MetadataEntry Metadata::MapElement(const xercesc::DOMElement* element) const
{
    MetadataEntry entry;
    if (element == nullptr) {
        return entry;
    }
    const wxString elementName = DomUtil::GetNodeName(*element);
    if (elementName == "meta") {
        entry.name = ElementAttribute(*element, "name");
        entry.value = ElementAttribute(*element, "content");
        entry.attributes["scheme"] = ElementAttribute(*element, "scheme");
        entry.attributes["id"] = ElementAttribute(*element, "id");
        if (!entry.name.empty() && !ValueText(entry.value).empty()) {
            return MapToBookEntry(entry, false);
        }
        return entry;
    }

    entry.attributes = DomUtil::GetNodeAttributeMap(*element);
    entry.name = elementName;
    const wxString text = FromUtf16(element->getTextContent());
    entry.value = text;
    if (!text.empty()) {
        return MapToBookEntry(entry, true);
    }
    return entry;
}

MetadataEntry Metadata::MapToBookEntry(const MetadataEntry& entry, bool isDcElement) const
{
    wxString name = entry.name.Lower();
    if (!isDcElement && !name.StartsWith("dc.") && !name.StartsWith("dcterms.")) {
        return MapPlainMetaName(entry);
    }

    const MetadataEntry mapped = isDcElement ? entry : MapDcMetaName(entry);
    name = mapped.name.Lower();
    if (name == "creator" || name == "contributor") {
        return MapCreator(mapped);
    }
    if (name == "date") {
        return MapDate(mapped);
    }
    if (name == "identifier") {
        return MapIdentifier(mapped);
    }

    // The language code stays as read, so that a French book keeps "fr".
    MetadataEntry result;
    const wxString text = ValueText(entry.value);
    if (!name.empty() && !text.empty()) {
        result.name = name;
        result.value = text;
    }
    return result;
}

MetadataEntry Metadata::MapDcMetaName(const MetadataEntry& entry) const
{
    const wxArrayString pieces = wxSplit(entry.name.Lower() + "..", '.', '\\');
    wxString element = PieceAt(pieces, 1);
    const wxString qualifier = PieceAt(pieces, 2);

    // The first row that either piece belongs to wins: "dc.created.modified"
    // is a modification date.
    wxString event;
    for (const auto& synonyms : m_dateSynonyms) {
        if (synonyms.second.Index(element) != wxNOT_FOUND || synonyms.second.Index(qualifier) != wxNOT_FOUND) {
            element = "date";
            event = synonyms.first;
            break;
        }
    }

    wxString role;
    if (element == "creator" || element == "contributor") {
        role = qualifier;
    }

    wxString scheme = AttributeOf(entry, "scheme");
    if (element == "identifier" && scheme.empty()) {
        scheme = qualifier;
    }
    scheme = CanonicalScheme(scheme);

    // A record's name becomes an element name when the record is written, so
    // only names that make a valid element survive.
    if (element == "copyright") {
        element = "rights";
    }
    const wxString nameScheme = SchemeForMetaName(element);
    if (!nameScheme.empty()) {
        element = "identifier";
        scheme = nameScheme;
    }
    if (!IsKeptMetaName(element)) {
        return MetadataEntry();
    }

    MetadataEntry result;
    result.name = element;
    result.value = entry.value;
    if (!scheme.empty()) {
        result.attributes["scheme"] = scheme;
    }
    if (!event.empty()) {
        result.attributes["event"] = event;
    }
    if (!role.empty()) {
        result.attributes["role"] = role;
    }
    return result;
}

MetadataEntry Metadata::MapPlainMetaName(const MetadataEntry& entry) const
{
    wxString name = entry.name.Lower();
    if (name == "copyright") {
        name = "rights";
    }

    // A record's name becomes an element name when the record is written, so
    // a name such as "generator", "twitter:card" or "a b" gives no record.
    MetadataEntry result;
    const wxString scheme = SchemeForMetaName(name);
    const wxString event = DateEventForWord(name);
    if (!scheme.empty()) {
        result.name = "identifier";
        result.fileAs = scheme;
    } else if (!event.empty()) {
        result.name = "date";
        result.fileAs = event;
    } else if (IsKeptMetaName(name)) {
        result.name = name;
    } else {
        return result;
    }
    result.value = entry.value;
    return result;
}

MetadataEntry Metadata::MapCreator(const MetadataEntry& entry) const
{
    wxString role = AttributeOf(entry, "role");
    if (!IsRelatorCode(role)) {
        role.clear();
    }
    MetadataEntry result;
    result.name = role;
    result.value = ValueText(entry.value);
    result.fileAs = AttributeOf(entry, "file-as");
    result.elementKind = entry.name.Lower();
    return result;
}

MetadataEntry Metadata::MapDate(const MetadataEntry& entry) const
{
    MetadataEntry result;
    result.name = entry.name;
    result.value = ValueText(entry.value);
    result.fileAs = AttributeOf(entry, "event");
    return result;
}

MetadataEntry Metadata::MapIdentifier(const MetadataEntry& entry) const
{
    // The package's own unique identifier carries an id and is kept by the
    // package document itself; UUIDs are made anew by the program.
    const wxString scheme = AttributeOf(entry, "scheme");
    const wxString id = AttributeOf(entry, "id");
    MetadataEntry result;
    if (!scheme.empty() && id.empty() && scheme.Lower() != "uuid") {
        result.name = entry.name;
        result.value = ValueText(entry.value);
        result.fileAs = scheme;
    }
    return result;
}

wxString Metadata::DateEventForWord(const wxString& word) const
{
    for (const auto& synonyms : m_dateSynonyms) {
        if (synonyms.second.Index(word) != wxNOT_FOUND) {
            return synonyms.first;
        }
    }
    return wxString();
}

wxString Metadata::SchemeForMetaName(const wxString& lowerName) const
{
    if (lowerName == "eisbn") {
        return "ISBN";
    }
    for (const wxString& scheme : m_identifierSchemes) {
        if (scheme.Lower() == lowerName) {
            return scheme;
        }
    }
    return wxString();
}

wxString Metadata::CanonicalScheme(const wxString& scheme) const
{
    for (const wxString& known : m_identifierSchemes) {
        if (known.IsSameAs(scheme, false)) {
            return known;
        }
    }
    return scheme;
}

bool Metadata::IsKeptMetaName(const wxString& lowerName) const
{
    return m_dublinCoreElements.Index(lowerName) != wxNOT_FOUND || IsRelatorCode(lowerName) ||
           lowerName == "author" || lowerName == "pub";
}
