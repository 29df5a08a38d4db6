/*
 * An SVG image held in memory as text, differing from TextResource only in its type code.
 */
#include "ResourceObjects/SVGResource.h"

SVGResource::SVGResource(const wxString& mainFolderPath, wxString fullFilePath)
    : TextResource(mainFolderPath, std::move(fullFilePath))
{
}

Resource::ResourceType SVGResource::Type() const
{
    return SVGResourceType;
}
