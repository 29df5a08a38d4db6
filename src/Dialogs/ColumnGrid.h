#pragma once

#include <cstddef>
#include <wx/grid.h>

/// A column of a dialog's row-selecting grid: its label and width.
struct GridColumn {
    const char* label;
    int width;
};

/// Makes the row-selecting grid the list dialogs share: no rows yet, the
/// columns given, native header and 20-pixel label bands.
wxGrid* MakeColumnGrid(wxWindow* parent, wxWindowID id, const wxSize& size, const GridColumn* columns,
                       std::size_t count);
