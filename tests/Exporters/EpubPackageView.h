#pragma once

#include <map>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

// What a reader sees of an .epub file, read straight from the archive
// without the program's importer: the manifest's files, the spine, the NCX
// entries and the Dublin Core metadata. Round-trip tests compare a source
// book with its export through it.
namespace EpubPackageView {

/// One manifest item: its file name (the last segment of its decoded href)
/// and its kind, from the media type: "chapter", "image", "style", "font",
/// "ncx", or "other " followed by the media type. The item the spine names
/// as its table of contents is "ncx" whatever its media type says, when its
/// name ends in ".ncx", as a reader takes it.
struct ManifestFile
{
    wxString name;
    wxString kind;
    bool inArchive = true; ///< false when the archive lacks the file (or the href is remote)
    bool remote = false;   ///< the href names a resource outside the book (it carries a scheme)
    wxString path;         ///< the file's path inside the archive; the href itself for a remote one
};

/// One navPoint of the NCX, in document order: its label, its target as
/// file name plus "#fragment", and its depth (1 for the navMap's children).
struct TocEntry
{
    wxString label;
    wxString target;
    int depth = 0;
};

/// A book as read from its archive.
struct Package
{
    wxString problem;                          ///< why it could not be read; empty when it was
    std::vector<ManifestFile> manifest;        ///< in manifest order
    wxArrayString spine;                       ///< file names in reading order
    std::vector<bool> spineInArchive;          ///< for each spine entry: the archive has its file
    wxArrayString spinePaths;                  ///< for each spine entry: its file's path inside the archive
    bool hasNcx = false;                       ///< the package names an NCX
    wxArrayString unlisted;                    ///< archive paths no item names, but mimetype, META-INF's and the package document
    std::vector<TocEntry> toc;                 ///< empty when there is no NCX
    std::map<wxString, wxArrayString> metadata; ///< Dublin Core local name to values, in order
};

/// Reads the book; `problem` says what stopped the reading.
Package Read(const wxString& epubPath);

/// The kind of a manifest item of the media type.
wxString KindOfMediaType(const wxString& mediaType);

} // namespace EpubPackageView
