// ImportEpub: reading the package document (identifiers, manifest, spine)
// and choosing the NCX.

#include <wx/filename.h>
#include <xercesc/dom/DOM.hpp>

#include "BookModel/FileKinds.h"
#include "Util/TextFiles.h"
#include "Importers/ArchivePaths.h"
#include "Importers/ImportEpub.h"
#include "Importers/PackageShapeRepair.h"
#include "ResourceObjects/NCXResource.h"
#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/Resource.h"
#include "Util/UriText.h"
#include "Util/Utf16.h"
#include "Xml/DomUtil.h"
#include "Xml/MarkupBounds.h"

using xercesc::DOMElement;

namespace {

const wxString NcxFileName = "toc.ncx";
const wxString UuidUrnMark = "urn:uuid:";

// A package element of the name, written with or without a prefix: package
// documents that prefix the OPF elements are read like the others, and those
// that leave them in no namespace, or in the OEBPS 1.x one, are put into it
// by the shape repair.
bool IsPackageElement(const DOMElement& element, const wxString& localName)
{
    if (DomUtil::GetNameWithoutPrefix(element) != localName) {
        return false;
    }
    const wxString uri = FromUtf16(element.getNamespaceURI());
    return uri.empty() || uri == OpfNamespace || uri == PackageShapeRepair::OebPackageNamespace;
}

// Dublin Core 1.0 elements ("dc:Identifier") are read as the 1.1 elements
// the shape repair makes of them.
bool IsDublinCoreElement(const DOMElement& element, const wxString& localName)
{
    const wxString uri = FromUtf16(element.getNamespaceURI());
    const wxString name = DomUtil::GetNameWithoutPrefix(element);
    return (uri == DublinCoreNamespace && name == localName) ||
        (uri == PackageShapeRepair::DublinCore10Namespace && PackageShapeRepair::DublinCore11Name(name) == localName);
}

wxString AttributeOf(const DOMElement& element, const char16_t* name)
{
    return FromUtf16(element.getAttribute(name));
}

// The attribute written exactly so, else the first whose name after its
// prefix is the name ("opf:scheme").
wxString AttributeByLocalName(const DOMElement& element, const wxString& localName)
{
    const std::u16string name = ToUtf16(localName);
    if (element.hasAttribute(name.c_str())) {
        return AttributeOf(element, name.c_str());
    }
    const xercesc::DOMNamedNodeMap* attributes = element.getAttributes();
    for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
        const xercesc::DOMNode* attribute = attributes->item(i);
        if (DomUtil::GetNameWithoutPrefix(*attribute) == localName) {
            return FromUtf16(attribute->getNodeValue());
        }
    }
    return wxString();
}

wxString FileNameOf(const wxString& href)
{
    return href.AfterLast('/');
}

} // namespace

bool ImportEpub::ReadPackageDocument()
{
    if (!wxFileName::FileExists(m_opfPath)) {
        m_refusalReason = wxString::Format("The package document \"%s\" is missing.", PackageRelativePath());
        return false;
    }
    wxString text = ReadBookText(m_opfPath, m_opfPath);
    // A byte-order mark read as U+FEFF would hide the XML declaration.
    if (!text.empty() && text[0] == wxUniChar(0xFEFF)) {
        text.erase(0, 1);
    }
    text = NormalizeXmlVersion(text);
    // The parser is linear in the text, so a long description full of
    // references costs it nothing; only depth and length are bounded.
    const MarkupBounds::Breach breach = MarkupBounds::Check(text, MarkupBounds::Dialect::Xml, MarkupBounds::MaxDepth,
                                                            MarkupBounds::MaxTextLength);
    if (breach) {
        m_refusalReason = PackageRelativePath() + ": " + breach.Describe();
        return false;
    }
    // One parse serves the manifest, the spine, the identifiers and every
    // later edit of the package, so all of them see the same elements.
    m_packageDocument = ParsePackageText(text);
    if (!m_packageDocument) {
        return false;
    }
    const DOMElement& root = *m_packageDocument->getDocumentElement();
    if (IsPackageElement(root, "package")) {
        m_uniqueIdentifierId = AttributeOf(root, u"unique-identifier");
        m_packageVersion = AttributeOf(root, u"version");
    }
    CollectPackageIds(root);
    wxString toc;
    for (const DOMElement* child = root.getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        if (IsPackageElement(*child, "metadata")) {
            ReadIdentifiers(*child);
            ReadMetadataLinks(*child);
        } else if (IsPackageElement(*child, "manifest")) {
            ReadManifest(*child);
        } else if (IsPackageElement(*child, "spine")) {
            toc = AttributeOf(*child, u"toc");
            const DOMElement* first = child->getFirstElementChild();
            m_spineHasItemref = first != nullptr && IsPackageElement(*first, "itemref");
            for (const DOMElement* itemref = first; itemref != nullptr; itemref = itemref->getNextElementSibling()) {
                m_spineIdrefs.insert(AttributeOf(*itemref, u"idref"));
            }
        }
    }
    EnsureNcx(toc);
    DropUnchosenNcxCandidates();
    return true;
}

