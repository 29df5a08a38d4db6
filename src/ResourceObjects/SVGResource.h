#pragma once

#include "ResourceObjects/TextResource.h"

/// An SVG image, kept as text.
class SVGResource : public TextResource
{
public:
    SVGResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
};
