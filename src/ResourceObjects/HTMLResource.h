#pragma once

#include <wx/arrstr.h>

#include "ResourceObjects/XMLResource.h"

/// An XHTML chapter: the only kind of file that opens in a chapter tab.
class HTMLResource : public XMLResource
{
public:
    HTMLResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
    /// Makes the current text the stored one, then writes it once it was set.
    bool SaveToDisk(bool bookWideSave = false) override;
    /// Reads the file and sets it as the chapter's text.
    bool LoadFromDisk() override;
    /// Sets the chapter's text.
    virtual void SetText(const wxString& text);

    /// The style sheets (link elements without rel or with rel "stylesheet")
    /// and then the images the chapter references, as written. Raises the XML
    /// library's parse exception when the text is not well-formed.
    wxArrayString GetPathsToLinkedResources() const;
};
