// The package document's metadata: Dublin Core records, identifiers, the
// cover and version metas, the modification date and the package check.
#include "ResourceObjects/OPFResource.h"

#include <wx/datetime.h>

#include "BookModel/Metadata.h"
#include "ResourceObjects/OpfDom.h"
#include "Util/Uuid.h"

using namespace OpfDom;
using xercesc::DOMDocument;
using xercesc::DOMElement;

namespace {

// The name WriteVersionMeta looks for when updating a version meta and writes when adding one; the
// constant below is the content set in both cases.
const wxString VersionMetaName = "Quillery version";
const wxString VersionMetaContent = "2.0.1";
// Every message CheckStructure returns starts with this, so the text before the bar names the
// package path and the text after it is the message.
const wxString CheckPathPrefix = "OEBPS/content.opf|";
const wxString ModifiedMetaProperty = "dcterms:modified";

// The Dublin Core elements a record may become; any other name would not be
// a valid element of the metadata.
const char* const DublinCoreElementNames[] = {
    "contributor", "coverage", "creator",  "date",   "description", "format",  "identifier", "language",
    "publisher",   "relation", "rights",   "source", "subject",     "title",   "type",
};

// The match is exact and case-sensitive, so "Title" is not a Dublin Core name, and
// WriteMetaElement writes nothing for a record named that way.
bool IsDublinCoreElementName(const wxString& name)
{
    for (const char* element : DublinCoreElementNames) {
        if (name == element) {
            return true;
        }
    }
    return false;
}

wxString IsoDate(const wxDateTime& date)
{
    // Only the date is written, as YYYY-MM-DD; any time of day in the value is dropped.
    return date.FormatISODate();
}

DOMElement* CreateDcElement(DOMDocument* document, const wxString& localName, const wxString& text)
{
    // Created in the Dublin Core namespace with the dc prefix and no attributes; callers add any
    // opf attributes and attach the element themselves.
    DOMElement* element = DomUtil::CreateElementWithAttributes("dc:" + localName, DublinCoreNamespace, *document, {});
    SetTextOf(element, text);
    return element;
}

bool IsKeptRecord(const MetadataEntry& entry)
{
    // A record counts only when it has a name and a non-empty value. Reading drops the rest, and
    // stripping leaves their elements in place because no record can stand for them.
    return !entry.name.empty() && !entry.value.IsNull() && !entry.value.MakeString().empty();
}

bool SameRecord(const MetadataEntry& a, const MetadataEntry& b)
{
    // The value's type is compared along with its text, so a date picked in the editor never
    // matches the same date read back as text, and that element is rewritten.
    return a.name == b.name && a.fileAs == b.fileAs && a.elementKind == b.elementKind &&
           a.value.GetType() == b.value.GetType() && a.value.MakeString() == b.value.MakeString();
}

// The text an identifier is written with.
wxString IdentifierText(const wxString& scheme, const wxString& value)
{
    // The scheme test ignores case: scheme "UUID" with value "1234" gives "urn:uuid:1234". A value
    // that already holds "urn:uuid:", or any other scheme, is written unchanged.
    return scheme.Lower() == "uuid" && !value.Contains("urn:uuid:") ? "urn:uuid:" + value : value;
}

} // namespace

// --- Where the elements go ------------------------------------------------

DOMElement* OPFResource::GetDublinCoreParent(const DOMDocument* document)
{
    // A package that groups its Dublin Core elements in a dc-metadata child gets that child; a
    // flat package gets the metadata element itself.
    DOMElement* metadata = GetMetadataElement(document);
    for (DOMElement* child : Children(metadata)) {
        if (DomUtil::GetNameWithoutPrefix(*child) == "dc-metadata") {
            return child;
        }
    }
    return metadata;
}

