#pragma once

#include "ResourceObjects/XMLResource.h"

/// The book's NCX table of contents. Constructing one writes the default
/// NCX text to its file at once.
class NCXResource : public XMLResource
{
public:
    NCXResource(const wxString& mainFolderPath, wxString fullFilePath);

    /// Refused: the NCX keeps its name.
    bool Rename(const wxString& newFilename) override;
    ResourceType Type() const override;

    /// Sets the default NCX text: one navPoint "Start" pointing at Text/Section0001.html.
    void FillWithDefaultText();
    /// Puts the book identifier in place of the "ID_UNKNOWN" placeholder, in
    /// the text and in the file on disk while the file still holds it.
    void SetMainID(const wxString& bookIdentifier);

    /// Makes the book identifier the NCX's dtb:uid: the head's dtb:uid meta
    /// gets it as its content (a meta is added first in the head when there is
    /// none). Sets the text; the file is left to the caller. False, and
    /// nothing changed, when the text does not parse.
    bool SetUid(const wxString& bookIdentifier);

    /// Points the default entry (the one whose src is "Text/Section0001.html")
    /// at the chapter, given by its path relative to the NCX's folder; an
    /// empty path drops that entry. Sets the text and writes the file. False,
    /// and nothing changed, when the text does not parse.
    bool PointDefaultEntryAt(const wxString& chapterPath);

    /// The NCX template; its two "%s" take the first label and chapter file name.
    static const wxString DefaultTextTemplate;
};
