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
    /// Writes the archive.
    void Write(const wxString& archivePath) const;

private:
    std::vector<std::pair<std::string, std::string>> m_files;
};

/// The identifier of the standard book.
extern const char* const kUuid;

/// A chapter with a title and body markup.
std::string Chapter(const std::string& title, const std::string& body);
/// A container file naming one package document.
std::string ContainerXml(const std::string& fullPath);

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

} // namespace EpubTest
