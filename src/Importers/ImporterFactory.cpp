/*
 * Maps a file's extension, lower-cased so that "EPUB" also matches, to an importer that the
 * factory makes on first need and owns; each kind is made at most once per factory.
 */
#include "Importers/ImporterFactory.h"

#include <wx/filename.h>

#include "Importers/ImportEpub.h"
#include "Importers/ImportHtml.h"

ImporterFactory::ImporterFactory() = default;

ImporterFactory::~ImporterFactory() = default;

Importer* ImporterFactory::ImporterForPath(const wxString& path)
{
    wxString extension = wxFileName(path).GetExt().Lower();
    if (extension == "xhtml" || extension == "html" || extension == "htm") {
        // A later request with another path gets the importer made for the first path, since the
        // path is used only when creating it.
        if (!m_htmlImporter) {
            m_htmlImporter = std::make_unique<ImportHtml>(path);
        }
        return m_htmlImporter.get();
    }
    if (extension == "epub") {
        if (!m_epubImporter) {
            m_epubImporter = std::make_unique<ImportEpub>(path);
        }
        return m_epubImporter.get();
    }
    return nullptr;
}
