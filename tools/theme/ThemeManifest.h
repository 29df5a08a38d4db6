#pragma once

#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

/// One image of the theme archive and where it comes from.
struct ThemeEntry
{
    enum class Source
    {
        IconTheme, ///< a PNG of the icon theme, scaled when that size is missing
        Drawn      ///< drawn by a ThemeArtist recipe
    };

    wxString archivePath;     ///< the entry's path inside the archive
    Source source = Source::Drawn;
    int width = 0;            ///< the image's width in pixels
    int height = 0;           ///< the image's height in pixels
    wxString name;            ///< the icon ("actions/edit-copy") or the recipe
    wxArrayString arguments;  ///< the recipe's arguments
    int line = 0;             ///< the manifest line, for messages
};

/// The list of theme images: one line per image, "#" lines and blank lines
/// ignored. A line is the archive path followed by either
///   tango SIZE CONTEXT/NAME        (an icon of the icon theme, SIZE square)
///   render WIDTHxHEIGHT RECIPE ARG* (an image drawn by the generator)
class ThemeManifest
{
public:
    /// Reads the manifest file; false with a message naming the file and line on any fault.
    static bool Load(const wxString& path, std::vector<ThemeEntry>& entries, wxString& error);

private:
    static bool ParseLine(const wxString& text, ThemeEntry& entry, wxString& error);
    static bool ParseSize(const wxString& text, int& width, int& height);
};
