#include "Importers/Importer.h"

Importer::Importer(const wxString& sourcePath)
    : m_sourcePath(sourcePath)
    , m_book(new Book())
{
}

Importer::~Importer() = default;

WellFormedError Importer::CheckWellFormed()
{
    return WellFormedError();
}
