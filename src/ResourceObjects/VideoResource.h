#pragma once

#include "ResourceObjects/Resource.h"

/// A video file; the file itself is the content.
class VideoResource : public Resource
{
public:
    VideoResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
    bool LoadFromDisk() override;
};
