#pragma once

#include <functional>
#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

/// The Open and Save As file dialogs of the file commands. A test installs
/// an answerer in place of the dialogs, so that no window waits for a person.
class FileChooser
{
public:
    /// What a dialog would have shown.
    struct Request
    {
        bool save = false;
        wxString title;
        wxString folder;
        wxString name;
        wxString filter;
    };
    /// Answers a request with a path; the empty text stands for Cancel.
    using Answerer = std::function<wxString(const Request&)>;

    /// Installs the answerer; an empty one puts the dialogs back.
    static void SetAnswerer(Answerer answerer);

    /// The file to open (it must exist); empty when cancelled.
    static wxString ChooseFileToOpen(wxWindow* parent, const wxString& title, const wxString& folder,
                                     const wxString& filter);
    /// Answers a request for several files with their paths; none stands for Cancel.
    using MultiAnswerer = std::function<wxArrayString(const Request&)>;
    /// Installs the answerer of `ChooseFilesToOpen`; an empty one puts the dialog back.
    static void SetMultiAnswerer(MultiAnswerer answerer);
    /// The files to open (each must exist), in the dialog's order; none when cancelled.
    static wxArrayString ChooseFilesToOpen(wxWindow* parent, const wxString& title, const wxString& folder,
                                           const wxString& filter);

    /// The file to save to, with the default extension offered; empty when cancelled.
    static wxString ChooseFileToSave(wxWindow* parent, const wxString& title, const wxString& folder,
                                     const wxString& name, const wxString& extension, const wxString& filter);
};
