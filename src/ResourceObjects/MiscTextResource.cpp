/*
 * Represents any other text file of the book as a TextResource with its own type.
 */
#include "ResourceObjects/MiscTextResource.h"

MiscTextResource::MiscTextResource(const wxString& mainFolderPath, wxString fullFilePath)
    : TextResource(mainFolderPath, std::move(fullFilePath))
{
}

Resource::ResourceType MiscTextResource::Type() const
{
    return MiscTextResourceType;
}
