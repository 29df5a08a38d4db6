#pragma once

#include <string>
#include <wx/string.h>

/// Stateless text and folder helpers; made on the stack where needed.
class common_tool_wx
{
public:
    virtual ~common_tool_wx() = default;

    /// Replaces every old text by the new one in a text file, rewriting it
    /// as UTF-8 only when something changed. False when the file is missing
    /// or cannot be rewritten; true otherwise, also when nothing was found.
    bool ReplaceInFile(const wxString& path, const wxString& oldText, const wxString& newText);

    /// The text with the old text replaced by the new one inside the first
    /// element of the given name; empty text when there is nothing to change
    /// (a mark missing, the end before the start, or the new text already there).
    wxString ReplaceInsideElement(const wxString& text, const wxString& elementName,
                                  const wxString& oldText, const wxString& newText);

    /// The bytes between the first start marker and the first end marker;
    /// empty when either is missing or nothing lies between them.
    std::string ExtractBetween(const std::string& text, const std::string& startMarker,
                               const std::string& endMarker);

    /// The value between the inner markers inside the text between the outer
    /// markers of a file (the options file); empty when any part is missing.
    wxString ReadTaggedValue(const wxString& path, const wxString& outerStart, const wxString& outerEnd,
                             const wxString& innerStart, const wxString& innerEnd);

    /// Empties a folder recursively and leaves the folder itself. Takes the
    /// folder's path; a trailing "/*" or "\*" is ignored. Symbolic links are
    /// removed, never followed.
    void DeleteFolderContents(const wxString& folderPattern);

    /// Prints the message for a failed removal to standard output; `name` is
    /// the entry concerned or empty.
    void PrintDeleteError(int errorNumber, const wxString& name = wxString());
};

/// Error numbers PrintDeleteError knows, as the messages name them.
enum DeleteErrorNumber
{
    DeleteErrorPathInvalid = 2,
    DeleteErrorInUse = 13,
    DeleteErrorNotEmpty = 41
};
