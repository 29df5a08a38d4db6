/*
 * An XML resource held in memory as text, differing from TextResource only in its type code.
 */
#include "ResourceObjects/XMLResource.h"

XMLResource::XMLResource(const wxString& mainFolderPath, wxString fullFilePath)
    : TextResource(mainFolderPath, std::move(fullFilePath))
{
}

Resource::ResourceType XMLResource::Type() const
{
    return XMLResourceType;
}
