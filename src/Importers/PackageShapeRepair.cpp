#include "Importers/PackageShapeRepair.h"

#include <vector>
#include <xercesc/util/XMLUni.hpp>

#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/OpfDom.h"

using namespace OpfDom;
using xercesc::DOMElement;
using xercesc::DOMNode;

const wxString PackageShapeRepair::OebPackageNamespace = "http://openebook.org/namespaces/oeb-package/1.0/";
const wxString PackageShapeRepair::DublinCore10Namespace = "http://purl.org/dc/elements/1.0/";

namespace {

const char* const DublinCoreNames[] = {"title",   "creator", "subject",    "description", "publisher",
                                       "contributor", "date", "type",      "format",      "identifier",
                                       "source",  "language", "relation",  "coverage",    "rights"};

// The attributes OEBPS 1.x wrote unqualified on Dublin Core elements, which
// OPF 2.0 keeps in its own namespace ("opf:role").
const char* const OpfAttributeNames[] = {"role", "file-as", "scheme", "event"};

wxString NamespaceOf(const DOMNode& node)
{
    return FromUtf16(node.getNamespaceURI());
}

// Every element in document order, gathered in one walk before any is
// renamed. The library's live deep list recounts the whole tree on each
// length query, which made this quadratic in the package's size.
std::vector<DOMElement*> AllElements(xercesc::DOMDocument& document)
{
    return DomUtil::GetElementsByLocalNameAnyNs(document, "*");
}

// Declarations of the old namespace now declare the new one, so that every
// prefix written out still names what its elements are in.
void RedeclareNamespace(DOMElement& element, const wxString& from, const wxString& to)
{
    const xercesc::DOMNamedNodeMap* attributes = element.getAttributes();
    for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
        DOMNode* attribute = attributes->item(i);
        if (NamespaceOf(*attribute) == FromUtf16(xercesc::XMLUni::fgXMLNSURIName) &&
            FromUtf16(attribute->getNodeValue()) == from) {
            attribute->setNodeValue(ToUtf16(to).c_str());
        }
    }
}

} // namespace

wxString PackageShapeRepair::DublinCore11Name(const wxString& localName)
{
    for (const char* name : DublinCoreNames) {
        if (localName.IsSameAs(name, false)) {
            return name;
        }
    }
    return localName;
}

namespace {

bool InNoNamespace(const DOMNode& node)
{
    const XMLCh* uri = node.getNamespaceURI();
    return uri == nullptr || *uri == 0;
}

// The element and its descendants that are in no namespace, reached only
// through such elements: what lies inside a Dublin Core element (or any
// other foreign one) is that element's own business.
void CollectUnqualified(DOMElement* element, std::vector<DOMElement*>& found)
{
    found.push_back(element);
    for (DOMElement* child : Children(element)) {
        if (InNoNamespace(*child)) {
            CollectUnqualified(child, found);
        }
    }
}

} // namespace

wxArrayString PackageShapeRepair::Repair(xercesc::DOMDocument& document)
{
    wxArrayString repairs;
    if (MoveOutOfOebNamespace(document)) {
        repairs.Add("its elements were in the Open eBook namespace of OEBPS 1.x; they were moved into the OPF "
                    "namespace");
    }
    if (MoveIntoDublinCore11(document)) {
        repairs.Add("its metadata was Dublin Core 1.0; it was made Dublin Core 1.1");
    }
    if (MoveIntoOpfNamespace(document)) {
        repairs.Add("its elements were in no namespace; they were moved into the OPF namespace");
    }
    const size_t manifests = MergeManifests(document);
    if (manifests > 1) {
        repairs.Add(wxString::Format("it had %zu manifest elements; their items were joined into the first",
                                     manifests));
    }
    return repairs;
}

bool PackageShapeRepair::MoveIntoOpfNamespace(xercesc::DOMDocument& document)
{
    DOMElement* root = document.getDocumentElement();
    if (root == nullptr || !InNoNamespace(*root) || DomUtil::GetNodeName(*root) != "package") {
        return false;
    }
    std::vector<DOMElement*> elements;
    CollectUnqualified(root, elements);
    const std::u16string opf = ToUtf16(OpfNamespace);
    for (DOMElement* element : elements) {
        // An empty default-namespace declaration would put the element back
        // into no namespace once written out.
        if (element->hasAttribute(u"xmlns") && element->getAttribute(u"xmlns")[0] == 0) {
            element->removeAttribute(u"xmlns");
        }
        const std::u16string name = ToUtf16(DomUtil::GetNodeName(*element));
        document.renameNode(element, opf.c_str(), name.c_str());
    }
    // Written out, the unprefixed elements take the namespace from here.
    document.getDocumentElement()->setAttributeNS(xercesc::XMLUni::fgXMLNSURIName, u"xmlns", opf.c_str());
    return true;
}

