#pragma once

#include <wx/string.h>

// Where the program and the user's product folders are.

/// Shell-folder kind of the user's personal documents folder.
const int ShellFolderPersonal = 5;

/// The folder of the program's own executable (empty when its path has no "/").
wxString GetAppDir();
/// The parent of GetAppDir: it holds the options file and the theme archive.
wxString GetAppParentDir();
/// GetAppParentDir + "/option.cfg".
wxString GetOptionFilePath();
/// The current path of a shell folder of the given kind; empty when unknown.
wxString GetShellFolder(int kind);
/// The user's documents folder; empty when unknown.
wxString GetDocumentsDir();
/// Documents + "/" + maker name + suffix + "/" + display name; both levels are created.
wxString GetDocumentsProductDir(const wxString& suffix);
/// GetDocumentsProductDir(" files").
wxString GetProductFilesDir();
/// Creates one folder (not its parents); false when it was not created.
bool MakeDir(const wxString& path);

/// Cuts a path before its last "/"; empty when it has none.
wxString CutBeforeLastSlash(const wxString& path);
