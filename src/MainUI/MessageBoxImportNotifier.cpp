/*
 * Shows each importer message in an OK-only message box, using the toolkit's default caption when
 * none is given.
 */
#include "MainUI/MessageBoxImportNotifier.h"

#include <wx/msgdlg.h>

void MessageBoxImportNotifier::ShowMessage(const wxString& text, const wxString& caption)
{
    wxMessageBox(text, caption.empty() ? wxString(wxMessageBoxCaptionStr) : caption, wxOK);
}
