/*
 * Represents an audio file as a Resource of the audio type; loading reads nothing and returns
 * false.
 */
#include "ResourceObjects/AudioResource.h"

AudioResource::AudioResource(const wxString& mainFolderPath, wxString fullFilePath)
    : Resource(mainFolderPath, std::move(fullFilePath))
{
}

Resource::ResourceType AudioResource::Type() const
{
    return AudioResourceType;
}

bool AudioResource::LoadFromDisk()
{
    return false;
}
