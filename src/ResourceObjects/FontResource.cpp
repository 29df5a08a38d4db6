/*
 * Represents a font file as a Resource of the font type; loading reads nothing and reports
 * success.
 */
#include "ResourceObjects/FontResource.h"

FontResource::FontResource(const wxString& mainFolderPath, wxString fullFilePath)
    : Resource(mainFolderPath, std::move(fullFilePath))
{
}

Resource::ResourceType FontResource::Type() const
{
    return FontResourceType;
}

bool FontResource::LoadFromDisk()
{
    return true;
}