bool PackageShapeRepair::MoveOutOfOebNamespace(xercesc::DOMDocument& document)
{
    DOMElement* root = document.getDocumentElement();
    if (root == nullptr || NamespaceOf(*root) != OebPackageNamespace ||
        DomUtil::GetNameWithoutPrefix(*root) != "package") {
        return false;
    }
    const std::u16string opf = ToUtf16(OpfNamespace);
    for (DOMElement* element : AllElements(document)) {
        RedeclareNamespace(*element, OebPackageNamespace, OpfNamespace);
        if (NamespaceOf(*element) == OebPackageNamespace) {
            const std::u16string name = ToUtf16(DomUtil::GetNodeName(*element));
            document.renameNode(element, opf.c_str(), name.c_str());
        }
    }
    // OPF 2.0 requires the version; OEBPS 1.x packages had none.
    if (!root->hasAttribute(u"version")) {
        root->setAttribute(u"version", u"2.0");
    }
    // The DOCTYPE declares the OEBPS package, which this no longer is; the
    // entities it declared are expanded in the text already.
    if (xercesc::DOMDocumentType* doctype = document.getDoctype()) {
        document.removeChild(doctype)->release();
    }
    for (DOMElement* metadata : Children(root)) {
        if (NamespaceOf(*metadata) == OpfNamespace && DomUtil::GetNameWithoutPrefix(*metadata) == "metadata") {
            UngroupMetadata(*metadata);
        }
    }
    return true;
}

void PackageShapeRepair::UngroupMetadata(DOMElement& metadata)
{
    // Validators of OPF 2.0 take the old grouping elements for an error: their
    // children stand in the metadata itself, with the namespaces they declared.
    for (DOMElement* group : Children(&metadata)) {
        const wxString name = DomUtil::GetNameWithoutPrefix(*group);
        if (NamespaceOf(*group) != OpfNamespace || (name != "dc-metadata" && name != "x-metadata")) {
            continue;
        }
        const xercesc::DOMNamedNodeMap* attributes = group->getAttributes();
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const DOMNode* attribute = attributes->item(i);
            if (NamespaceOf(*attribute) == FromUtf16(xercesc::XMLUni::fgXMLNSURIName) &&
                FromUtf16(attribute->getNodeValue()) != OpfNamespace &&
                !metadata.hasAttribute(attribute->getNodeName())) {
                metadata.setAttributeNS(xercesc::XMLUni::fgXMLNSURIName, attribute->getNodeName(),
                                        attribute->getNodeValue());
            }
        }
        while (DOMNode* child = group->getFirstChild()) {
            metadata.insertBefore(group->removeChild(child), group);
        }
        RemoveAndRelease(group);
    }
}

bool PackageShapeRepair::MoveIntoDublinCore11(xercesc::DOMDocument& document)
{
    const std::u16string dc = ToUtf16(DublinCoreNamespace);
    const std::u16string opf = ToUtf16(OpfNamespace);
    bool moved = false;
    for (DOMElement* element : AllElements(document)) {
        RedeclareNamespace(*element, DublinCore10Namespace, DublinCoreNamespace);
        if (NamespaceOf(*element) != DublinCore10Namespace) {
            continue;
        }
        moved = true;
        const wxString prefix = FromUtf16(element->getPrefix());
        const wxString name = DublinCore11Name(DomUtil::GetNameWithoutPrefix(*element));
        const std::u16string qualified = ToUtf16(prefix.empty() ? name : prefix + ":" + name);
        DOMElement* renamed = static_cast<DOMElement*>(document.renameNode(element, dc.c_str(), qualified.c_str()));
        for (const char* attributeName : OpfAttributeNames) {
            const std::u16string plain = ToUtf16(attributeName);
            xercesc::DOMAttr* attribute = renamed->getAttributeNode(plain.c_str());
            if (attribute == nullptr || attribute->getNamespaceURI() != nullptr ||
                renamed->hasAttributeNS(opf.c_str(), plain.c_str())) {
                continue;
            }
            document.renameNode(attribute, opf.c_str(), ToUtf16("opf:" + wxString(attributeName)).c_str());
        }
    }
    return moved;
}

size_t PackageShapeRepair::MergeManifests(xercesc::DOMDocument& document)
{
    std::vector<DOMElement*> manifests;
    for (DOMElement* child : Children(document.getDocumentElement())) {
        if (FromUtf16(child->getNamespaceURI()) == OpfNamespace && DomUtil::GetNodeName(*child) == "manifest") {
            manifests.push_back(child);
        }
    }
    if (manifests.size() < 2) {
        return manifests.size();
    }
    DOMElement* first = manifests.front();
    for (size_t index = 1; index < manifests.size(); ++index) {
        DOMElement* later = manifests[index];
        while (DOMNode* child = later->getFirstChild()) {
            first->appendChild(later->removeChild(child));
        }
        RemoveAndRelease(later);
    }
    return manifests.size();
}
