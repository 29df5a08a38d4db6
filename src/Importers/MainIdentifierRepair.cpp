/*
 * Repairs an OPF package whose unique-identifier attribute names no dc:identifier. Repair first
 * checks IsNeeded. It then picks the dc:identifier whose trimmed text equals the NCX uid, else the
 * first one in document order, else a newly created UUID identifier. It gives the chosen element
 * an id when it has none and points unique-identifier at it.
 */
#include "Importers/MainIdentifierRepair.h"

#include <vector>

#include "ResourceObjects/OPFResource.h"
#include "ResourceObjects/OpfDom.h"
#include "Util/Uuid.h"

using namespace OpfDom;
using xercesc::DOMElement;

namespace {

const wxString PreferredId = "BookId";

wxString Trimmed(const wxString& text)
{
    return wxString(text).Trim(true).Trim(false);
}

DOMElement* ChosenIdentifier(const std::vector<DOMElement*>& identifiers, const wxString& ncxUid)
{
    // Both sides are trimmed, so a uid of " urn:uuid:1 " matches an identifier reading
    // "urn:uuid:1"; a blank uid skips the search.
    if (!Trimmed(ncxUid).empty()) {
        for (DOMElement* identifier : identifiers) {
            if (Trimmed(TextOf(identifier)) == Trimmed(ncxUid)) {
                return identifier;
            }
        }
    }
    // When no text matches, the first identifier in document order is used; the result is null
    // only when the document has no dc:identifier at all.
    return identifiers.empty() ? nullptr : identifiers.front();
}

DOMElement* NewUuidIdentifier(xercesc::DOMDocument& document)
{
    std::vector<DOMElement*> metadatas = ElementsNS(&document, OpfNamespace, "metadata");
    // Without an OPF metadata element no identifier is created, and Repair then returns false with
    // the document unchanged.
    if (metadatas.empty()) {
        return nullptr;
    }
    DOMElement* identifier =
        DomUtil::CreateElementWithAttributes("dc:identifier", DublinCoreNamespace, document, {});
    SetTextOf(identifier, "urn:uuid:" + NewUuidString());
    SetAttrNS(identifier, OpfNamespace, "opf:scheme", "UUID");
    // Among the other Dublin Core elements, in a dc-metadata element when the package has one.
    DOMElement* parent = OPFResource::GetDublinCoreParent(&document);
    parent->insertBefore(identifier, parent->getFirstChild());
    return identifier;
}

} // namespace

bool MainIdentifierRepair::Repair(xercesc::DOMDocument& document, const wxString& ncxUid)
{
    if (!IsNeeded(document)) {
        return false;
    }
    DOMElement* package = document.getDocumentElement();
    std::vector<DOMElement*> identifiers = ElementsNS(&document, DublinCoreNamespace, "identifier");
    DOMElement* chosen = ChosenIdentifier(identifiers, ncxUid);
    if (chosen == nullptr) {
        chosen = NewUuidIdentifier(document);
    }
    if (chosen == nullptr) {
        return false;
    }
    // An existing id is kept, so anything already naming it still does.
    wxString id = Attr(chosen, "id");
    if (id.empty()) {
        id = OPFResource::GetUniqueID(PreferredId, &document);
        SetAttr(chosen, "id", id);
    }
    SetAttr(package, "unique-identifier", id);
    return true;
}

bool MainIdentifierRepair::IsNeeded(const xercesc::DOMDocument& document)
{
    return document.getDocumentElement() != nullptr && OPFResource::FindMainIdentifier(&document) == nullptr;
}
