#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class PvoWebView;
class Resource;
class wxImage;
class wxStaticText;

/// The audio preview page; its one "%s" is the source.
extern const wxString AudioPreviewPageTemplate;
/// The video preview page; its one "%s" is the source.
extern const wxString VideoPreviewPageTemplate;

/// The preview of one book file in an HTML view with an info line, shared by
/// the dialogs that list the book's files: an image at its size within caps
/// with its pixels and bytes, an audio or video player with its bytes, and
/// nothing for other kinds of file. Pages are loaded with the "file://" base
/// and an escaped "file://" source, so no file name can change a page's
/// markup. Image loads are silent: a file that does not decode shows nothing
/// and opens no log window.
class BookFilePreview
{
public:
    /// One listed file as a list row keeps it: the resource's type code and
    /// full path, and the label the row shows.
    struct Row {
        int type = 0;
        wxString path;
        wxString label;
    };

    /// What one preview found out about its file.
    struct Outcome {
        bool decoded = false; ///< the file is an image that loaded
        int width = 0;        ///< full width in pixels of a decoded image; 0 otherwise
        int height = 0;       ///< full height in pixels of a decoded image; 0 otherwise
        wxString info;        ///< the text put on the info line
    };

    /// The preview for this view and info line (neither owned), showing
    /// images at most `caps` pixels wide and high, each side capped alone.
    BookFilePreview(PvoWebView* view, wxStaticText* infoLine, const wxSize& caps);

    /// Empties the info line and the view.
    void Clear();
    /// Shows the file of the resource type code (6 image, 7 SVG, 12 audio,
    /// 13 video; anything else shows nothing) and puts its info line up.
    Outcome Show(int type, const wxString& path);
    /// Show for a list row.
    Outcome Show(const Row& row) { return Show(row.type, row.path); }

    /// The row of a book file: its type code, full path and file name.
    static Row RowFor(const Resource& resource);
    /// The info line of a decoded image: "1000x300 px | 12.5 KB".
    static wxString ImageInfo(const wxSize& pixels, const wxString& path);
    /// The file's size for people ("1.5 KB", 1024-based units, one decimal);
    /// "Not available" when it cannot be read.
    static wxString SizeText(const wxString& path);
    /// Loads the image without any log output; false when it does not decode.
    static bool LoadImageQuietly(const wxString& path, wxImage& image);
    /// The size with each side capped on its own (the aspect ratio is not kept).
    static wxSize CappedSize(const wxSize& size, const wxSize& caps);
    /// The image page for the file, the image drawn at the shown size.
    static wxString ImagePage(const wxSize& shown, const wxString& path);
    /// The audio player page for the file.
    static wxString AudioPage(const wxString& path);
    /// The video player page for the file.
    static wxString VideoPage(const wxString& path);
    /// Loads a preview page into the view with the "file://" base the
    /// engine needs before it shows local files.
    static void ShowPage(PvoWebView& view, const wxString& page);

private:
    PvoWebView* m_view;
    wxStaticText* m_infoLine;
    wxSize m_caps;
};
