/*
 * Maintains the book's OPF package document by parsing its text into a Xerces DOM, editing it and
 * storing the serialized result. Each editor locks the resource mutex, takes a private document
 * from ParseDocument, changes it and hands it to Store. Store drops the kept parse and records the
 * stored text, so parsing that exact text later skips tidying. Readers use ReadDocument, which
 * parses once per text version and shares the result. When a text lacks the package, metadata,
 * manifest, spine or main identifier, parsing replaces it with a document rebuilt from the files
 * in the OPF's folder that keeps the old Dublin Core metadata.
 */
#include "ResourceObjects/OPFResource.h"

#include <wx/filename.h>
#include <wx/uri.h>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "ResourceObjects/OpfDom.h"
#include "Util/AppConstants.h"
#include "Util/TextFiles.h"
#include "Util/UriText.h"
#include "Util/Uuid.h"
#include "Xml/HtmlCleaner.h"

using namespace OpfDom;
using xercesc::DOMDocument;
using xercesc::DOMElement;

const wxString OpfNamespace = "http://www.idpf.org/2007/opf";
const wxString DublinCoreNamespace = "http://purl.org/dc/elements/1.1/";
// The media type AddNCXItem gives the NCX's manifest item.
const wxString NcxMediaType = "application/x-dtbncx+xml";

namespace {

struct MimetypeRow
{
    const char* extension;
    const char* mediaType;
};

// Maps a lower-case extension to the media type written for a manifest item; any extension missing
// here gets text/plain from GetMimetypeForPath.
const MimetypeRow MimetypeTable[] = {
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"bm", "image/bmp"},
    {"bmp", "image/bmp"},
    {"svg", "image/svg+xml"},
    {"ncx", "application/x-dtbncx+xml"},
    {"xml", "application/xhtml+xml"},
    {"xhtml", "application/xhtml+xml"},
    {"html", "application/xhtml+xml"},
    {"htm", "application/xhtml+xml"},
    {"css", "text/css"},
    {"otf", "application/vnd.ms-opentype"},
    {"ttf", "application/x-font-ttf"},
    {"ttc", "application/x-font-truetype-collection"},
};

// Inserted as a comment just before the metadata of every document rebuilt from the folder.
const wxString RebuildComment =
    " Your OPF file was broken so Quillery was forced to create a new one from scratch. ";

wxString LowerExtension(const wxString& path)
{
    // Only the last path component is examined, so a dot in a folder name does not count; e.g.
    // "a.b/file" has no extension and "Text/c.XHTML" gives "xhtml".
    wxString name = path.AfterLast('/');
    return name.Contains(".") ? name.AfterLast('.').Lower() : wxString();
}

DOMElement* CreateOpfElement(DOMDocument* document, const wxString& name,
                             std::initializer_list<std::pair<wxString, wxString>> attributes)
{
    // The map orders the attributes by name, and a repeated name keeps the first value given.
    std::map<wxString, wxString> map(attributes.begin(), attributes.end());
    return DomUtil::CreateElementWithAttributes(name, OpfNamespace, *document, map);
}

// Hrefs are URIs: written percent-encoded, compared decoded with file paths.
wxString ItemHref(const DOMElement* item)
{
    return PercentDecode(Attr(item, "href"));
}

// Rewrites an href that names the old file (with or without a fragment).
bool HrefNames(const wxString& rawHref, const wxString& path, wxString* fragment)
{
    // Imported books may percent-encode their guide hrefs.
    wxString href = PercentDecode(rawHref);
    // Example: with path "Text/a.xhtml", href "Text/a.xhtml#p3" gives fragment "#p3",
    // "Text/a.xhtml" gives an empty fragment, and "Text/a.xhtmlx" matches nothing.
    if (href == path) {
        fragment->clear();
        return true;
    }
    if (href.StartsWith(path + "#", fragment)) {
        *fragment = "#" + *fragment;
        return true;
    }
    return false;
}

} // namespace

OPFResource::OPFResource(const wxString& mainFolderPath, wxString fullFilePath)
    : XMLResource(mainFolderPath, std::move(fullFilePath))
{
    // The table must be filled before anything asks for a media type.
    FillMimetypeTable();
    SetText(GetDefaultText());
    SetText(GetText());
    // Writes the default package to disk at once, through TextResource's save instead of this
    // class's SaveToDisk.
    TextResource::SaveToDisk(false);
}

bool OPFResource::Rename(const wxString&)
{
    return false;
}

Resource::ResourceType OPFResource::Type() const
{
    return OPFResourceType;
}

