/*
 * Loads theme images from a zip archive through wxFileSystem's archive URL syntax and turns them
 * into bitmaps, with heap-allocating variants that hand ownership to the caller. Every failure
 * ends in the null bitmap or a null pointer, not in an error.
 */
#include "Controls/ThemeBitmap.h"

#include <memory>
#include <wx/dcmemory.h>
#include <wx/filesys.h>
#include <wx/image.h>

#include "Util/AppPaths.h"

wxString GetThemeArchivePath()
{
    return GetAppParentDir() + "/Themes/default.zip";
}

wxBitmap LoadBitmapFromArchive(const wxString& archivePath, const wxString& imagePath,
                               wxBitmapType type)
{
    // The archive is opened again for every image: nothing is cached.
    wxString location = wxFileSystem::FileNameToURL(archivePath) + "#zip:" + imagePath;
    wxFileSystem fileSystem;
    // The stream belongs to the wxFSFile, so the unique_ptr keeps it alive until the image has
    // read it, then deletes both.
    std::unique_ptr<wxFSFile> entry(fileSystem.OpenFile(location, wxFS_READ));
    if (!entry || entry->GetStream() == nullptr) {
        return wxNullBitmap;
    }
    wxImage image;
    if (!image.LoadFile(*entry->GetStream(), type) || !image.IsOk()) {
        return wxNullBitmap;
    }
    wxBitmap bitmap(image);
    return bitmap.IsOk() ? bitmap : wxNullBitmap;
}

wxBitmap LoadThemeBitmap(const wxString& imagePath, wxBitmapType type)
{
    return LoadBitmapFromArchive(GetThemeArchivePath(), imagePath, type);
}

wxBitmap* LoadThemeBitmapPtr(const wxString& imagePath, wxBitmapType type)
{
    wxBitmap bitmap = LoadThemeBitmap(imagePath, type);
    return bitmap.IsOk() ? new wxBitmap(bitmap) : nullptr;
}

wxBitmap* CropBitmap(const wxBitmap& source, int x, int y, int width, int height)
{
    auto cropped = std::make_unique<wxBitmap>(width, height);
    {
        // The DCs sit in their own scope so that the bitmap is deselected from the memory DC
        // before it is handed to the caller.
        wxMemoryDC target(*cropped);
        wxMemoryDC from;
        from.SelectObjectAsSource(source);
        target.Blit(0, 0, width, height, &from, x, y, wxCOPY, true);
    }
    return cropped.release();
}