DOMElement* OPFResource::GetMetaParent(DOMDocument* document, bool create)
{
    DOMElement* metadata = GetMetadataElement(document);
    DOMElement* dcMetadata = GetDublinCoreParent(document);
    // In a flat package, metas and Dublin Core elements share one parent.
    if (dcMetadata == metadata) {
        return metadata;
    }
    for (DOMElement* child : Children(metadata)) {
        if (DomUtil::GetNameWithoutPrefix(*child) == "x-metadata") {
            return child;
        }
    }
    // In a nested package without x-metadata, callers that pass false, such as WriteVersionMeta
    // and RemoveCoverMetas, get null and add nothing.
    if (!create) {
        return nullptr;
    }
    // Named as its sibling is, prefix and namespace alike.
    const wxString prefix = FromUtf16(dcMetadata->getPrefix());
    DOMElement* xMetadata = DomUtil::CreateElementWithAttributes(
        prefix.empty() ? wxString("x-metadata") : prefix + ":x-metadata", FromUtf16(dcMetadata->getNamespaceURI()),
        *document, {});
    // Placed straight after dc-metadata; when dc-metadata is the last child, the next sibling is
    // null and insertBefore appends.
    metadata->insertBefore(xMetadata, dcMetadata->getNextSibling());
    return xMetadata;
}

// --- Reading ------------------------------------------------------------

std::vector<MetadataEntry> OPFResource::GetDCMetadata() const
{
    wxMutexLocker lock(GetMutex());
    ReadOnlyDocument document = ReadDocument();
    std::vector<MetadataEntry> entries;
    Metadata* metadata = Metadata::Instance();
    // ElementsNS leaves out whatever lies inside a collection, so only the book's own records are
    // read, in document order.
    for (DOMElement* element : ElementsNS(document.get(), DublinCoreNamespace, "*")) {
        MetadataEntry entry = metadata->MapElement(element);
        if (IsKeptRecord(entry)) {
            entries.push_back(entry);
        }
    }
    return entries;
}

bool OPFResource::HasDCMetadata(const wxString& name) const
{
    // Each call parses and maps the whole document; the name compared is the record name that
    // MapElement produces, which need not be the element name.
    for (const MetadataEntry& entry : GetDCMetadata()) {
        if (entry.name == name) {
            return true;
        }
    }
    return false;
}

DOMElement* OPFResource::GetMainIdentifier(const DOMDocument* document)
{
    // Only a debug build stops on a missing identifier; otherwise null is returned, and
    // WriteIdentifier allows for that.
    DOMElement* identifier = FindMainIdentifier(document);
    wxASSERT_MSG(identifier != nullptr, "identifier");
    return identifier;
}

wxString OPFResource::GetMainIdentifierValue() const
{
    wxMutexLocker lock(GetMutex());
    ReadOnlyDocument document = ReadDocument();
    DOMElement* identifier = FindMainIdentifier(document.get());
    return identifier == nullptr ? wxString() : TextOf(identifier);
}

wxString OPFResource::GetMainIdentifierScheme() const
{
    wxMutexLocker lock(GetMutex());
    ReadOnlyDocument document = ReadDocument();
    DOMElement* identifier = FindMainIdentifier(document.get());
    if (identifier == nullptr) {
        return wxString();
    }
    // The opf-namespaced attribute wins; an unprefixed scheme attribute is the fallback for
    // packages that write it without the namespace.
    wxString scheme = AttrNS(identifier, OpfNamespace, "scheme");
    return scheme.empty() ? Attr(identifier, "scheme") : scheme;
}

// --- Writing records ----------------------------------------------------

void OPFResource::SetDCMetadata(const std::vector<MetadataEntry>& entries)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    DOMDocument* doc = document.get();
    // kept[i] becomes true when entries[i] matched an unchanged element that stays in place; only
    // the other entries are written anew below.
    std::vector<bool> kept(entries.size(), false);
    StripDublinCoreElements(doc, entries, kept);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!kept[i]) {
            WriteMetaElement(doc, entries[i]);
        }
    }
    // In a flat package, new elements were appended after any metas; moving the metas back to the
    // end keeps the Dublin Core elements ahead of them.
    MoveMetaElementsToEnd(doc);
    Store(document);
}