bool OPFResource::SaveToDisk(bool bookWideSave)
{
    SetText(GetText());
    return TextResource::SaveToDisk(bookWideSave);
}

void OPFResource::FillMimetypeTable()
{
    for (const MimetypeRow& row : MimetypeTable) {
        m_mimetypes[row.extension] = row.mediaType;
    }
}

wxString OPFResource::GetDefaultText()
{
    // Each call draws a fresh UUID. The BookId identifier matches unique-identifier, and the NCX
    // item has id ncx, so this default passes HasBasicStructure.
    return wxString::Format(
        "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?><package version=\"2.0\" xmlns=\"%s\" "
        "unique-identifier=\"BookId\">\n"
        "\n"
        "  <metadata xmlns:dc=\"%s\" xmlns:opf=\"%s\">\n"
        "    <dc:identifier opf:scheme=\"UUID\" id=\"BookId\">urn:uuid:%s</dc:identifier>\n"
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
        "</package>",
        OpfNamespace, DublinCoreNamespace, OpfNamespace, NewUuidString());
}

// --- The cycle ----------------------------------------------------------

DomDocumentPtr OPFResource::ParseDocument() const
{
    wxMutexLocker lock(GetMutex());
    // Handed over only when no reader still holds it: the caller's edits
    // must never reach another reader.
    if (m_parsedDocument && m_parsedDocument.use_count() == 1 && GetTextVersion() == m_parsedVersion) {
        DomDocumentPtr document = std::move(m_parsedDocument);
        // No parse is kept after this until the next ReadDocument makes one.
        m_parsedDocument.reset();
        return document;
    }
    return ParseText(GetText(), nullptr);
}

OPFResource::ReadOnlyDocument OPFResource::ReadDocument() const
{
    wxMutexLocker lock(GetMutex());
    // The same document goes to every reader of this text version, so readers must leave it
    // unchanged.
    if (m_parsedDocument && GetTextVersion() == m_parsedVersion) {
        return m_parsedDocument;
    }
    bool fromText = false;
    DomDocumentPtr document = ParseText(GetText(), &fromText);
    // Only a parse of the text itself is kept; a document rebuilt from the folder is not, so each
    // read of a broken text rebuilds again.
    if (fromText) {
        m_parsedDocument = document;
        m_parsedVersion = GetTextVersion();
    }
    return document;
}

DomDocumentPtr OPFResource::ParseText(const wxString& text, bool* fromText) const
{
    // A text equal to the last stored one came from serializing a DOM and is parsed as it is; any
    // other text is run through TidyAsXml first.
    DomDocumentPtr document = DomUtil::LoadTextIntoDocumentWithoutLocations(
        text == m_storedText ? text : HtmlCleaner::TidyAsXml(text));
    const bool basic = HasBasicStructure(document.get());
    if (!basic) {
        // A text missing any required part is replaced by a rebuild that carries over its
        // metadata.
        document = BuildDocumentFromFolder(document.get());
    }
    if (fromText != nullptr) {
        *fromText = basic;
    }
    document->setXmlStandalone(true);
    return document;
}

void OPFResource::Store(const DomDocumentPtr& document)
{
    // A kept parse may have been made without the tidying the new stored
    // text spares, or from the text being replaced: it goes either way.
    m_parsedDocument.reset();
    SetTextFromDom(document);
    // Remembered so that the next ParseText of exactly this text skips the tidying.
    m_storedText = GetText();
}

bool OPFResource::HasBasicStructure(const DOMDocument* document)
{
    return MissingStructure(document).empty();
}

wxString OPFResource::MissingStructure(const DOMDocument* document)
{
    // Names are checked in this order, and the first one missing or doubled is reported; e.g. two
    // metadata elements give "2 metadata elements".
    for (const char* name : {"package", "metadata", "manifest", "spine"}) {
        const size_t count = ElementsNS(document, OpfNamespace, name).size();
        if (count == 0) {
            return wxString::Format("no %s element in the OPF namespace", name);
        }
        if (count > 1) {
            return wxString::Format("%zu %s elements", count, name);
        }
    }
    if (FindMainIdentifier(document) == nullptr) {
        return "no dc:identifier whose id is the package's unique-identifier";
    }
    return wxString();
}

wxArrayString OPFResource::GetFilesInFolder() const
{
    wxString folder = GetFolderPath();
    wxArrayString files = ListFilesRecursive(folder);
    wxArrayString relative;
    for (const wxString& path : files) {
        wxString rest;
        // Paths outside the folder are dropped; sorting makes a rebuilt manifest list files in
        // name order.
        if (path.StartsWith(folder + "/", &rest)) {
            relative.Add(rest);
        }
    }
    relative.Sort();
    return relative;
}

