/*
 * Builds an EPUB exporter only for an "epub" extension in any case; other extensions return
 * whatever exporter is already held.
 */
#include "Exporters/ExporterFactory.h"

#include <wx/filename.h>

#include "Exporters/ExportEPUB.h"

Exporter* ExporterFactory::GetExporter(const wxString& fullFilePath, const BookPtr& book)
{
    if (wxFileName(fullFilePath).GetExt().Lower() == "epub") {
        m_exporter.reset();
        m_exporter = std::make_unique<ExportEPUB>(fullFilePath, book);
    }
    return m_exporter.get();
}
