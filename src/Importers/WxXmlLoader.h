#pragma once

#include <wx/string.h>

class wxXmlDocument;

/// Loads documents with the toolkit's XML reader (UTF-8) without its log.
/// The reader reports a document that does not parse through the toolkit's
/// log, which opens a window of its own in the program; here its text is
/// kept instead, for the caller's one message about the book.
class WxXmlLoader
{
public:
    /// Loads the file's text as ReadUtf8TextFile decodes it; false when it
    /// does not load, holds no root element, or is nested deeper or holds a
    /// longer or more broken text than MarkupBounds allows.
    bool Load(wxXmlDocument& document, const wxString& path);
    /// Loads a decoded text as Load loads a file; whatever encoding its XML
    /// declaration names, the text is read as the characters it holds.
    bool LoadText(wxXmlDocument& document, const wxString& text);

    /// Why the last load failed, as the reader says it (the problem and its
    /// line); empty after a load that worked.
    const wxString& GetFailure() const { return m_failure; }

private:
    wxString m_failure;
};
