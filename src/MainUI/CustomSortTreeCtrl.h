#pragma once

#include <wx/treectrl.h>

/// The "Book Browser"'s tree: sorts a folder's items by the sort key that
/// each item's data carries, so chapters follow the spine while every other
/// file keeps the order in which it was added.
class CustomSortTreeCtrl : public wxTreeCtrl
{
public:
    /// What a file item stands for; folder nodes and the root carry none.
    struct ItemData : public wxTreeItemData
    {
        /// An item with the sort key, the resource identifier (empty for an
        /// item that stands for no resource) and its position among the items
        /// added so far.
        ItemData(int sortKey, const wxString& identifier, long order)
            : sortKey(sortKey), identifier(identifier), order(order)
        {
        }

        /// 1 for every file but a chapter, whose key is its spine position (-1: not in the spine).
        int sortKey;
        /// The identifier of the resource the item shows.
        wxString identifier;
        /// When the item was added: keeps items with equal keys in their added order.
        long order;
    };

    /// A tree not yet created; the class factory needs it.
    CustomSortTreeCtrl() = default;
    /// A tree created with the arguments of wxTreeCtrl.
    CustomSortTreeCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                       const wxValidator& validator = wxDefaultValidator,
                       const wxString& name = wxTreeCtrlNameStr);

    /// -1, 0 or 1 as the first item's sort key is smaller than, equal to or
    /// greater than the second's; equal keys are ordered by when the items were
    /// added. Items without data compare equal.
    int OnCompareItems(const wxTreeItemId& item1, const wxTreeItemId& item2) override;
    /// Puts the children of a folder in OnCompareItems order, stably.
    void SortChildren(const wxTreeItemId& parent) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CustomSortTreeCtrl);
};
