/*
 * Renders the preview of one book file. Show clears the view and the info line, picks a page by
 * resource type, loads it into the web view and writes the info line, then returns what it found.
 * Only images are decoded, to learn their pixel size. Audio and video pages just wrap the file's
 * source in a player tag, so an unreadable media file still gets a page. The static helpers build
 * each page from a format template and can be used without an instance.
 */
#include "Dialogs/BookFilePreview.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include "ResourceObjects/Resource.h"
#include "Util/ImagePreviewPage.h"
#include "ViewEditors/PvoWebView.h"

// The style centres the player; the -ms-user-select rule only takes effect on engines that support
// it.
const wxString AudioPreviewPageTemplate =
    "<html><head><style type=\"text/css\">body { -ms-user-select: none; }audio { display: block; "
    "margin-left: auto; margin-right: auto; }</style><body><p><audio controls=\"controls\" "
    "src=\"%s\"></audio></p></body></html>";

const wxString VideoPreviewPageTemplate =
    "<html><head><style type=\"text/css\">body { -ms-user-select: none; }video { display: block; "
    "margin-left: auto; margin-right: auto; }</style><body><p><video controls=\"controls\" "
    "width=\"560\" src=\"%s\"></video></p></body></html>";

BookFilePreview::BookFilePreview(PvoWebView* view, wxStaticText* infoLine, const wxSize& caps)
    : m_view(view), m_infoLine(infoLine), m_caps(caps)
{
}

void BookFilePreview::Clear()
{
    if (m_infoLine) {
        m_infoLine->SetLabelText(wxEmptyString);
    }
    if (m_view) {
        ShowPage(*m_view, wxEmptyString);
    }
}

BookFilePreview::Outcome BookFilePreview::Show(int type, const wxString& path)
{
    // Clearing first means that an early return, for an image that does not decode or an unknown
    // type, leaves an empty view and info line rather than the previous file's preview.
    Clear();
    Outcome outcome;
    wxString page;
    switch (type) {
    case Resource::ImageResourceType:
    case Resource::SVGResourceType: {
        wxImage image;
        if (!LoadImageQuietly(path, image)) {
            return outcome;
        }
        outcome.decoded = true;
        outcome.width = image.GetWidth();
        outcome.height = image.GetHeight();
        outcome.info = ImageInfo(image.GetSize(), path);
        // Example: a 1000x300 image with 400x400 caps is drawn at 400x300, so its aspect ratio
        // changes, while the info line still reports 1000x300.
        page = ImagePage(CappedSize(image.GetSize(), m_caps), path);
        break;
    }
    case Resource::VideoResourceType:
        page = VideoPage(path);
        outcome.info = SizeText(path);
        break;
    case Resource::AudioResourceType:
        page = AudioPage(path);
        outcome.info = SizeText(path);
        break;
    default:
        return outcome;
    }
    if (m_view) {
        ShowPage(*m_view, page);
    }
    if (m_infoLine) {
        m_infoLine->SetLabelText(outcome.info);
        // The line is aligned in its sizer by its width, which has just changed.
        if (wxWindow* parent = m_infoLine->GetParent()) {
            parent->Layout();
        }
    }
    return outcome;
}

BookFilePreview::Row BookFilePreview::RowFor(const Resource& resource)
{
    Row row;
    // The type is stored as its int code so that a row can be handed straight back to Show.
    row.type = static_cast<int>(resource.Type());
    row.path = resource.GetFullPath();
    row.label = resource.GetFilename();
    return row;
}

wxString BookFilePreview::ImageInfo(const wxSize& pixels, const wxString& path)
{
    return wxString::Format("%dx%d px | %s", pixels.GetWidth(), pixels.GetHeight(), SizeText(path));
}

wxString BookFilePreview::SizeText(const wxString& path)
{
    // wxLogNull silences the toolkit's error log while the size is read, so a missing file yields
    // the fallback text without opening a log window.
    wxLogNull quiet;
    const wxULongLong size = wxFileName::GetSize(path);
    if (size == wxInvalidSize) {
        return wxGetTranslation("Not available");
    }
    // The toolkit answers its "not available" text for an empty file too; an
    // empty file's size is known, and it is nought.
    return wxFileName::GetHumanReadableSize(size, "0 B", 1, wxSIZE_CONV_TRADITIONAL);
}

bool BookFilePreview::LoadImageQuietly(const wxString& path, wxImage& image)
{
    wxLogNull quiet;
    return image.LoadFile(path, wxBITMAP_TYPE_ANY) && image.IsOk();
}

wxSize BookFilePreview::CappedSize(const wxSize& size, const wxSize& caps)
{
    // Example: a size of 300x900 with 500x500 caps gives 300x500.
    return wxSize(wxMin(size.GetWidth(), caps.GetWidth()), wxMin(size.GetHeight(), caps.GetHeight()));
}

wxString BookFilePreview::ImagePage(const wxSize& shown, const wxString& path)
{
    return wxString::Format(ImagePreviewPageTemplate, wxString::Format("%d", shown.GetWidth()),
                            wxString::Format("%d", shown.GetHeight()), ImagePreviewSource(path));
}

wxString BookFilePreview::AudioPage(const wxString& path)
{
    return wxString::Format(AudioPreviewPageTemplate, ImagePreviewSource(path));
}

wxString BookFilePreview::VideoPage(const wxString& path)
{
    return wxString::Format(VideoPreviewPageTemplate, ImagePreviewSource(path));
}

void BookFilePreview::ShowPage(PvoWebView& view, const wxString& page)
{
    view.SetPage(page, PreviewPageBaseUrl);
}
