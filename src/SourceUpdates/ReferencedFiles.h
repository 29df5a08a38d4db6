#pragma once

#include <set>
#include <wx/string.h>

class TextResource;

// Which book files a text refers to: every attribute that names a file
// (ReferencePaths::NamesFiles, each URL of a srcset list), every CSS url(...)
// and @import "..." of its style elements and attributes, read as markup is
// written (MarkupReader: quoted or not, character references read, nothing
// inside comments or scripts) and resolved the way a reading system
// resolves it, so that "a.png" is never taken for "banana.png".
namespace ReferencedFiles {

/// How a reference that starts with "/" is read.
enum class RootReferences
{
    /// It names nothing: the folders given are not seen from the container's root.
    Skipped,
    /// It names a path from the top of the folders given (the container's
    /// root, when they are folders inside the container).
    FromTop,
};

/// The paths ("Images/a.png") of the files the references of a markup text
/// name, resolved against the referring file's folder ("Text"); references
/// with a scheme, network-path references ("//host/x"), bare fragments and
/// paths that climb above the top give nothing.
std::set<wxString> BookPaths(const wxString& markup, const wxString& referrerFolder,
                             RootReferences roots = RootReferences::Skipped);

/// The same for the text of a style sheet: its url(...) and @import targets.
std::set<wxString> StyleSheetPaths(const wxString& css, const wxString& referrerFolder,
                                   RootReferences roots = RootReferences::Skipped);

/// BookPaths (StyleSheetPaths for a style sheet) of the file's current text
/// (the file on disk while its text was never set), resolved against the
/// file's own folder.
std::set<wxString> BookPathsOf(const TextResource& referrer);

} // namespace ReferencedFiles