void ImportEpub::CollectPackageIds(const DOMElement& element)
{
    // A new id must differ from every id of the document, not only from the manifest's.
    const wxString id = AttributeOf(element, u"id");
    if (!id.empty()) {
        m_packageIds.insert(id);
    }
    for (const DOMElement* child = element.getFirstElementChild(); child != nullptr;
         child = child->getNextElementSibling()) {
        CollectPackageIds(*child);
    }
}

void ImportEpub::ReadIdentifiers(const DOMElement& metadata)
{
    for (const DOMElement* element = metadata.getFirstElementChild(); element != nullptr;
         element = element->getNextElementSibling()) {
        // Packages that group their metadata hold the identifiers in dc-metadata.
        if (IsPackageElement(*element, "dc-metadata")) {
            ReadIdentifiers(*element);
            continue;
        }
        if (!IsDublinCoreElement(*element, "identifier")) {
            continue;
        }
        wxString id = AttributeOf(*element, u"id");
        wxString scheme = AttributeByLocalName(*element, "scheme");
        wxString text = FromUtf16(element->getTextContent());
        if (!id.empty() && id == m_uniqueIdentifierId) {
            m_uniqueIdentifierValue = text;
        }
        bool isUuid = text.Contains(UuidUrnMark) || scheme.Lower() == "uuid";
        if (m_uniqueIdentifierValue.empty() && isUuid) {
            m_uuidValue = text;
        }
        if (m_firstUrnUuidValue.empty() && wxString(text).Trim(false).Lower().StartsWith(UuidUrnMark)) {
            m_firstUrnUuidValue = text;
        }
    }
}

void ImportEpub::ReadMetadataLinks(const DOMElement& metadata)
{
    // A record or other file the metadata links to is part of the book
    // without being a manifest item.
    for (const DOMElement* element = metadata.getFirstElementChild(); element != nullptr;
         element = element->getNextElementSibling()) {
        const wxString href = AttributeOf(*element, u"href").BeforeFirst('#');
        if (IsPackageElement(*element, "link") && !href.empty()) {
            m_linkedHrefs.push_back(href);
        }
    }
}

void ImportEpub::ReadManifest(const DOMElement& manifest)
{
    for (const DOMElement* item = manifest.getFirstElementChild(); item != nullptr;
         item = item->getNextElementSibling()) {
        wxString id = AttributeOf(*item, u"id");
        // The file is the item: a fragment names a place inside it.
        wxString href = AttributeOf(*item, u"href").BeforeFirst('#');
        wxString mediaType = AttributeOf(*item, u"media-type");
        const size_t index = m_itemEdits.size();
        m_itemEdits.push_back({PackagePruner::ItemEdit::Action::Keep, id, href});
        const bool isNcx = mediaType == NcxMediaType || LowerCaseExtension(FileNameOf(href)) == NcxExtension;
        auto seen = m_hrefsSeen.find(href);
        if (!isNcx && seen != m_hrefsSeen.end()) {
            // Merged items leave the package, and their ids with them.
            MergeItemInto(index, seen->second);
            continue;
        }
        auto holder = m_itemIdHolders.find(id);
        wxString recordedId = id;
        if (holder == m_itemIdHolders.end()) {
            m_itemIdHolders[id] = {index, isNcx};
        } else if (!isNcx && holder->second.second) {
            // The spine's itemrefs name content, and its toc is pointed at
            // whatever id the NCX ends with: the NCX item yields the id.
            RenameNcxCandidate(holder->second.first);
            holder->second = {index, false};
        } else {
            recordedId = NewItemId(id, href);
            m_itemEdits[index].id = recordedId;
        }
        if (isNcx) {
            m_ncxCandidates[recordedId] = href;
            m_ncxCandidateItems.emplace_back(recordedId, index);
            continue;
        }
        m_manifest[recordedId] = href;
        m_mediaTypes[recordedId] = mediaType;
        m_writtenIds[recordedId] = id;
        m_itemIndex[recordedId] = index;
        m_hrefsSeen[href] = recordedId;
    }
}

