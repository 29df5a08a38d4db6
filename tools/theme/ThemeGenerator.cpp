// Builds the program's theme archive: reads the manifest, takes each image
// from the icon theme or draws it, writes every PNG into a staging folder (to
// look at) and packs them into the zip archive that the program reads its
// window images from. Runs at build time on machines without a display, so
// it uses wxImage only and never a device context.
//
//   quillery_theme_generator MANIFEST ICON_THEME_DIR STAGING_DIR ARCHIVE

#include <cstdio>
#include <exception>
#include <memory>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include "ThemeArtist.h"
#include "ThemeManifest.h"

namespace {
void Fail(const wxString& message)
{
    std::fprintf(stderr, "quillery_theme_generator: %s\n", message.utf8_str().data());
}

/// The icon at the entry's size: the icon theme's own PNG of that size when it
/// has one, else its largest PNG scaled down (or up) to it.
bool LoadIcon(const wxString& iconThemeDir, const ThemeEntry& entry, wxImage& image, wxString& error)
{
    const int sizes[] = {entry.width, 32, 24, 22, 16};
    for (int size : sizes) {
        wxString path = wxString::Format("%s/%dx%d/%s.png", iconThemeDir, size, size, entry.name);
        if (!wxFileName::FileExists(path)) {
            continue;
        }
        if (!image.LoadFile(path, wxBITMAP_TYPE_PNG) || !image.IsOk()) {
            error = "cannot read the icon " + path;
            return false;
        }
        if (image.GetWidth() != entry.width || image.GetHeight() != entry.height) {
            image.Rescale(entry.width, entry.height, wxIMAGE_QUALITY_HIGH);
        }
        if (image.HasMask() && !image.HasAlpha()) {
            image.InitAlpha();
        }
        return true;
    }
    error = wxString::Format("the icon theme in %s has no icon %s", iconThemeDir, entry.name);
    return false;
}

bool MakeImage(const ThemeArtist& artist, const wxString& iconThemeDir, const ThemeEntry& entry, wxImage& image,
               wxString& error)
{
    if (entry.source == ThemeEntry::Source::IconTheme) {
        return LoadIcon(iconThemeDir, entry, image, error);
    }
    try {
        image = artist.Render(entry.name, entry.arguments, entry.width, entry.height);
    } catch (const std::exception& e) {
        error = wxString::FromUTF8(e.what());
        return false;
    }
    return true;
}

bool EncodePng(const wxImage& image, wxMemoryOutputStream& png)
{
    wxImage copy(image);
    copy.SetOption(wxIMAGE_OPTION_PNG_COMPRESSION_LEVEL, 9);
    return copy.SaveFile(png, wxBITMAP_TYPE_PNG);
}

bool WriteStagedFile(const wxString& stagingDir, const wxString& archivePath, wxMemoryOutputStream& png)
{
    wxFileName target(stagingDir + "/" + archivePath);
    if (!target.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) && !target.DirExists()) {
        return false;
    }
    wxFFileOutputStream file(target.GetFullPath());
    if (!file.IsOk()) {
        return false;
    }
    wxMemoryInputStream in(png);
    file.Write(in);
    return file.Close() && file.GetLastError() == wxSTREAM_NO_ERROR;
}

int Run(const wxString& manifestPath, const wxString& iconThemeDir, const wxString& stagingDir,
        const wxString& archivePath)
{
    std::vector<ThemeEntry> entries;
    wxString error;
    if (!ThemeManifest::Load(manifestPath, entries, error)) {
        Fail(error);
        return 1;
    }
    if (wxFileName::DirExists(stagingDir)) {
        wxFileName::Rmdir(stagingDir, wxPATH_RMDIR_RECURSIVE);
    }
    wxFileName archive(archivePath);
    if (!archive.Mkdir(wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL) && !archive.DirExists()) {
        Fail("cannot create the folder of " + archivePath);
        return 1;
    }

    // Written beside the archive and renamed at the end, so that a failed run
    // never leaves a half-written archive that the build would take as current.
    const wxString partPath = archivePath + ".part";
    {
        wxFFileOutputStream file(partPath);
        if (!file.IsOk()) {
            Fail("cannot create " + partPath);
            return 1;
        }
        wxZipOutputStream zip(file, 9);
        const ThemeArtist artist;
        for (const ThemeEntry& entry : entries) {
            wxImage image;
            wxMemoryOutputStream png;
            if (!MakeImage(artist, iconThemeDir, entry, image, error)) {
                Fail(wxString::Format("%s:%d: %s: %s", manifestPath, entry.line, entry.archivePath, error));
                return 1;
            }
            if (!EncodePng(image, png)) {
                Fail("cannot encode " + entry.archivePath + " as PNG");
                return 1;
            }
            if (!WriteStagedFile(stagingDir, entry.archivePath, png)) {
                Fail("cannot write " + entry.archivePath + " into " + stagingDir);
                return 1;
            }
            wxMemoryInputStream in(png);
            if (!zip.PutNextEntry(entry.archivePath) || !zip.Write(in).IsOk()) {
                Fail("cannot add " + entry.archivePath + " to " + partPath);
                return 1;
            }
        }
        if (!zip.Close() || !file.Close()) {
            Fail("cannot finish " + partPath);
            return 1;
        }
    }
    if (!wxRenameFile(partPath, archivePath, true)) {
        Fail("cannot move " + partPath + " to " + archivePath);
        return 1;
    }
    std::printf("Theme archive %s: %zu images\n", archivePath.utf8_str().data(), entries.size());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s MANIFEST ICON_THEME_DIR STAGING_DIR ARCHIVE\n", argv[0]);
        return 2;
    }
    // Only a console application object: no display is opened.
    wxInitializer initializer;
    if (!initializer.IsOk()) {
        Fail("cannot initialise wxWidgets");
        return 1;
    }
    wxInitAllImageHandlers();
    return Run(wxString::FromUTF8(argv[1]), wxString::FromUTF8(argv[2]), wxString::FromUTF8(argv[3]),
               wxString::FromUTF8(argv[4]));
}
