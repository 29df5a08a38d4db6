#pragma once

#include <memory>
#include <wx/string.h>

#include "BookModel/Book.h"
#include "Exporters/Exporter.h"

/// Picks the exporter for a target file by its extension, and owns it for
/// the one save it is made for.
class ExporterFactory
{
public:
    /// Holds no exporter.
    ExporterFactory() = default;
    ExporterFactory(const ExporterFactory&) = delete;
    ExporterFactory& operator=(const ExporterFactory&) = delete;

    /// For an "epub" target (any case): a new EPUB exporter of the book, held
    /// from now on in place of the one held before. For any other extension:
    /// the exporter already held, null for a new factory.
    Exporter* GetExporter(const wxString& fullFilePath, const BookPtr& book);

private:
    std::unique_ptr<Exporter> m_exporter;
};