void OPFResource::StripDublinCoreElements(DOMDocument* document, const std::vector<MetadataEntry>& entries,
                                          std::vector<bool>& kept)
{
    // Only the elements a record stands for are replaced: a creator without
    // a relator role, an identifier with an id or without a scheme, and the
    // main identifier have no record and must not be lost. An element whose
    // record comes back unchanged stays as it is, with attributes no record
    // carries (an id, xml:lang).
    DOMElement* mainIdentifier = GetMainIdentifier(document);
    Metadata* metadata = Metadata::Instance();
    // Each entry can keep at most one element. With two identical creator elements and one
    // matching entry, the first element in document order is kept and the second is removed.
    auto keepIfUnchanged = [&](const MetadataEntry& record) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!kept[i] && SameRecord(entries[i], record)) {
                kept[i] = true;
                return true;
            }
        }
        return false;
    };
    // Detached, not released: the list holds nested elements too, and one
    // may lie inside an element removed before it. The document frees the
    // detached nodes when it goes.
    for (DOMElement* element : ElementsNS(document, DublinCoreNamespace, "*")) {
        // The main identifier is never removed, whatever the entries hold; WriteIdentifier then
        // skips re-adding it when an entry matches it.
        if (element == mainIdentifier) {
            continue;
        }
        MetadataEntry record = metadata->MapElement(element);
        // Elements whose record IsKeptRecord rejects stay, as do unchanged ones; only an element
        // whose record changed or is absent from the entries is removed.
        if (IsKeptRecord(record) && !keepIfUnchanged(record)) {
            element->getParentNode()->removeChild(element);
        }
    }
}

void OPFResource::WriteMetaElement(DOMDocument* document, const MetadataEntry& entry)
{
    // A record with no name or a null value writes nothing; an empty string value still passes
    // this test.
    if (entry.name.empty() || entry.value.IsNull()) {
        return;
    }
    const wxString& name = entry.name;
    // Relator codes and "author" both become creator or contributor elements that carry a role.
    if (Metadata::Instance()->IsRelatorCode(name) || name == "author") {
        WriteCreatorOrContributor(document, entry);
    } else if (name == "pub") {
        WriteSimpleMetadata(document, "publisher", entry.value.MakeString());
    } else if (name == "language") {
        // The metadata editor offers "English" by name; any other value is a code already.
        wxString language = entry.value.MakeString();
        WriteSimpleMetadata(document, "language", language == "English" ? wxString("en") : language);
    } else if (name == "identifier") {
        WriteIdentifier(document, entry.fileAs, entry.value.MakeString());
    } else if (name == "date") {
        WriteDate(document, entry.fileAs, entry.value);
    } else if (IsDublinCoreElementName(name)) {
        // A name not handled above and not a Dublin Core element name produces no element, so that
        // record is lost on save.
        WriteSimpleMetadata(document, name, entry.value.MakeString());
    }
}

void OPFResource::WriteCreatorOrContributor(DOMDocument* document, const MetadataEntry& entry)
{
    // The record's elementKind picks the element. Without it, "author" gives creator and every
    // relator code gives contributor; any kind other than those two is written as contributor.
    wxString kind = entry.elementKind;
    if (kind.empty()) {
        kind = entry.name == "author" ? "creator" : "contributor";
    }
    if (kind != "creator" && kind != "contributor") {
        kind = "contributor";
    }
    DOMElement* element = CreateDcElement(document, kind, entry.value.MakeString());
    // The role is the record name itself, a relator code, except for "author", which is written as
    // "aut".
    SetAttrNS(element, OpfNamespace, "opf:role", entry.name == "author" ? wxString("aut") : entry.name);
    if (!entry.fileAs.empty()) {
        SetAttrNS(element, OpfNamespace, "opf:file-as", entry.fileAs);
    }
    GetDublinCoreParent(document)->appendChild(element);
}

void OPFResource::WriteSimpleMetadata(DOMDocument* document, const wxString& elementName, const wxString& text)
{
    GetDublinCoreParent(document)->appendChild(CreateDcElement(document, elementName, text));
}

void OPFResource::WriteDate(DOMDocument* document, const wxString& event, const wxVariant& value)
{
    // A date read from the book is text and goes back as it was (a year, a
    // date-time); only a date picked in the editor is formatted.
    wxString text = value.GetType() == "datetime" ? IsoDate(value.GetDateTime()) : value.MakeString();
    DOMElement* element = CreateDcElement(document, "date", text);
    // The record's fileAs holds the event, such as "modification".
    SetAttrNS(element, OpfNamespace, "opf:event", event);
    GetDublinCoreParent(document)->appendChild(element);
}

void OPFResource::WriteIdentifier(DOMDocument* document, const wxString& scheme, const wxString& value)
{
    DOMElement* mainIdentifier = GetMainIdentifier(document);
    wxString text = IdentifierText(scheme, value);
    // An entry equal in text and scheme to the main identifier is not duplicated, since
    // StripDublinCoreElements left that element in place. For example, scheme "UUID" with value
    // "1234" matches a main identifier whose text is "urn:uuid:1234" and whose scheme is "UUID".
    if (mainIdentifier != nullptr && TextOf(mainIdentifier) == text &&
        AttrNS(mainIdentifier, OpfNamespace, "scheme") == scheme) {
        return;
    }
    DOMElement* element = CreateDcElement(document, "identifier", text);
    SetAttrNS(element, OpfNamespace, "opf:scheme", scheme);
    GetDublinCoreParent(document)->appendChild(element);
}

