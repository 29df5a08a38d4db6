/*
 * Builds a wxGrid with no rows and one column per entry of the caller's array, labelled and sized
 * from that entry; the array must hold at least count entries.
 */
#include "Dialogs/ColumnGrid.h"

wxGrid* MakeColumnGrid(wxWindow* parent, wxWindowID id, const wxSize& size, const GridColumn* columns,
                       std::size_t count)
{
    auto* grid = new wxGrid(parent, id, wxDefaultPosition, size, wxWANTS_CHARS);
    grid->CreateGrid(0, static_cast<int>(count), wxGrid::wxGridSelectRows);
    grid->SetColLabelSize(20);
    grid->SetRowLabelSize(20);
    grid->UseNativeColHeader(true);
    for (std::size_t col = 0; col < count; ++col) {
        grid->SetColLabelValue(static_cast<int>(col), columns[col].label);
        grid->SetColSize(static_cast<int>(col), columns[col].width);
    }
    return grid;
}
