#include "Importers/PackagePruner.h"

#include <map>
#include <set>

#include "Importers/ArchivePaths.h"
#include "ResourceObjects/OpfDom.h"
#include "Xml/DomUtil.h"

using namespace OpfDom;
using xercesc::DOMElement;

namespace {

// The element children of the package element's children of the local name
// (the OPF elements may carry any prefix), in document order.
std::vector<DOMElement*> ChildrenOf(const xercesc::DOMDocument& document, const wxString& parentName)
{
    std::vector<DOMElement*> found;
    const DOMElement* package = document.getDocumentElement();
    if (package == nullptr) {
        return found;
    }
    for (DOMElement* parent : Children(package)) {
        if (FromUtf16(parent->getLocalName()) == parentName) {
            for (DOMElement* child : Children(parent)) {
                found.push_back(child);
            }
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
    return !file.empty() && file == PercentDecode(item.href.BeforeFirst('#'));
}

void PackagePruner::Apply(xercesc::DOMDocument& document, const std::vector<ItemEdit>& items,
                          const std::vector<DroppedItem>& dropped) const
{
    std::vector<wxString> writtenIds;
    std::vector<DOMElement*> manifestItems = ChildrenOf(document, "manifest");
    for (size_t index = 0; index < manifestItems.size(); ++index) {
        DOMElement* item = manifestItems[index];
        writtenIds.push_back(Attr(item, "id"));
        if (index >= items.size()) {
            continue;
        }
        const ItemEdit& edit = items[index];
        if (edit.action != ItemEdit::Action::Keep) {
            RemoveAndRelease(item);
            continue;
        }
        if (edit.id != writtenIds.back()) {
            SetAttr(item, "id", edit.id);
        }
        if (edit.href != Attr(item, "href")) {
            SetAttr(item, "href", edit.href);
        }
    }
    const IdFollower follow(writtenIds, items);
    EditItemReferences(manifestItems, items, follow);
    EditSpine(document, follow);
    PruneGuide(document, dropped);
}

PackagePruner::IdFollower::IdFollower(const std::vector<wxString>& writtenIds, const std::vector<ItemEdit>& items)
    : m_items(items)
{
    // An id names the item that keeps the id it was written with (of
    // several written with one id, the others were given new ids), else the
    // first that was written with it.
    for (size_t index = 0; index < writtenIds.size(); ++index) {
        m_firstWithId.emplace(writtenIds[index], index);
    }
    std::set<wxString> keepers;
    for (size_t index = 0; index < writtenIds.size() && index < items.size(); ++index) {
        if (items[index].action == ItemEdit::Action::Keep && items[index].id == writtenIds[index] &&
            keepers.insert(writtenIds[index]).second) {
            m_firstWithId[writtenIds[index]] = index;
        }
    }
}

bool PackagePruner::IdFollower::Follow(wxString& id) const
{
    auto named = m_firstWithId.find(id);
    if (named == m_firstWithId.end() || named->second >= m_items.size()) {
        return true;
    }
    const ItemEdit& edit = m_items[named->second];
    if (edit.action == ItemEdit::Action::Drop) {
        return false;
    }
    id = edit.id;
    return true;
}

void PackagePruner::EditItemReferences(const std::vector<DOMElement*>& manifestItems,
                                       const std::vector<ItemEdit>& items, const IdFollower& follow) const
{
    // An item's fallback and media overlay name other items: they follow a
    // merged or renamed item, and one naming an item left out goes, as the
    // item it named is gone (a reader then shows the item itself).
    for (size_t index = 0; index < manifestItems.size(); ++index) {
        if (index < items.size() && items[index].action != ItemEdit::Action::Keep) {
            continue;
        }
        DOMElement* item = manifestItems[index];
        for (const char* name : {"fallback", "media-overlay"}) {
            if (!HasAttr(item, name)) {
                continue;
            }
            wxString id = Attr(item, name);
            if (!follow.Follow(id)) {
                item->removeAttribute(ToUtf16(name).c_str());
            } else if (id != Attr(item, name)) {
                SetAttr(item, name, id);
            }
        }
    }
}

void PackagePruner::EditSpine(xercesc::DOMDocument& document, const IdFollower& follow) const
{
    std::set<wxString> listed;
    for (DOMElement* itemref : ChildrenOf(document, "spine")) {
        const wxString written = Attr(itemref, "idref");
        wxString idref = written;
        if (!follow.Follow(idref)) {
            RemoveAndRelease(itemref);
            continue;
        }
        if (idref != written) {
            SetAttr(itemref, "idref", idref);
        }
        // Reading order lists each chapter once; the first place counts.
        if (!listed.insert(idref).second) {
            RemoveAndRelease(itemref);
        }
    }
}

void PackagePruner::PruneGuide(xercesc::DOMDocument& document, const std::vector<DroppedItem>& dropped) const
{
    for (DOMElement* reference : ChildrenOf(document, "guide")) {
        wxString href = Attr(reference, "href");
        for (const DroppedItem& item : dropped) {
            if (NamesDroppedFile(href, item)) {
                RemoveAndRelease(reference);
                break;
            }
        }
    }
}
