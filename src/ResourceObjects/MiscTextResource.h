#pragma once

#include "ResourceObjects/TextResource.h"

/// Another text file of the book (.txt, .js, .xpgt).
class MiscTextResource : public TextResource
{
public:
    MiscTextResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
};