DomDocumentPtr OPFResource::BuildDocumentFromFolder(const DOMDocument* replaced) const
{
    DomDocumentPtr document = DomUtil::LoadTextIntoDocument(GetDefaultText());
    DOMDocument* doc = document.get();
    if (replaced != nullptr) {
        // Before the items, so that their ids stay clear of the ids the metadata brings.
        KeepMetadataOf(*replaced, doc);
    }
    DOMElement* manifest = GetManifestElement(doc);
    DOMElement* spine = GetSpineElement(doc);
    // The ids of the document, kept up to date as items are added: no walk of
    // the whole document per file.
    std::set<wxString> ids = CollectIds(doc);
    for (const wxString& path : GetFilesInFolder()) {
        // These are substring tests on the whole path. The default text already has the NCX item,
        // and the OPF file itself gets none.
        if (path.Contains("content.opf") || path.Contains("toc.ncx")) {
            continue;
        }
        // Built through the DOM, so any character a file name holds is escaped.
        wxString id = UniqueIdAmong(MakeValidXmlId(path.AfterLast('/')), ids);
        // The new id is recorded at once, so two files whose names give the same id (such as a.css
        // in two folders) get distinct ids: the second gets a "_1" suffix.
        ids.insert(id);
        manifest->appendChild(
            CreateOpfElement(doc, "item", {{"id", id}, {"href", PercentEncodePath(path)}, {"media-type", GetMimetypeForPath(path)}}));
        wxString extension = LowerExtension(path);
        // Only XHTML-like files join the spine, in the sorted path order.
        if (extension == "xhtml" || extension == "html" || extension == "htm" || extension == "xml") {
            spine->appendChild(CreateOpfElement(doc, "itemref", {{"idref", id}}));
        }
    }
    DOMElement* metadata = GetMetadataElement(doc);
    metadata->getParentNode()->insertBefore(doc->createComment(ToUtf16(RebuildComment).c_str()), metadata);
    doc->setXmlStandalone(true);
    return document;
}

void OPFResource::RebuildFromFolder()
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr replaced;
    // A text beyond parsing has no metadata to keep; the rebuild is its repair.
    try {
        replaced = DomUtil::LoadTextIntoDocumentWithoutLocations(HtmlCleaner::TidyAsXml(GetText()));
    } catch (const xercesc::SAXException&) {
    } catch (const xercesc::XMLException&) {
    } catch (const xercesc::DOMException&) {
    }
    // When the text could not be parsed, replaced is null and the rebuild keeps no metadata.
    Store(BuildDocumentFromFolder(replaced.get()));
}

void OPFResource::KeepMetadataOf(const DOMDocument& replaced, DOMDocument* rebuilt)
{
    DOMElement* metadata = GetMetadataElement(rebuilt);
    // The default text's only dc:identifier, which KeepMetadataOf may drop or renumber.
    DOMElement* newIdentifier = ElementsNS(rebuilt, DublinCoreNamespace, "identifier").front();
    const DOMElement* oldMain = MainIdentifierOfAnyShape(replaced);
    DOMElement* keptMain = nullptr;
    std::set<wxString> keptIds;
    // Every Dublin Core element of the old document is copied, in document order, wherever it sat.
    for (DOMElement* element : ElementsNS(&replaced, DublinCoreNamespace, "*")) {
        // An element inside another comes along with it.
        const xercesc::DOMNode* parent = element->getParentNode();
        if (parent != nullptr && FromUtf16(parent->getNamespaceURI()) == DublinCoreNamespace) {
            continue;
        }
        // importNode makes a deep copy owned by the rebuilt document and leaves the old document
        // untouched.
        auto* copy = static_cast<DOMElement*>(rebuilt->importNode(element, true));
        // The rebuilt document declares no entities: a reference kept in
        // the copy would make its text fail every later parse.
        DomUtil::ExpandEntityReferences(*copy);
        metadata->appendChild(copy);
        if (element == oldMain) {
            keptMain = copy;
        }
        if (copy->hasAttribute(u"id")) {
            keptIds.insert(Attr(copy, "id"));
        }
    }
    DOMElement* package = GetPackageElement(rebuilt);
    // When the old main identifier came along, the fresh one is dropped and the package points at
    // the kept one; e.g. a kept id "uid" becomes unique-identifier "uid".
    if (keptMain != nullptr) {
        RemoveAndRelease(newIdentifier);
        SetAttr(package, "unique-identifier", Attr(keptMain, "id"));
    } else if (keptIds.count(Attr(newIdentifier, "id")) != 0) {
        // The new identifier must not share its id with one that came along.
        const wxString id = UniqueIdAmong(Attr(newIdentifier, "id"), keptIds);
        SetAttr(newIdentifier, "id", id);
        SetAttr(package, "unique-identifier", id);
    }
}

