/*
 * Registers AboutDialog's run-time type information with AboutDialogBase as its base.
 */
#include "Controls/AboutDialog.h"

wxIMPLEMENT_DYNAMIC_CLASS(AboutDialog, AboutDialogBase);
