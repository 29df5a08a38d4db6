#include "Importers/PackagePruner.h"

#include <set>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/util/XMLException.hpp>

#include "Importers/ArchivePaths.h"
#include "ResourceObjects/OpfDom.h"
#include "Xml/DomUtil.h"

using namespace OpfDom;
using xercesc::DOMElement;

namespace {

// The elements of the local name whose parent has the parent's local name.
std::vector<DOMElement*> ChildrenOf(const xercesc::DOMDocument& document, const wxString& parentName,
                                    const wxString& name)
{
    std::vector<DOMElement*> found;
    for (DOMElement* element : DomUtil::GetElementsByLocalNameAnyNs(document, name)) {
        xercesc::DOMNode* parent = element->getParentNode();
        if (parent != nullptr && DomUtil::GetNodeName(*parent) == parentName) {
            found.push_back(element);
        }
    }
    return found;
}

} // namespace

PackagePruner::PackagePruner(const wxString& extractionFolder, const wxString& packageFolder)
    : m_extractionFolder(extractionFolder)
    , m_packageFolder(packageFolder)
{
}

bool PackagePruner::NamesDroppedFile(const wxString& href, const DroppedItem& item) const
{
    wxString file = PercentDecode(href.BeforeFirst('#'));
    if (!item.path.empty()) {
        return ArchivePaths::ResolveInside(m_extractionFolder, m_packageFolder, file) == item.path;
    }
    return !file.empty() && file == PercentDecode(item.href);
}

wxString PackagePruner::Prune(const wxString& packageText, const std::vector<DroppedItem>& dropped) const
{
    if (dropped.empty()) {
        return packageText;
    }
    DomDocumentPtr document;
    try {
        document = DomUtil::LoadTextIntoDocument(packageText);
    } catch (const xercesc::SAXException&) {
        return packageText;
    } catch (const xercesc::XMLException&) {
        return packageText;
    } catch (const xercesc::DOMException&) {
        return packageText;
    }
    if (!document || document->getDocumentElement() == nullptr) {
        return packageText;
    }
    const xercesc::DOMDocument& doc = *document;

    std::set<wxString> droppedHrefs;
    for (const DroppedItem& item : dropped) {
        droppedHrefs.insert(item.href);
    }
    std::set<wxString> keptIds;
    for (DOMElement* element : ChildrenOf(doc, "manifest", "item")) {
        if (droppedHrefs.count(Attr(element, "href")) != 0) {
            RemoveAndRelease(element);
        } else {
            keptIds.insert(Attr(element, "id"));
        }
    }
    for (DOMElement* itemref : ChildrenOf(doc, "spine", "itemref")) {
        wxString idref = Attr(itemref, "idref");
        for (const DroppedItem& item : dropped) {
            if (idref == item.id && keptIds.count(idref) == 0) {
                RemoveAndRelease(itemref);
                break;
            }
        }
    }
    for (DOMElement* reference : ChildrenOf(doc, "guide", "reference")) {
        wxString href = Attr(reference, "href");
        for (const DroppedItem& item : dropped) {
            if (NamesDroppedFile(href, item)) {
                RemoveAndRelease(reference);
                break;
            }
        }
    }
    return DomUtil::GetDomAsString(doc);
}