const DOMElement* OPFResource::MainIdentifierOfAnyShape(const DOMDocument& document)
{
    // The document being replaced may lack the OPF namespace: its package is
    // its root element by local name.
    const DOMElement* root = document.getDocumentElement();
    if (root == nullptr || DomUtil::GetNodeName(*root) != "package" || !HasAttr(root, "unique-identifier")) {
        return nullptr;
    }
    const wxString uniqueId = Attr(root, "unique-identifier");
    for (DOMElement* identifier : ElementsNS(&document, DublinCoreNamespace, "identifier")) {
        if (HasAttr(identifier, "id") && Attr(identifier, "id") == uniqueId) {
            return identifier;
        }
    }
    return nullptr;
}

// --- Element getters ----------------------------------------------------

DOMElement* OPFResource::GetPackageElement(const DOMDocument* document)
{
    std::vector<DOMElement*> packages = ElementsNS(document, OpfNamespace, "package");
    // The assertion reports a missing element, but the call still returns null instead of taking
    // the front of an empty list.
    wxASSERT(!packages.empty());
    return packages.empty() ? nullptr : packages.front();
}

DOMElement* OPFResource::GetMetadataElement(const DOMDocument* document)
{
    std::vector<DOMElement*> metadatas = ElementsNS(document, OpfNamespace, "metadata");
    wxASSERT(!metadatas.empty());
    return metadatas.empty() ? nullptr : metadatas.front();
}

DOMElement* OPFResource::GetManifestElement(const DOMDocument* document)
{
    std::vector<DOMElement*> manifests = ElementsNS(document, OpfNamespace, "manifest");
    wxASSERT(!manifests.empty());
    return manifests.empty() ? nullptr : manifests.front();
}

DOMElement* OPFResource::GetSpineElement(const DOMDocument* document)
{
    std::vector<DOMElement*> spines = ElementsNS(document, OpfNamespace, "spine");
    wxASSERT(!spines.empty());
    return spines.empty() ? nullptr : spines.front();
}

DOMElement* OPFResource::GetGuideElement(const DOMDocument* document)
{
    // A package document may well have no guide; callers treat that as empty.
    std::vector<DOMElement*> guides = ElementsNS(document, OpfNamespace, "guide");
    return guides.empty() ? nullptr : guides.front();
}

DOMElement* OPFResource::GetOrCreateGuideElement(DOMDocument* document)
{
    DOMElement* guide = GetGuideElement(document);
    // A missing guide is placed right after the spine; insertBefore with a null next sibling
    // appends it at the end of the package.
    if (guide == nullptr) {
        guide = CreateOpfElement(document, "guide", {});
        DOMElement* spine = GetSpineElement(document);
        spine->getParentNode()->insertBefore(guide, spine->getNextSibling());
    }
    return guide;
}

DOMElement* OPFResource::FindMainIdentifier(const DOMDocument* document)
{
    std::vector<DOMElement*> packages = ElementsNS(document, OpfNamespace, "package");
    if (packages.empty()) {
        return nullptr;
    }
    // Matched against the first package's unique-identifier; an identifier without an id never
    // matches, even when unique-identifier is empty.
    wxString uniqueId = Attr(packages.front(), "unique-identifier");
    for (DOMElement* identifier : ElementsNS(document, DublinCoreNamespace, "identifier")) {
        if (HasAttr(identifier, "id") && Attr(identifier, "id") == uniqueId) {
            return identifier;
        }
    }
    return nullptr;
}

// --- Media types --------------------------------------------------------

wxString OPFResource::GetMimetypeForPath(const wxString& path) const
{
    auto found = m_mimetypes.find(LowerExtension(path));
    // Example: "Images/Cover.JPG" gives image/jpeg, and "notes.md" or a file without an extension
    // gives text/plain.
    return found == m_mimetypes.end() ? wxString("text/plain") : found->second;
}

wxString OPFResource::GetResourceMimetype(const Resource& resource) const
{
    return GetMimetypeForPath(resource.GetFilename());
}

// --- Identifiers --------------------------------------------------------

