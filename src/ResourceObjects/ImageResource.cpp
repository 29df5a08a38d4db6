/*
 * Represents a raster image as a Resource of the image type; loading reads nothing and reports
 * success.
 */
#include "ResourceObjects/ImageResource.h"

ImageResource::ImageResource(const wxString& mainFolderPath, wxString fullFilePath)
    : Resource(mainFolderPath, std::move(fullFilePath))
{
}

Resource::ResourceType ImageResource::Type() const
{
    return ImageResourceType;
}

bool ImageResource::LoadFromDisk()
{
    return true;
}
