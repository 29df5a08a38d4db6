#include "Dialogs/DlgCoverPic.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include "Dialogs/DialogFrame.h"
#include "ResourceObjects/Resource.h"
#include "ViewEditors/PvoWebView.h"

namespace {
const wxWindowID ListId = 0;
} // namespace

const wxSize DlgCoverPic::PreviewCaps(263, 347);

wxIMPLEMENT_CLASS(DlgCoverPic, wxDialog);

wxBEGIN_EVENT_TABLE(DlgCoverPic, wxDialog)
    EVT_LIST_ITEM_SELECTED(ListId, DlgCoverPic::OnItemSelected)
    EVT_BUTTON(wxID_OK, DlgCoverPic::OnOk)
wxEND_EVENT_TABLE()

DlgCoverPic::DlgCoverPic(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style);
}

DlgCoverPic::~DlgCoverPic() = default;

bool DlgCoverPic::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

void DlgCoverPic::CreateControls()
{
    auto* top = new wxFlexGridSizer(4, 1, 0, 0);
    top->AddGrowableCol(0);
    top->AddGrowableRow(1);

    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxSize(473, 380), wxSP_3D,
                                          "splitter");
    m_list = new wxListCtrl(splitter, ListId, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxBORDER_THEME);
    m_previewView = new PvoWebView(splitter, wxID_ANY, wxASCII_STR(wxWebViewDefaultURLStr));
    splitter->SplitVertically(m_list, m_previewView, 150);
    top->Add(splitter, 1, wxEXPAND | wxLEFT | wxRIGHT, 12);

    m_infoLine = new wxStaticText(this, wxID_ANY, wxEmptyString);
    top->Add(m_infoLine, 1, wxALIGN_RIGHT | wxALL, 10);

    // A horizontal box centres nothing horizontally, and the toolkit asserts
    // on the flag, so the buttons carry only their border.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);
    top->Add(buttons, 1, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);

    SetSizer(top);
    Layout();
    m_preview = BookFilePreview(m_previewView, m_infoLine, PreviewCaps);
}

void DlgCoverPic::SetResources(const std::vector<Resource*>& resources, const wxString& currentCover)
{
    m_resources = resources;
    m_currentCover = currentCover;
    FillList();
}

void DlgCoverPic::FillList()
{
    m_preview.Clear();
    m_list->ClearAll();
    m_rows.clear();
    m_list->InsertColumn(0, "Select Cover Image", wxLIST_FORMAT_LEFT);
    m_list->SetColumnWidth(0, m_list->GetSize().GetWidth());
    for (Resource* resource : m_resources) {
        if (!resource) {
            continue;
        }
        m_rows.push_back(BookFilePreview::RowFor(*resource));
        const long index = m_list->InsertItem(m_list->GetItemCount(), m_rows.back().label);
        m_list->SetItemData(index, static_cast<long>(m_rows.size() - 1));
    }
    SelectCurrentCover();
}

void DlgCoverPic::SelectCurrentCover()
{
    if (m_currentCover.empty() && m_list->GetItemCount() > 0) {
        m_currentCover = m_list->GetItemText(0);
    }
    for (long i = 0; i < m_list->GetItemCount(); ++i) {
        if (m_list->GetItemText(i) == m_currentCover) {
            // The row selected for the user is also the list's current row, as one
            // the user clicked: a plain click elsewhere then leaves the clicked
            // row alone selected, and Shift extends from here.
            const long both = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
            m_list->SetItemState(i, both, both);
            return;
        }
    }
}

void DlgCoverPic::OnItemSelected(wxListEvent& event)
{
    const long index = event.GetIndex();
    if (index < 0 || index >= m_list->GetItemCount()) {
        return;
    }
    const std::size_t rowIndex = static_cast<std::size_t>(m_list->GetItemData(index));
    if (rowIndex >= m_rows.size()) {
        return;
    }
    const BookFilePreview::Row& row = m_rows[rowIndex];
    m_selectedName = row.label;
    // A row that does not decode leaves no size behind: the cover page would
    // otherwise take the size of the image seen before it.
    const BookFilePreview::Outcome outcome = m_preview.Show(row);
    m_imageWidth = outcome.width;
    m_imageHeight = outcome.height;
}

void DlgCoverPic::OnOk(wxCommandEvent& event)
{
    if (m_list->GetSelectedItemCount() == 0) {
        wxMessageBox("Please select the image for the cover.", "Information", wxOK | wxICON_INFORMATION, this);
        return;
    }
    TakeSelectedRow();
    event.Skip();
}

void DlgCoverPic::TakeSelectedRow()
{
    const auto isSelected = [this](long item) {
        return item >= 0 && (m_list->GetItemState(item, wxLIST_STATE_SELECTED) & wxLIST_STATE_SELECTED) != 0;
    };
    for (long item = 0; item < m_list->GetItemCount(); ++item) {
        if (m_list->GetItemText(item) == m_selectedName && isSelected(item)) {
            return;
        }
    }
    // The row selected last was taken out of the selection again (Control
    // and a click): the cover is the row the user clicked last, when it is
    // still selected, else the first selected one.
    long chosen = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (!isSelected(chosen)) {
        chosen = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }
    const std::size_t rowIndex = chosen >= 0 ? static_cast<std::size_t>(m_list->GetItemData(chosen)) : m_rows.size();
    if (rowIndex >= m_rows.size()) {
        return;
    }
    // Its size comes with it, as when it was selected.
    m_selectedName = m_rows[rowIndex].label;
    const BookFilePreview::Outcome outcome = m_preview.Show(m_rows[rowIndex]);
    m_imageWidth = outcome.width;
    m_imageHeight = outcome.height;
}
