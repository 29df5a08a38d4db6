#pragma once

#include <memory>
#include <wx/string.h>

class Importer;
class ImportEpub;

/// Picks the importer for a file by its extension. Made on the stack for one
/// open operation; its destructor deletes the importers it made.
class ImporterFactory
{
public:
    /// A factory that has made no importer yet.
    ImporterFactory();
    /// Deletes the importers it made; the books they made live on where shared.
    virtual ~ImporterFactory();
    ImporterFactory(const ImporterFactory&) = delete;
    ImporterFactory& operator=(const ImporterFactory&) = delete;

    /// The importer for the path's extension (lower-cased): "epub" gives the
    /// EPUB importer; "xhtml", "html" and "htm" the HTML importer (null until
    /// the program has one); anything else null. Each importer is made on the
    /// first request that needs it, with that request's path, and returned
    /// again for later ones. Owned by the factory.
    Importer* ImporterForPath(const wxString& path);

private:
    std::unique_ptr<Importer> m_htmlImporter;
    std::unique_ptr<ImportEpub> m_epubImporter;
};