void OPFResource::MoveMetaElementsToEnd(DOMDocument* document)
{
    // A package with dc-metadata keeps its metas apart already.
    if (GetDublinCoreParent(document) != GetMetadataElement(document)) {
        return;
    }
    DOMElement* metadata = GetMetadataElement(document);
    // Children returns a list taken before the loop, so moving elements to the end does not
    // disturb the iteration, and the metas keep their order among themselves.
    for (DOMElement* child : Children(metadata)) {
        // Only metas in the OPF namespace move; any other element named meta stays where it is.
        if (DomUtil::GetNodeName(*child) == "meta" && FromUtf16(child->getNamespaceURI()) == OpfNamespace) {
            metadata->appendChild(metadata->removeChild(child));
        }
    }
}

// --- Identifiers, cover and version metas --------------------------------

void OPFResource::AddUUIDIdentifier()
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    // NewUuidString gives a fresh value, so each call normally adds one more identifier element to
    // the package.
    WriteIdentifier(document.get(), "UUID", NewUuidString());
    Store(document);
}

wxString OPFResource::GetUUIDIdentifierValue()
{
    AddUUIDIdentifier();
    wxMutexLocker lock(GetMutex());
    ReadOnlyDocument document = ReadDocument();
    // The text returned is that of the first book-level identifier in document order, which is the
    // one just added only when no identifier precedes it; "urn:uuid:" is removed wherever it
    // appears.
    std::vector<DOMElement*> identifiers = ElementsNS(document.get(), DublinCoreNamespace, "identifier");
    if (identifiers.empty()) {
        return wxString();
    }
    wxString value = TextOf(identifiers.front());
    value.Replace("urn:uuid:", "");
    return value;
}

void OPFResource::RemoveCoverMetas()
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    // Only direct children are searched: those of metadata, plus those of x-metadata in a nested
    // package. When x-metadata is absent, GetMetaParent gives null and Children adds nothing.
    std::vector<DOMElement*> metas = Children(GetMetadataElement(document.get()));
    if (GetDublinCoreParent(document.get()) != GetMetadataElement(document.get())) {
        const std::vector<DOMElement*> nested = Children(GetMetaParent(document.get(), false));
        metas.insert(metas.end(), nested.begin(), nested.end());
    }
    for (DOMElement* child : metas) {
        // Any child with name="cover" is released, whatever its element name.
        if (Attr(child, "name") == "cover") {
            RemoveAndRelease(child);
        }
    }
    Store(document);
}

void OPFResource::SetCoverMeta(const wxString& manifestId)
{
    // RemoveCoverMetas locks, parses and stores on its own, so it runs before this parse, which
    // then sees a package without cover metas. The result holds exactly one cover meta, pointing
    // at manifestId.
    RemoveCoverMetas();
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    DOMDocument* doc = document.get();
    GetMetaParent(doc)->appendChild(DomUtil::CreateElementWithAttributes(
        "meta", OpfNamespace, *doc, {{"content", manifestId}, {"name", "cover"}}));
    Store(document);
}

void OPFResource::WriteVersionMeta()
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    DOMDocument* doc = document.get();
    bool found = false;
    for (DOMElement* meta : ElementsNS(doc, OpfNamespace, "meta")) {
        // Only the first meta with the version name is updated; any further ones are left as they
        // are.
        if (Attr(meta, "name") == VersionMetaName) {
            SetAttr(meta, "content", VersionMetaContent);
            found = true;
            break;
        }
    }
    // A package that nests its metadata without x-metadata is left so:
    // validators take a new x-metadata for an error, and the version is
    // a courtesy, not the book's.
    DOMElement* parent = found ? nullptr : GetMetaParent(doc, false);
    if (parent != nullptr) {
        parent->appendChild(DomUtil::CreateElementWithAttributes(
            "meta", OpfNamespace, *doc, {{"content", VersionMetaContent}, {"name", VersionMetaName}}));
    }
    Store(document);
}

