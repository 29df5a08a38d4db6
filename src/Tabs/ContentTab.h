#pragma once

#include <wx/panel.h>
#include <wx/webview.h>

class Resource;

/// Zoom levels of a tab, in the toolkit's web-view levels.
class Zoomable
{
public:
    virtual ~Zoomable() = default;
    /// Sets the zoom level.
    virtual void SetZoom(wxWebViewZoom level) = 0;
    /// The current zoom level.
    virtual wxWebViewZoom GetZoom() const = 0;
};

/// One page of the tab manager's notebook showing one book file. The main
/// frame and the tab manager speak to every tab through these operations;
/// the bodies here are those of a tab that can do nothing.
class ContentTab : public wxPanel, public Zoomable
{
public:
    ContentTab(Resource* resource, wxWindow* parent);

    /// The resource shown; owned by the book.
    Resource* GetResource() const { return m_resource; }
    /// The resource's file name, the tab's caption.
    wxString GetFilename() const;

    void SetZoom(wxWebViewZoom level) override {}
    wxWebViewZoom GetZoom() const override { return wxWEBVIEW_ZOOM_MEDIUM; }

    virtual bool CanCut() const { return false; }
    virtual bool CanCopy() const { return false; }
    virtual bool CanPaste() const { return false; }
    virtual bool CanRemoveFormat() const { return false; }
    /// Whether a link can be inserted now.
    virtual bool QueryWebViewFlag() const { return false; }
    /// Whether the tab is in its edit state, where files can be inserted.
    virtual bool IsEditState() const { return false; }
    /// The link target the hyperlink dialog starts with.
    virtual wxString GetDefaultLinkTarget() const { return wxString(); }
    /// Called whenever the tab becomes the notebook's selection.
    virtual void OnTabShown() {}
    virtual bool CanChangeViewState() const { return true; }

    virtual bool IsBoldChecked() const { return false; }
    virtual bool IsItalicChecked() const { return false; }
    virtual bool IsUnderlineChecked() const { return false; }
    virtual bool IsStrikeThroughChecked() const { return false; }
    virtual bool IsSubscriptChecked() const { return false; }
    virtual bool IsSuperscriptChecked() const { return false; }
    virtual bool IsJustifyLeftChecked() const { return false; }
    virtual bool IsJustifyRightChecked() const { return false; }
    virtual bool IsJustifyCenterChecked() const { return false; }
    virtual bool IsJustifyFullChecked() const { return false; }
    virtual bool IsInsertUnorderedListChecked() const { return false; }
    virtual bool IsInsertOrderedListChecked() const { return false; }

    /// Writes the shown page back into the resource; false, and the
    /// resource unchanged, when there was nothing that could be stored.
    virtual bool SaveContent() { return false; }
    /// True when the tab shows a page of its own that SaveContent should be able to store.
    virtual bool HasStorablePage() const { return false; }
    /// True while a call of the tab waits for its engine: the tab must not
    /// be closed or destroyed before that call has returned.
    virtual bool IsWaitingForEngine() const { return false; }
    /// Shows the resource's current content.
    virtual void LoadContent() {}

private:
    Resource* m_resource;
};