std::set<wxString> OPFResource::CollectIds(const DOMDocument* document)
{
    // Without a DTD the parser knows no ID attributes, so getElementById
    // finds nothing: the ids are collected by walking the document.
    std::set<wxString> ids;
    // Every element, those inside a collection too: an id is unique in the whole document.
    for (DOMElement* element : DomUtil::GetElementsByLocalName(*document, "*", "*")) {
        if (element->hasAttribute(u"id")) {
            ids.insert(Attr(element, "id"));
        }
    }
    return ids;
}

wxString OPFResource::GetUniqueID(const wxString& preferred, const DOMDocument* document)
{
    return UniqueIdAmong(preferred, CollectIds(document));
}

wxString OPFResource::UniqueIdAmong(const wxString& preferred, const std::set<wxString>& ids)
{
    if (ids.count(preferred) == 0) {
        return preferred;
    }
    // Counts up from 1 until a name is free; e.g. with "ncx" and "ncx_1" taken, "ncx_2" is
    // returned.
    for (unsigned counter = 1;; ++counter) {
        wxString candidate = wxString::Format("%s_%u", preferred, counter);
        if (ids.count(candidate) == 0) {
            return candidate;
        }
    }
}

// --- Manifest -----------------------------------------------------------

void OPFResource::AddResource(const Resource& resource, const wxString& mediaType)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    // Collected once and extended by AppendItem, so several resources added in one call get
    // distinct ids.
    std::set<wxString> ids = CollectIds(document.get());
    AppendItem(document.get(), resource, ids, mediaType);
    Store(document);
}

void OPFResource::AddResources(const std::vector<const Resource*>& resources)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    std::set<wxString> ids = CollectIds(document.get());
    for (const Resource* resource : resources) {
        AppendItem(document.get(), *resource, ids);
    }
    Store(document);
}

void OPFResource::AppendItem(DOMDocument* doc, const Resource& resource, std::set<wxString>& ids,
                             const wxString& mediaType) const
{
    wxString id = UniqueIdAmong(MakeValidXmlId(resource.GetFilename()), ids);
    ids.insert(id);
    // An empty media type falls back to the extension table.
    const wxString type = mediaType.empty() ? GetResourceMimetype(resource) : mediaType;
    GetManifestElement(doc)->appendChild(CreateOpfElement(
        doc, "item", {{"id", id}, {"href", PercentEncodePath(resource.GetBookRelativePath())}, {"media-type", type}}));
    // Only chapters join the spine, at its end.
    if (resource.Type() == HTMLResourceType) {
        AppendSpineItemref(doc, id);
    }
}

void OPFResource::AppendSpineItemref(DOMDocument* document, const wxString& idref)
{
    GetSpineElement(document)->appendChild(CreateOpfElement(document, "itemref", {{"idref", idref}}));
}

void OPFResource::RemoveResource(const Resource& resource)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    DOMDocument* doc = document.get();
    if (resource.Type() == ImageResourceType) {
        // Checked before the item is removed, while GetManifestIDForResource can still find the
        // image's id.
        DOMElement* coverMeta = FindCoverMeta(doc);
        // The cover meta goes only when its content is this image's id and its parent is the
        // metadata element or, in a package whose Dublin Core parent is not metadata, the parent
        // GetMetaParent gives.
        if (coverMeta != nullptr && Attr(coverMeta, "content") == GetManifestIDForResource(resource, doc) &&
            (coverMeta->getParentNode() == GetMetadataElement(doc) ||
             (GetDublinCoreParent(doc) != GetMetadataElement(doc) && coverMeta->getParentNode() == GetMetaParent(doc, false)))) {
            RemoveAndRelease(coverMeta);
        }
    }
    wxString removedId;
    for (DOMElement* item : Children(GetManifestElement(doc))) {
        // Only the first item with this href is removed, and for a chapter only the first itemref
        // naming its id.
        if (ItemHref(item) == resource.GetBookRelativePath()) {
            removedId = Attr(item, "id");
            RemoveAndRelease(item);
            break;
        }
    }
    if (resource.Type() == HTMLResourceType) {
        for (DOMElement* itemref : Children(GetSpineElement(doc))) {
            if (Attr(itemref, "idref") == removedId) {
                RemoveAndRelease(itemref);
                break;
            }
        }
    }
    Store(document);
}

