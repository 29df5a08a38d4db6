#include "MainUI/CustomSortTreeCtrl.h"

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
