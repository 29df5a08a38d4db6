#pragma once

#include <memory>
#include <wx/dialog.h>

class wxPaintEvent;
class wxDC;

/// A frameless, skinned modal dialog: the skin bitmap with rounded corners
/// as its background, the title drawn on it, the application logo, the
/// product name and version, the product link and a copyright line, a close
/// button at the top right and an OK button at the bottom right. The whole
/// surface that no control covers drags the dialog. Every button ends the
/// modal loop with 0.
class AboutDialogBase : public wxDialog
{
public:
    AboutDialogBase();
    ~AboutDialogBase() override;

    /// The link the box shows (label and target); call before
    /// `CreateSkinned`. With an empty link the box shows no link control.
    void SetProductLink(const wxString& link) { m_productLink = link; }
    const wxString& GetProductLink() const { return m_productLink; }

    /// Creates the window and its controls. `background` (null for none) is
    /// the skin; the caller keeps it alive while the dialog exists. Without a
    /// skin the dialog is plain, keeps its rectangle and paints no title.
    /// False when the toolkit refuses the window.
    virtual bool CreateSkinned(wxBitmap* background, wxWindow* parent, wxWindowID id, const wxString& title,
                               const wxPoint& pos, const wxSize& size, long style);

    /// The size of the logo the box shows.
    static const int LogoSize = 80;

protected:
    virtual void OnSkinPaint(wxPaintEvent& event);
    virtual void DrawTitle(wxDC& dc);
    virtual void DrawBackground(wxDC& dc);
    virtual void CreateOkButton();
    virtual void CreateContent();
    virtual void CreateCloseButton();
    virtual void OnDragMouseDown(wxMouseEvent& event);
    virtual void OnDragMouseMove(wxMouseEvent& event);
    virtual void OnDragMouseUp(wxMouseEvent& event);
    virtual void ApplyRoundedShape(int width, int height);

private:
    void OnCloseButton(wxCommandEvent& event);
    void OnMinimizeMainWindow(wxCommandEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void CreateSkinnedButton(wxWindowID id, const wxPoint& pos, const wxSize& size, const char* normal,
                             const char* hover, const char* pressed);
    /// Puts the control at the height y, centred across the dialog, on the skin.
    void PlaceCentred(wxWindow* control, int y);
    void ReleaseDragCapture();

    std::unique_ptr<wxBitmap> m_logo;
    wxBitmap* m_background = nullptr;   // the caller's skin
    int m_dragOffsetX = 0;
    int m_dragOffsetY = 0;
    wxString m_productLink;

    wxDECLARE_DYNAMIC_CLASS(AboutDialogBase);
    wxDECLARE_EVENT_TABLE();
};
