#include "MainUI/CustomSortTreeCtrl.h"

#include <algorithm>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(CustomSortTreeCtrl, wxTreeCtrl);

CustomSortTreeCtrl::CustomSortTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style, const wxValidator& validator, const wxString& name)
    : wxTreeCtrl(parent, id, pos, size, style, validator, name)
{
}

int CustomSortTreeCtrl::OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2)
{
    const auto* first = dynamic_cast<const ItemData*>(GetItemData(item1));
    const auto* second = dynamic_cast<const ItemData*>(GetItemData(item2));
    if (first == nullptr || second == nullptr) {
        return 0;
    }
    if (first->sortKey != second->sortKey) {
        return first->sortKey < second->sortKey ? -1 : 1;
    }
    // The toolkit's sort is not stable. Breaking ties by the order of adding
    // keeps styles, fonts and the other files in the registry's order, and
    // chapters outside the spine in theirs.
    if (first->order != second->order) {
        return first->order < second->order ? -1 : 1;
    }
    return 0;
}

void CustomSortTreeCtrl::SortChildren(const wxTreeItemId& parent)
{
    // The toolkit's own sort left equal and unequal keys out of order on
    // this platform; a stable sort here, with the items rebuilt in order,
    // gives the order OnCompareItems describes.
    struct Child
    {
        wxString label;
        wxTreeItemData* data;
        wxTreeItemId item;
    };
    std::vector<Child> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
        if (ItemHasChildren(child)) {
            return; // only flat folders are sorted; a nested one keeps its order
        }
        children.push_back({GetItemText(child), GetItemData(child), child});
    }
    if (children.size() < 2) {
        return;
    }
    std::stable_sort(children.begin(), children.end(), [this](const Child& first, const Child& second) {
        return OnCompareItems(first.item, second.item) < 0;
    });
    for (Child& child : children) {
        SetItemData(child.item, nullptr); // the new item takes the data over
    }
    DeleteChildren(parent);
    for (const Child& child : children) {
        AppendItem(parent, child.label, -1, -1, child.data);
    }
}