wxString ImportEpub::NewItemId(const wxString& id, const wxString& href)
{
    // The file name and a counter, as long as that is a name an id may
    // have; else the same made of the characters an id may hold.
    const wxString fileName = FileNameOf(href);
    wxString newId;
    for (int counter = 1; newId.empty() || m_packageIds.count(newId) != 0; ++counter) {
        newId = fileName + wxString::Format("%d", counter);
        if (!DomUtil::IsNcName(newId)) {
            newId = MakeValidXmlId(PercentDecode(fileName)) + wxString::Format("%d", counter);
        }
    }
    m_packageIds.insert(newId);
    AppendWarning(wxString::Format(
        "The manifest id \"%s\" is used by more than one item; the item \"%s\" was given the id \"%s\".", id, href,
        newId));
    return newId;
}

void ImportEpub::RenameNcxCandidate(size_t index)
{
    PackagePruner::ItemEdit& edit = m_itemEdits[index];
    const wxString newId = NewItemId(edit.id, edit.href);
    for (auto& candidate : m_ncxCandidateItems) {
        if (candidate.second == index) {
            candidate.first = newId;
        }
    }
    // Another NCX item may hold the id as well; the one renamed here is the first.
    auto named = m_ncxCandidates.find(edit.id);
    if (named != m_ncxCandidates.end() && named->second == edit.href) {
        m_ncxCandidates.erase(named);
    }
    m_ncxCandidates[newId] = edit.href;
    edit.id = newId;
}

void ImportEpub::MergeItemInto(size_t index, const wxString& keptId)
{
    m_itemEdits[index].action = PackagePruner::ItemEdit::Action::Merge;
    m_itemEdits[index].id = keptId;
}

void ImportEpub::DropUnchosenNcxCandidates()
{
    // Only the chosen NCX is copied into the book; the others would name files it lacks.
    bool kept = false;
    for (const auto& candidate : m_ncxCandidateItems) {
        if (candidate.first == m_ncxId && !m_ncxId.empty() && !kept) {
            kept = true;
            continue;
        }
        m_itemEdits[candidate.second].action = PackagePruner::ItemEdit::Action::Drop;
    }
}

void ImportEpub::EnsureNcx(const wxString& toc)
{
    // A toc that names no NCX item counts as none: the book's own NCX is
    // then found as if the spine named none.
    m_ncxId = m_ncxCandidates.count(toc) != 0 ? toc : wxString();
    bool hrefKnown = false;
    wxString href;
    if (m_ncxId.empty()) {
        for (const auto& candidate : m_ncxCandidates) {
            if (LowerCaseExtension(FileNameOf(candidate.second)) == NcxExtension) {
                m_ncxId = candidate.first;
                href = candidate.second;
                hrefKnown = true;
                break;
            }
        }
    } else if (!m_ncxCandidates.empty()) {
        auto found = m_ncxCandidates.find(m_ncxId);
        href = found == m_ncxCandidates.end() ? wxString() : found->second;
        hrefKnown = true;
    }

    wxString path = hrefKnown && !href.empty() ? ResolvePackageHref(href) : wxString();
    if (!path.empty() && wxFileName::FileExists(path)) {
        m_ncxPath = path;
        return;
    }
    // An item that names the NCX but whose file is missing (or lies outside)
    // keeps its id: the spine goes on naming it, and it is pointed at the new file.
    bool itemExists = hrefKnown && !href.empty() && !m_ncxId.empty();
    m_ncxNeedsManifestItem = !itemExists;
    if (!itemExists) {
        m_ncxId.clear();
    }
    m_ncxPath = FreeNcxPath();
    m_ncxRegenerated = true;
    NCXResource ncx(m_extractionFolder, m_ncxPath);
    // The NCX must carry the identifier the package names as unique.
    wxString identifier = m_uniqueIdentifierValue.empty() ? m_uuidValue : m_uniqueIdentifierValue;
    if (!identifier.empty()) {
        ncx.SetMainID(identifier);
    }
    ncx.SaveToDisk();
}

wxString ImportEpub::FreeNcxPath() const
{
    // The new NCX never takes the place of a file of the book.
    wxString path = PackageFolder() + "/" + NcxFileName;
    for (int counter = 1; wxFileName::Exists(path); ++counter) {
        path = PackageFolder() + "/" + wxFileName(NcxFileName).GetName() + wxString::Format("%d.", counter) +
            NcxExtension;
    }
    return path;
}
