#pragma once

#include <functional>
#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

/// The Open and Save As file dialogs of the file commands, and the dialog
/// that picks several files to add to a book. A test installs answerers in
/// place of the dialogs, so that no window waits for a person.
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

    /// Answers a request for several files with their paths; an empty list stands for Cancel.
    using MultiAnswerer = std::function<wxArrayString(const Request&)>;

    /// Installs the answerer; an empty one puts the dialogs back.
    static void SetAnswerer(Answerer answerer);
    /// Installs the answerer of ChooseFilesToOpen; an empty one puts its dialog back.
    static void SetMultiAnswerer(MultiAnswerer answerer);

    /// The file to open (it must exist); empty when cancelled.
    static wxString ChooseFileToOpen(wxWindow* parent, const wxString& title, const wxString& folder,
                                     const wxString& filter);
    /// The existing files picked, in the dialog's order; empty when cancelled.
    static wxArrayString ChooseFilesToOpen(wxWindow* parent, const wxString& title, const wxString& folder,
                                           const wxString& filter);
    /// The file to save to, with the default extension offered; empty when cancelled.
    static wxString ChooseFileToSave(wxWindow* parent, const wxString& title, const wxString& folder,
                                     const wxString& name, const wxString& extension, const wxString& filter);
};