void OPFResource::RemoveFileEntries(const wxString& bookRelativePath)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    DOMDocument* doc = document.get();
    // Whatever the file's kind, nothing of the package may name it once it is
    // gone; imported books give their items ids that are not file names.
    std::set<wxString> removedIds;
    for (DOMElement* item : Children(GetManifestElement(doc))) {
        if (ItemHref(item) == bookRelativePath) {
            removedIds.insert(Attr(item, "id"));
            RemoveAndRelease(item);
        }
    }
    // An empty id is dropped so that an empty idref or content never counts as naming a removed
    // item.
    removedIds.erase(wxString());
    for (DOMElement* itemref : Children(GetSpineElement(doc))) {
        if (removedIds.count(Attr(itemref, "idref")) != 0) {
            RemoveAndRelease(itemref);
        }
    }
    // Cover metas anywhere in the OPF namespace are checked, not only those directly in metadata.
    for (DOMElement* meta : ElementsNS(doc, OpfNamespace, "meta")) {
        if (Attr(meta, "name") == "cover" && removedIds.count(Attr(meta, "content")) != 0) {
            RemoveAndRelease(meta);
        }
    }
    if (DOMElement* guide = GetGuideElement(doc)) {
        for (DOMElement* reference : Children(guide)) {
            wxString fragment;
            // The fragment is not needed here: every reference to the file, with or without one,
            // is removed.
            if (HrefNames(Attr(reference, "href"), bookRelativePath, &fragment)) {
                RemoveAndRelease(reference);
            }
        }
    }
    Store(document);
}

void OPFResource::RenameResourceItem(const wxString& oldBookRelativePath, const Resource& renamed)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    DOMDocument* doc = document.get();
    DOMElement* item = nullptr;
    for (DOMElement* candidate : Children(GetManifestElement(doc))) {
        if (ItemHref(candidate) == oldBookRelativePath) {
            item = candidate;
            break;
        }
    }
    wxString newPath = renamed.GetBookRelativePath();
    // A file the manifest does not list is added as a new item instead, and a chapter also joins
    // the spine.
    if (item == nullptr) {
        std::set<wxString> ids = CollectIds(doc);
        AppendItem(doc, renamed, ids);
        Store(document);
        return;
    }

    wxString oldId = Attr(item, "id");
    // The old id must not count as taken by the item that gives it up.
    item->removeAttribute(u"id");
    // Because the old id was freed first, a new name that gives the same id keeps it instead of
    // getting a "_1" suffix.
    wxString newId = GetUniqueID(MakeValidXmlId(renamed.GetFilename()), doc);
    SetAttr(item, "id", newId);
    SetAttr(item, "href", PercentEncodePath(newPath));
    // The media type is recomputed only when the extension changes, so a type set by hand survives
    // a rename that keeps its extension.
    if (LowerExtension(oldBookRelativePath) != LowerExtension(newPath)) {
        SetAttr(item, "media-type", GetResourceMimetype(renamed));
    }

    // Every reference to the old id follows the item: spine itemrefs, the spine's toc, cover metas
    // and guide references.
    for (DOMElement* itemref : Children(GetSpineElement(doc))) {
        if (Attr(itemref, "idref") == oldId) {
            SetAttr(itemref, "idref", newId);
        }
    }
    if (Attr(GetSpineElement(doc), "toc") == oldId) {
        SetAttr(GetSpineElement(doc), "toc", newId);
    }
    for (DOMElement* meta : ElementsNS(doc, OpfNamespace, "meta")) {
        if (Attr(meta, "name") == "cover" && Attr(meta, "content") == oldId) {
            SetAttr(meta, "content", newId);
        }
    }
    if (DOMElement* guide = GetGuideElement(doc)) {
        for (DOMElement* reference : Children(guide)) {
            wxString fragment;
            if (HrefNames(Attr(reference, "href"), oldBookRelativePath, &fragment)) {
                // The fragment is kept; e.g. "Text/a.xhtml#p3" renamed to Text/b.xhtml becomes the
                // encoded new path followed by "#p3".
                SetAttr(reference, "href", PercentEncodePath(newPath) + fragment);
            }
        }
    }
    Store(document);
}

void OPFResource::RemoveManifestItemsByHref(const wxString& href)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    for (DOMElement* item : Children(GetManifestElement(document.get()))) {
        // The given href is decoded before comparing, so encoded and plain spellings both match,
        // and every matching item is removed.
        if (ItemHref(item) == PercentDecode(href)) {
            RemoveAndRelease(item);
        }
    }
    Store(document);
}

wxString OPFResource::GetManifestIDForResource(const Resource& resource, const DOMDocument* document) const
{
    wxString path = resource.GetBookRelativePath();
    for (DOMElement* item : Children(GetManifestElement(document))) {
        if (ItemHref(item) == path) {
            return Attr(item, "id");
        }
    }
    return wxString();
}

