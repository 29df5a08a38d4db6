#pragma once

#include <string>
#include <utility>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "BookModel/Book.h"
#include "Importers/ImportNotifier.h"

// Archives and books that the importer tests build for themselves.
namespace EpubTest {

/// One entry of a test archive: name bytes as written, data, how stored.
struct ZipEntry
{
    std::string name;
    std::string data;
    bool stored = false;   ///< stored instead of deflated
    bool utf8Flag = false; ///< general-purpose bit 11
};

/// Writes the entries, in order, as a zip archive; fails the test on error.
void WriteZip(const wxString& path, const std::vector<ZipEntry>& entries);

/// The files of a book by path inside the container, in archive order.
class BookFiles
{
public:
    /// A small valid EPUB 2: a stored mimetype, META-INF/container.xml,
    /// OEBPS/content.opf (unique identifier "BookId" = kUuid), OEBPS/toc.ncx,
    /// two chapters in OEBPS/Text, a style sheet and an image.
    static BookFiles Standard();
    /// The standard book with a real image and, first in reading order, the
    /// title page a widely used converter makes (an inline SVG scaled by
    /// viewBox and preserveAspectRatio around the cover image,
    /// OEBPS/Text/titlepage.xhtml), then a chapter holding a script inside
    /// inline SVG between two paragraphs (OEBPS/Text/scripted.xhtml).
    static BookFiles WithSvgChapters();

    /// Replaces the file's content, or adds the file at the end.
    BookFiles& Set(const std::string& path, const std::string& content);
    /// Removes the file; nothing when it is not there.
    BookFiles& Remove(const std::string& path);
    /// The content of a file; empty when it is not there.
    std::string Get(const std::string& path) const;
    /// Replaces every occurrence of a text in one file.
    BookFiles& Replace(const std::string& path, const std::string& from, const std::string& to);
    /// Makes the standard book EPUB 3: its first chapter gets the HTML5
    /// DOCTYPE, the package version 3.0 and a modification date, and a
    /// navigation document (OEBPS/Text/nav.xhtml, outside the spine) opened
    /// by the html start tag given lists the two chapters.
    BookFiles& AsEpub3(const std::string& navHtmlStartTag);
    /// Writes the archive.
    void Write(const wxString& archivePath) const;

private:
    std::vector<std::pair<std::string, std::string>> m_files;
};

/// The identifier of the standard book.
extern const char* const kUuid;

/// The namespaces of the package document and of its Dublin Core metadata.
inline const std::string kOpfNamespace = "http://www.idpf.org/2007/opf";
inline const std::string kDcNamespace = "http://purl.org/dc/elements/1.1/";

/// A 1x1 RGB PNG, for books that validators check: they look inside images.
inline const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02"
    "\x00\x00\x00\x90\x77\x53\xde\x00\x00\x00\x0c\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01"
    "\x00\xc9\xfe\x92\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    69);

/// A chapter with a title and body markup.
std::string Chapter(const std::string& title, const std::string& body);
/// A container file naming one package document.
std::string ContainerXml(const std::string& fullPath);

/// One item of a package document's manifest; no properties when empty.
struct ManifestItem
{
    std::string id;
    std::string href;
    std::string mediaType;
    std::string properties;
};

/// The manifest's item elements, one a line, in order.
std::string ManifestItems(const std::vector<ManifestItem>& items);
/// The spine's itemref elements for the ids, one a line, in order.
std::string SpineItemrefs(const std::vector<std::string>& ids);
/// An NCX of that dtb:uid whose navMap holds one entry per (label, src), in
/// order; the DOCTYPE, when given, follows the XML declaration.
std::string Ncx(const std::string& uid, const std::vector<std::pair<std::string, std::string>>& entries,
                const std::string& doctype = std::string());

/// Records every message the importers show; installed for its lifetime.
class RecordingNotifier : public ImportNotifier
{
public:
    RecordingNotifier();
    ~RecordingNotifier() override;
    RecordingNotifier(const RecordingNotifier&) = delete;
    RecordingNotifier& operator=(const RecordingNotifier&) = delete;

    void ShowMessage(const wxString& text, const wxString& caption) override;

    wxArrayString messages;
    wxArrayString captions;

private:
    ImportNotifier* m_previous;
};

/// What an import through the factory gave, as the main frame sees it.
struct Outcome
{
    BookPtr book;
    wxArrayString warnings;
    wxString extractionFolder;
};

/// Imports the file through ImporterFactory, as the Open command does.
Outcome Import(const wxString& path);

/// The file names of the book's chapters in reading order.
wxArrayString ChapterNames(const Book& book);
/// The file's text (UTF-8); empty when it cannot be read.
wxString ReadText(const wxString& path);

/// Every src value of the NCX text, as written, in order.
wxArrayString NcxSources(const wxString& ncx);

} // namespace EpubTest
