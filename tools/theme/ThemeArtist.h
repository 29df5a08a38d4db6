#pragma once

#include <wx/arrstr.h>
#include <wx/image.h>
#include <wx/string.h>

#include "Canvas.h"

/// Draws the theme images that no icon of the icon theme fits: the skins of
/// the About box and the File button, the application image and the ribbon
/// icons for headings, colours, lists and panes. Each drawing is a recipe
/// named in the theme manifest and fills a canvas of the manifest's size.
class ThemeArtist
{
public:
    /// The image of the recipe with its arguments; throws std::invalid_argument
    /// for an unknown recipe or a bad argument.
    wxImage Render(const wxString& recipe, const wxArrayString& arguments, int width, int height) const;

private:
    static void Heading(Canvas& canvas, const wxArrayString& arguments);
    static void TextColour(Canvas& canvas, const wxArrayString& arguments);
    static void Highlight(Canvas& canvas, const wxArrayString& arguments);
    static void PageColour(Canvas& canvas, const wxArrayString& arguments);
    static void Bullets(Canvas& canvas, const wxArrayString& arguments);
    static void Numbering(Canvas& canvas, const wxArrayString& arguments);
    static void HorizontalRule(Canvas& canvas, const wxArrayString& arguments);
    static void TableOfContents(Canvas& canvas, const wxArrayString& arguments);
    static void ShowPane(Canvas& canvas, const wxArrayString& arguments);
    static void BookCheck(Canvas& canvas, const wxArrayString& arguments);
    static void Application(Canvas& canvas, const wxArrayString& arguments);
    static void AboutBackground(Canvas& canvas, const wxArrayString& arguments);
    static void CloseButton(Canvas& canvas, const wxArrayString& arguments);
    static void OkButton(Canvas& canvas, const wxArrayString& arguments);
    static void FileButton(Canvas& canvas, const wxArrayString& arguments);

    /// The index of the button state ("normal", "current", "pressed") named by the first argument.
    static int ButtonState(const wxArrayString& arguments);
    /// A page of the given fill with a grey edge and a folded top-right corner.
    static void Page(Canvas& canvas, double x, double y, double width, double height, const Rgba& fill);
};