wxString OPFResource::GetImageManifestID(const wxString& fileName) const
{
    wxMutexLocker lock(GetMutex());
    ReadOnlyDocument document = ReadDocument();
    for (DOMElement* item : Children(GetManifestElement(document.get()))) {
        // Only an item whose decoded href is exactly Images/ plus the name matches; the first one
        // found gives the id.
        if (ItemHref(item) == "Images/" + fileName) {
            return Attr(item, "id");
        }
    }
    return wxString();
}

wxString OPFResource::AddNCXItem(const wxString& ncxPath)
{
    wxMutexLocker lock(GetMutex());
    wxFileName opfPath(GetFullPath());
    // The OPF's folder is stripped from the NCX path, and URI escapes are undone before the path
    // is encoded again; e.g. with the OPF in /book/OEBPS, /book/OEBPS/toc.ncx becomes toc.ncx.
    opfPath.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
    wxString folder = opfPath.GetPath() + "/";
    wxString path = ncxPath;
    path.Replace(folder, "");
    path = wxURI::Unescape(path);

    DomDocumentPtr document = ParseDocument();
    DOMDocument* doc = document.get();
    // "ncx" when it is free, else "ncx_1" and so on.
    wxString id = GetUniqueID("ncx", doc);
    GetManifestElement(doc)->appendChild(
        CreateOpfElement(doc, "item", {{"id", id}, {"href", PercentEncodePath(path)}, {"media-type", NcxMediaType}}));
    Store(document);
    return id;
}

void OPFResource::UpdateNCXHref(const Resource& ncx)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    DOMDocument* doc = document.get();
    // The item named by the spine's toc gets the NCX's bare file name, with no folder and no
    // percent-encoding.
    wxString tocId = Attr(GetSpineElement(doc), "toc");
    for (DOMElement* item : ElementsNS(doc, OpfNamespace, "item")) {
        if (Attr(item, "id") == tocId) {
            SetAttr(item, "href", ncx.GetFilename());
            break;
        }
    }
    Store(document);
}

// --- Spine --------------------------------------------------------------

wxArrayString OPFResource::GetSpineIDRefs() const
{
    wxMutexLocker lock(GetMutex());
    ReadOnlyDocument document = ReadDocument();
    wxArrayString idrefs;
    for (DOMElement* itemref : Children(GetSpineElement(document.get()))) {
        idrefs.Add(Attr(itemref, "idref"));
    }
    return idrefs;
}

void OPFResource::ClearSpine()
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    for (DOMElement* itemref : Children(GetSpineElement(document.get()))) {
        RemoveAndRelease(itemref);
    }
    Store(document);
}

void OPFResource::AppendSpineItemrefs(const wxArrayString& idrefs)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    for (const wxString& idref : idrefs) {
        AppendSpineItemref(document.get(), idref);
    }
    Store(document);
}

void OPFResource::RemoveSpineItemrefsByIDRef(const wxString& idref)
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    for (DOMElement* itemref : Children(GetSpineElement(document.get()))) {
        if (Attr(itemref, "idref") == idref) {
            RemoveAndRelease(itemref);
        }
    }
    Store(document);
}

int OPFResource::GetSpineIndex(const Resource& resource) const
{
    // One resource in gives exactly one index out: -1 when it is not in the spine.
    return GetSpineIndexes({&resource}).front();
}

std::vector<int> OPFResource::GetSpineIndexes(const std::vector<const Resource*>& resources) const
{
    wxMutexLocker lock(GetMutex());
    ReadOnlyDocument document = ReadDocument();
    // The first item of an href and the first itemref of an id count, as a
    // search from the start would find them.
    std::map<wxString, wxString> idByHref;
    for (DOMElement* item : Children(GetManifestElement(document.get()))) {
        idByHref.emplace(ItemHref(item), Attr(item, "id"));
    }
    std::map<wxString, int> indexByIdref;
    // Counts every itemref in the OPF namespace, in document order.
    std::vector<DOMElement*> itemrefs = ElementsNS(document.get(), OpfNamespace, "itemref");
    for (size_t i = 0; i < itemrefs.size(); ++i) {
        indexByIdref.emplace(Attr(itemrefs[i], "idref"), static_cast<int>(i));
    }
    std::vector<int> indexes;
    indexes.reserve(resources.size());
    for (const Resource* resource : resources) {
        const auto id = idByHref.find(resource->GetBookRelativePath());
        const auto index = indexByIdref.find(id == idByHref.end() ? wxString() : id->second);
        // Example: with itemrefs c1, c2, c3, the resource whose item id is c2 gets 1, and one
        // missing from the spine gets -1.
        indexes.push_back(index == indexByIdref.end() ? -1 : index->second);
    }
    return indexes;
}

