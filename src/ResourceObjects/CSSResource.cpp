/*
 * Represents a style sheet as a text resource whose type is CSSResourceType.
 */
#include "ResourceObjects/CSSResource.h"

CSSResource::CSSResource(const wxString& mainFolderPath, wxString fullFilePath)
    : TextResource(mainFolderPath, std::move(fullFilePath))
{
}

Resource::ResourceType CSSResource::Type() const
{
    return CSSResourceType;
}
