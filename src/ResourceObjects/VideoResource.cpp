/*
 * A video resource whose file on disk is its only content, so loading reads nothing and reports
 * false.
 */
#include "ResourceObjects/VideoResource.h"

VideoResource::VideoResource(const wxString& mainFolderPath, wxString fullFilePath)
    : Resource(mainFolderPath, std::move(fullFilePath))
{
}

Resource::ResourceType VideoResource::Type() const
{
    return VideoResourceType;
}

bool VideoResource::LoadFromDisk()
{
    return false;
}
