#include "Importers/PackageShapeRepair.h"

#include <vector>
#include <xercesc/util/XMLUni.hpp>

#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/OpfDom.h"

using namespace OpfDom;
using xercesc::DOMElement;
using xercesc::DOMNode;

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