wxArrayString OPFResource::GetSpineOrderFilenames() const
{
    wxMutexLocker lock(GetMutex());
    ReadOnlyDocument document = ReadDocument();
    std::map<wxString, wxString> fileById;
    for (DOMElement* item : ElementsNS(document.get(), OpfNamespace, "item")) {
        // A later item with the same id overwrites an earlier one; only the file name is kept,
        // without its folder.
        fileById[Attr(item, "id")] = ItemHref(item).AfterLast('/');
    }
    wxArrayString names;
    for (DOMElement* itemref : ElementsNS(document.get(), OpfNamespace, "itemref")) {
        auto found = fileById.find(Attr(itemref, "idref"));
        // An idref with no matching item is skipped instead of giving an empty name.
        if (found != fileById.end()) {
            names.Add(found->second);
        }
    }
    return names;
}

void OPFResource::SetSpineTocID(const wxString& id)
{
    wxMutexLocker lock(GetMutex());
    // Looked up in the shared parse: an unchanged toc leaves it for the next caller.
    if (Attr(GetSpineElement(ReadDocument().get()), "toc") == id) {
        return;
    }
    DomDocumentPtr document = ParseDocument();
    SetAttr(GetSpineElement(document.get()), "toc", id);
    Store(document);
}

void OPFResource::MoveCoverPageToFront()
{
    // COVER_PAGE_NAME is used as the idref of the itemrefs to move.
    MoveSpineItemrefsToFront(COVER_PAGE_NAME);
}

std::vector<DOMElement*> OPFResource::ItemrefsToMoveToFront(const DOMDocument* document, const wxString& idref)
{
    std::vector<DOMElement*> itemrefs = Children(GetSpineElement(document));
    std::vector<DOMElement*> moved;
    // Nothing moves for an empty idref, an empty spine, or a spine that already starts with that
    // idref; e.g. spine a,b,cover gives [cover], and cover,a,cover gives nothing.
    if (idref.empty() || itemrefs.empty() || Attr(itemrefs.front(), "idref") == idref) {
        return moved;
    }
    for (DOMElement* itemref : itemrefs) {
        if (Attr(itemref, "idref") == idref) {
            moved.push_back(itemref);
        }
    }
    return moved;
}

void OPFResource::MoveSpineItemrefsToFront(const wxString& idref)
{
    wxMutexLocker lock(GetMutex());
    // Decided on the shared parse: a spine that stays as it is leaves it for the next caller.
    if (ItemrefsToMoveToFront(ReadDocument().get(), idref).empty()) {
        return;
    }
    DomDocumentPtr document = ParseDocument();
    DOMElement* spine = GetSpineElement(document.get());
    // Moving the nodes themselves keeps every attribute (linear="no" among
    // them); the first itemref is not one of them, so they all follow it.
    DOMElement* firstOther = Children(spine).front();
    for (DOMElement* itemref : ItemrefsToMoveToFront(document.get(), idref)) {
        // Each moved itemref goes in front of the same first element, so several keep their order;
        // e.g. spine a,x,b,x with idref x becomes x,x,a,b.
        spine->insertBefore(spine->removeChild(itemref), firstOther);
    }
    Store(document);
}

// --- Guide --------------------------------------------------------------

void OPFResource::RemoveCoverGuideReferences()
{
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    if (DOMElement* guide = GetGuideElement(document.get())) {
        for (DOMElement* reference : Children(guide)) {
            // Every cover reference is removed, not only the first.
            if (Attr(reference, "type") == "cover") {
                RemoveAndRelease(reference);
            }
        }
    }
    Store(document);
}

void OPFResource::AddGuideReference(const wxString& fileName, const wxString& title, const wxString& type)
{
    // Runs as its own locked edit and store before this one, so adding a reference of any type
    // also drops existing cover references.
    RemoveCoverGuideReferences();
    wxMutexLocker lock(GetMutex());
    DomDocumentPtr document = ParseDocument();
    DOMDocument* doc = document.get();
    GetOrCreateGuideElement(doc)->appendChild(
        CreateOpfElement(doc, "reference", {{"href", PercentEncodePath("Text/" + fileName)}, {"title", title}, {"type", type}}));
    Store(document);
}

DOMElement* OPFResource::FindCoverMeta(const DOMDocument* document)
{
    // The first cover meta in document order, anywhere in the OPF namespace.
    for (DOMElement* meta : ElementsNS(document, OpfNamespace, "meta")) {
        if (Attr(meta, "name") == "cover") {
            return meta;
        }
    }
    return nullptr;
}
