/*
 * Builds the book-check results dialog and fills it. Create runs DialogFrame's window step, then
 * CreateControls, then DialogFrame's fit-and-centre step. AddResults later appends findings to the
 * grid that CreateControls made.
 */
#include "Dialogs/DlgCheckEPUB.h"

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/sizer.h>

#include "Dialogs/ColumnGrid.h"
#include "Dialogs/DialogFrame.h"

namespace {

const wxWindowID GridId = 0;

// The "Line" column is created but AddResults never writes to it, so only the first and third
// column indices are named below.
const GridColumn Columns[] = {{"File", 150}, {"Line", 0}, {"Message", 600}};
const int FileColumn = 0;
const int MessageColumn = 2;

} // namespace

wxIMPLEMENT_CLASS(DlgCheckEPUB, wxDialog);

wxBEGIN_EVENT_TABLE(DlgCheckEPUB, wxDialog)
wxEND_EVENT_TABLE()

DlgCheckEPUB::DlgCheckEPUB(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style);
}

DlgCheckEPUB::~DlgCheckEPUB() = default;

bool DlgCheckEPUB::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                          const wxSize& size, long style)
{
    // On failure no controls exist and m_grid stays null. Finish fits the top sizer that
    // CreateControls sets, so the controls must come first.
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

void DlgCheckEPUB::CreateControls()
{
    // Three rows with only row 0 growable: the grid's nest takes all extra height on resize, while
    // the button row keeps its natural height.
    auto* top = new wxFlexGridSizer(3, 1, 0, 0);
    top->AddGrowableCol(0);
    top->AddGrowableRow(0);
    auto* middle = new wxFlexGridSizer(1, 2, 0, 0);
    middle->AddGrowableCol(0);
    middle->AddGrowableRow(0);
    auto* inner = new wxFlexGridSizer(1, 1, 0, 0);
    inner->AddGrowableCol(0);
    inner->AddGrowableRow(0);

    m_grid = MakeColumnGrid(this, GridId, wxSize(780, 400), Columns, WXSIZEOF(Columns));
    m_grid->SetColLabelAlignment(wxALIGN_CENTRE, wxALIGN_CENTRE);
    // The file and message are for reading; a typed-over finding would mislead.
    m_grid->EnableEditing(false);

    inner->Add(m_grid, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    middle->Add(inner, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);
    top->Add(middle, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    // A horizontal box centres nothing horizontally, and the toolkit asserts
    // on the flag, so the button carries only its border.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_okButton = new wxButton(this, wxID_OK, "&OK");
    buttons->Add(m_okButton, 0, wxALL, 5);
    top->Add(buttons, 1, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxTOP, 10);

    SetSizer(top);
    Layout();
}

void DlgCheckEPUB::AddResults(const wxArrayString& results)
{
    // Starting at the current row count means repeated calls add rows after earlier ones.
    int row = m_grid->GetNumberRows();
    for (const wxString& result : results) {
        m_grid->InsertRows(row, 1, true);
        // Splits at the first "|" only: "a.xhtml|Bad tag|x" gives file "a.xhtml" and message "Bad
        // tag|x". A finding without "|" leaves its inserted row blank.
        if (result.Contains("|")) {
            m_grid->SetCellValue(row, FileColumn, result.BeforeFirst('|'));
            m_grid->SetCellValue(row, MessageColumn, result.AfterFirst('|'));
        }
        ++row;
    }
}
