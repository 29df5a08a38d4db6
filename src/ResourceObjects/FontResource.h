#pragma once

#include "ResourceObjects/Resource.h"

/// A font file; the file itself is the content.
class FontResource : public Resource
{
public:
    FontResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
    bool LoadFromDisk() override;

    /// The name of the algorithm the font is obfuscated with; empty for a plain font.
    const wxString& GetObfuscationAlgorithm() const { return m_obfuscationAlgorithm; }

private:
    wxString m_obfuscationAlgorithm;
};
