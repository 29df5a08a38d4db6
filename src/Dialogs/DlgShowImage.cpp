/*
 * Displays one image file for viewing: a label row, a web view inside an unsplit splitter that
 * renders a page holding the picture, an information row and a single OK button. CreateControls
 * builds the empty layout once. ShowImage is then called with a file path and fills the two labels
 * and the page. It relies on BookFilePreview to decode the file, describe it, bound its shown size
 * by PreviewCaps and render it.
 */
#include "Dialogs/DlgShowImage.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include "Dialogs/BookFilePreview.h"
#include "Dialogs/DialogFrame.h"
#include "ViewEditors/PvoWebView.h"

namespace {

// A line alone in its own one-cell grid, as the dialog's rows are laid out.
wxFlexGridSizer* LineBox(wxStaticText* line)
{
    // One column and one row; the line grows across its cell and is indented 5 pixels on the left.
    auto* box = new wxFlexGridSizer(1, 1, 0, 0);
    box->Add(line, 1, wxEXPAND | wxLEFT, 5);
    return box;
}

} // namespace

const wxSize DlgShowImage::PreviewCaps(390, 350);

wxIMPLEMENT_CLASS(DlgShowImage, wxDialog);

wxBEGIN_EVENT_TABLE(DlgShowImage, wxDialog)
wxEND_EVENT_TABLE()

DlgShowImage::DlgShowImage(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style);
}

DlgShowImage::~DlgShowImage() = default;

bool DlgShowImage::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                          const wxSize& size, long style)
{
    if (!DialogFrame::Create(*this, parent, id, title, pos, size, style)) {
        return false;
    }
    CreateControls();
    DialogFrame::Finish(*this);
    return true;
}

void DlgShowImage::CreateControls()
{
    auto* top = new wxFlexGridSizer(4, 1, 0, 0);
    top->AddGrowableCol(0);
    // Row 1, the splitter with the preview, takes all extra height and column 0 all extra width
    // when the dialog is resized.
    top->AddGrowableRow(1);

    m_fileLine = new wxStaticText(this, wxID_ANY, "File : ");
    top->Add(LineBox(m_fileLine), 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    auto* splitter = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxSize(450, 380), wxSP_3D,
                                          "splitter");
    m_preview = new PvoWebView(splitter, wxID_ANY, wxASCII_STR(wxWebViewDefaultURLStr));
    m_preview->SetSize(450, 380);
    // Initializing with a single window leaves the splitter unsplit, so the preview fills it.
    splitter->Initialize(m_preview);
    top->Add(splitter, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);

    m_infoLine = new wxStaticText(this, wxID_ANY, "Information : ");
    top->Add(LineBox(m_infoLine), 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxALL, 5);
    top->Add(buttons, 1, wxALIGN_RIGHT | wxLEFT | wxRIGHT, 10);

    SetSizer(top);
    Layout();
}

void DlgShowImage::ShowImage(const wxString& path)
{
    wxImage image;
    if (!BookFilePreview::LoadImageQuietly(path, image)) {
        // A file that fails to decode changes nothing, so the labels and the page from any earlier
        // call stay.
        return;
    }
    m_infoLine->SetLabelText(BookFilePreview::ImageInfo(image.GetSize(), path));
    // File names may hold "&", which a plain label would take for a mnemonic.
    m_fileLine->SetLabelText(wxString::Format("FileName : Images/%s", wxFileName(path).GetFullName()));
    // The page is sized from the capped size, while the info line above reports the full decoded
    // size.
    const wxSize shown = BookFilePreview::CappedSize(image.GetSize(), PreviewCaps);
    BookFilePreview::ShowPage(*m_preview, BookFilePreview::ImagePage(shown, path));
    // The labels' new text may be longer than their first text, so the sizer lays the rows out
    // again.
    Layout();
}
