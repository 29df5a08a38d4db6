#pragma once

#include "ResourceObjects/Resource.h"

/// A raster image; the file itself is the content.
class ImageResource : public Resource
{
public:
    ImageResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
    bool LoadFromDisk() override;
};
