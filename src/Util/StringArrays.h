#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

/// True when an entry equals the text (with or without case).
bool ArrayContains(const wxArrayString& array, const wxString& text, bool caseSensitive);
/// The entries that contain the text (with or without case), in array order.
wxArrayString CollectMatching(const wxArrayString& array, const wxString& text, bool caseSensitive);
/// Removes every entry equal to the text; returns how many it removed.
int CountMatching(wxArrayString& array, const wxString& text);
/// Removes every repeat of an earlier entry, keeping first occurrences in
/// place; returns how many it removed.
int CountDuplicates(wxArrayString& array);
/// Appends every entry of the source to the target, in order.
void AppendAll(wxArrayString& target, const wxArrayString& source);
/// A copy with every occurrence of the old text in each entry replaced.
wxArrayString ReplaceInAll(const wxArrayString& array, const wxString& oldText, const wxString& newText);
