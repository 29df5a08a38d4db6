#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

// The window images live in a zip archive beside the program
// ("Themes/default.zip" in the parent of the program's folder) and are read
// through the archive file-system handler, which start-up registers.

/// The theme archive's path: the parent of the program's folder + "/Themes/default.zip".
wxString GetThemeArchivePath();

/// A new bitmap from the theme archive, owned by the caller; null when the
/// archive or entry is missing or the image cannot be read.
wxBitmap* LoadThemeBitmapPtr(const wxString& imagePath, wxBitmapType type);

/// The bitmap from the theme archive; the null bitmap on any failure.
wxBitmap LoadThemeBitmap(const wxString& imagePath, wxBitmapType type);

/// The bitmap at `imagePath` inside the given zip archive; the null bitmap on any failure.
wxBitmap LoadBitmapFromArchive(const wxString& archivePath, const wxString& imagePath,
                               wxBitmapType type);

/// A new bitmap owned by the caller: the width-by-height rectangle of the
/// source whose top-left corner is (x, y), with the source's mask applied.
wxBitmap* CropBitmap(const wxBitmap& source, int x, int y, int width, int height);
