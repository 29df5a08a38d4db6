#pragma once

#include "ResourceObjects/Resource.h"

/// An audio file; the file itself is the content.
class AudioResource : public Resource
{
public:
    AudioResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
    bool LoadFromDisk() override;
};
