/*
 * Sends the file commands' path questions either to an installed function or to a toolkit dialog.
 * Each Choose method first checks its answerer, which is held in a function-local static. If one
 * is installed, it gets a Request built from the arguments, and its answer is returned unchanged;
 * otherwise a dialog is shown. One answerer serves both open and save, told apart by the Request's
 * save flag, while ChooseFilesToOpen has its own.
 */
#include "MainUI/FileChooser.h"

#include <wx/filedlg.h>

namespace {

// Made on first use and empty until SetAnswerer fills it; while it is empty the dialogs are shown.
FileChooser::Answerer& InstalledAnswerer()
{
    static FileChooser::Answerer answerer;
    return answerer;
}

FileChooser::MultiAnswerer& InstalledMultiAnswerer()
{
    static FileChooser::MultiAnswerer answerer;
    return answerer;
}

} // namespace

void FileChooser::SetAnswerer(Answerer answerer)
{
    InstalledAnswerer() = std::move(answerer);
}

void FileChooser::SetMultiAnswerer(MultiAnswerer answerer)
{
    InstalledMultiAnswerer() = std::move(answerer);
}

wxString FileChooser::ChooseFileToOpen(wxWindow* parent, const wxString& title, const wxString& folder,
                                       const wxString& filter)
{
    if (InstalledAnswerer()) {
        return InstalledAnswerer()(Request{false, title, folder, wxString(), filter});
    }
    wxFileDialog dialog(parent, title, folder, wxEmptyString, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

wxString FileChooser::ChooseFileToSave(wxWindow* parent, const wxString& title, const wxString& folder,
                                       const wxString& name, const wxString& extension, const wxString& filter)
{
    if (InstalledAnswerer()) {
        // The extension argument does not go into the Request, so an answerer sees only the title,
        // folder, name and filter.
        return InstalledAnswerer()(Request{true, title, folder, name, filter});
    }
    return wxFileSelector(title, folder, name, extension, filter, wxFD_SAVE, parent);
}

wxArrayString FileChooser::ChooseFilesToOpen(wxWindow* parent, const wxString& title, const wxString& folder,
                                             const wxString& filter)
{
    if (InstalledMultiAnswerer()) {
        return InstalledMultiAnswerer()(Request{false, title, folder, wxString(), filter});
    }
    wxFileDialog dialog(parent, title, folder, wxEmptyString, filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    wxArrayString paths;
    // On Cancel the list stays empty, which callers take as Cancel.
    if (dialog.ShowModal() == wxID_OK) {
        dialog.GetPaths(paths);
    }
    return paths;
}
