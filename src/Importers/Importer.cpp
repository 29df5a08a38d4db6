/*
 * Holds what every importer shares: the source path, the book being built, the warnings and the
 * names of files read with invalid bytes. NoteStrayBytes gathers those names during a load, and
 * TellStrayBytes, called afterwards, sends them as one message through the current notifier.
 */
#include "Importers/Importer.h"

#include "Importers/ImportNotifier.h"

namespace {

const wxString StrayBytesMessage =
    "These files hold bytes that are not valid in the encoding they are read in; each such byte is kept as a "
    "private-use character, which shows as a strange sign, and is saved so:\n%s";

} // namespace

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

void Importer::NoteStrayBytes(const wxString& name)
{
    if (m_filesWithStrayBytes.Index(name) == wxNOT_FOUND) {
        m_filesWithStrayBytes.Add(name);
    }
}

void Importer::TellStrayBytes()
{
    if (!m_filesWithStrayBytes.empty()) {
        // An empty caption leaves the caption to the notifier's default.
        ImportNotifier::GetCurrent().ShowMessage(
            wxString::Format(StrayBytesMessage, wxJoin(m_filesWithStrayBytes, '\n')), wxString());
    }
}
