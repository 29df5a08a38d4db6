/*
 * Declares the style sheet resource, a TextResource reporting its own type.
 */
#pragma once

#include "ResourceObjects/TextResource.h"

/// A style sheet.
class CSSResource : public TextResource
{
public:
    CSSResource(const wxString& mainFolderPath, wxString fullFilePath);

    ResourceType Type() const override;
};