void OPFResource::UpdateModificationDate(const wxString& fallbackTitle)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    DOMDocument* doc = document.get();
    // An EPUB 3 package keeps its modification time in the dcterms:modified
    // meta; the opf:event attribute of an EPUB 2 date is invalid there.
    const DOMElement* package = GetPackageElement(doc);
    // Only the first character of the version attribute decides. A package with no package
    // element, or with a version such as "2.0", takes the EPUB 2 path.
    if (package != nullptr && Attr(package, "version").StartsWith("3")) {
        // The current time, converted to UTC and given to the second, followed by a literal Z.
        const wxString now = wxDateTime::Now().Format("%Y-%m-%dT%H:%M:%SZ", wxDateTime::UTC);
        for (DOMElement* meta : ElementsNS(doc, OpfNamespace, "meta")) {
            if (Attr(meta, "property") == ModifiedMetaProperty) {
                SetTextOf(meta, now);
                // This stores and returns, so when a modified meta already exists the title and
                // language checks below do not run.
                Store(document);
                return;
            }
        }
        DOMElement* modified =
            DomUtil::CreateElementWithAttributes("meta", OpfNamespace, *doc, {{"property", ModifiedMetaProperty}});
        SetTextOf(modified, now);
        GetMetaParent(doc)->appendChild(modified);
    } else {
        const wxString today = IsoDate(wxDateTime::Today());
        for (DOMElement* date : ElementsNS(doc, DublinCoreNamespace, "date")) {
            // Matched on the opf-namespaced event attribute only; as in the branch above, finding
            // one stores and returns before the title and language checks.
            if (AttrNS(date, OpfNamespace, "event") == "modification") {
                SetTextOf(date, today);
                Store(document);
                return;
            }
        }
        DOMElement* date = CreateDcElement(doc, "date", today);
        SetAttrNS(date, OpfNamespace, "opf:event", "modification");
        GetDublinCoreParent(doc)->appendChild(date);
    }
    // A title and a language are required; they are only added when missing,
    // so a French book keeps its one title and its language.
    auto hasText = [doc](const char* localName) {
        for (DOMElement* element : ElementsNS(doc, DublinCoreNamespace, localName)) {
            // The same test as the package check's: any text counts.
            if (!TextOf(element).empty()) {
                return true;
            }
        }
        return false;
    };
    // fallbackTitle is written as given, even when it is empty.
    if (!hasText("title")) {
        WriteSimpleMetadata(doc, "title", fallbackTitle);
    }
    if (!hasText("language")) {
        WriteSimpleMetadata(doc, "language", "en");
    }
    Store(document);
}

// --- The package check --------------------------------------------------

wxArrayString OPFResource::CheckStructure() const
{
    wxMutexLocker lock(GetMutex());
    ReadOnlyDocument document = ReadDocument();
    wxArrayString results;
    // Title and language are tested through the mapped records, so an element whose value maps to
    // empty text counts as missing here.
    if (!HasDCMetadata("title")) {
        results.Add(CheckPathPrefix + "The <title> element is missing.");
    }
    if (!HasDCMetadata("language")) {
        results.Add(CheckPathPrefix + "The <language> element is missing.");
    }
    // Every manifest child is checked. An item passes when its extension is a markup or NCX
    // extension, or when the extension equals the media type's subtype.
    for (DOMElement* item : Children(GetManifestElement(document.get()))) {
        wxString href = Attr(item, "href");
        wxString mediaType = Attr(item, "media-type");
        wxString fileName = href.AfterLast('/');
        // The extension is lowercased but the subtype is not: "cover.PNG" with "image/png" passes,
        // while "cover.png" with "image/PNG" is reported.
        wxString extension = fileName.Contains(".") ? fileName.AfterLast('.').Lower() : wxString();
        wxString subtype = mediaType.Contains("/") ? mediaType.AfterFirst('/') : wxString();
        if (extension == "html" || extension == "htm" || extension == "xhtml" || extension == "xml" ||
            extension == "ncx" || (extension == "jpg" && subtype == "jpeg") || extension == subtype) {
            continue;
        }
        // One message for each failing item, naming its media type and the file's extension.
        results.Add(CheckPathPrefix +
                    wxString::Format("The <item> element's \"media-type\" attribute has value \"%s\".but the "
                                     "files's media type is \"Image/%s\"",
                                     mediaType, extension));
    }
    return results;
}
