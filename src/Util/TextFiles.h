#pragma once

#include <string>
#include <wx/arrstr.h>
#include <wx/string.h>

// Reading and writing text files, and a few file and folder operations.

/// The file decoded as UTF-8, every line followed by one LF (CR LF and lone
/// CR become LF); empty text for an empty or unreadable file. A byte-order
/// mark stays as U+FEFF. Bytes that are not UTF-8 are kept as private-use
/// characters rather than dropping the text.
wxString ReadUtf8TextFile(const wxString& path);
/// The same as ReadUtf8TextFile, under the name the importers use.
wxString LoadUtf8TextLines(const wxString& path);
/// Creates or truncates the file and writes the text as UTF-8 without a
/// byte-order mark. False when the file could not be written.
bool WriteUtf8TextFile(const wxString& text, const wxString& path);
/// Creates or truncates the file and writes the bytes, already UTF-8, as
/// they are. False when the file could not be written.
bool WriteUtf8Bytes(const std::string& utf8, const wxString& path);
/// The whole file with its encoding detected (a byte-order mark, else UTF-8),
/// line ends unchanged; false when it cannot be read.
bool ReadWholeTextFile(const wxString& path, wxString& text);
/// True when the file exists and can be read.
bool IsFileReadable(const wxString& path);
/// Removes the file when it exists; true only when it existed and is gone.
bool DeleteFileIfExists(const wxString& path);
/// Renames a file. Returns TRUE WHEN THE RENAME FAILED and false when it
/// succeeded. An existing file at the new path is never replaced: that fails.
bool RenameFilePath(const wxString& oldPath, const wxString& newPath);
/// Copies every entry of the source folder (hidden ones too) into the
/// existing target folder, replacing files there; sub-folders recursively.
/// False when the source could not be listed or an entry not copied (the
/// others still are).
bool CopyFolderContents(const wxString& sourceFolder, const wxString& targetFolder);
/// Every file below the folder, hidden ones included, as absolute paths
/// normalised for "." and ".." segments, in listing order.
wxArrayString ListFilesRecursive(const wxString& folder);
