#pragma once

#include "ResourceObjects/TextResource.h"

/// A text resource holding XML.
class XMLResource : public TextResource
{
public:
    XMLResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
};
