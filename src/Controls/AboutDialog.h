#pragma once

#include "Controls/AboutDialogBase.h"

/// The program's About box: the skinned dialog as it stands.
class AboutDialog : public AboutDialogBase
{
public:
    AboutDialog() = default;

private:
    wxDECLARE_DYNAMIC_CLASS(AboutDialog);
};
