#pragma once

#include <wx/string.h>

/// Writes an open book to a file of some format. Made by ExporterFactory
/// for one save and deleted with it.
class Exporter
{
public:
    virtual ~Exporter() = default;

    /// Writes the book to the exporter's target. False when any step failed;
    /// an existing target file is then left as it was.
    virtual bool ExportBook() = 0;
    /// What stopped the last ExportBook, for the user; empty when it succeeded.
    virtual wxString GetFailureReason() const { return wxString(); }
};
