#pragma once

#include <string>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Util/TextDecoding.h"

// Reading and writing text files, and a few file and folder operations.

/// The file's text, decoded as TextDecoding::DecodeTextBytes decodes it
/// (by its byte-order mark, else its XML declaration, else as UTF-8; stray
/// bytes as private-use characters, NULs left out), every line followed by
/// one LF (CR LF and lone CR become LF), with how it was decoded. False, and
/// an empty text, when the file cannot be read.
bool ReadTextFile(const wxString& path, TextDecoding::DecodedText& decoded);
/// The HTML page's text, read as ReadTextFile reads a file but decoded as
/// TextDecoding::DecodeHtmlPageBytes decodes a page (its meta elements
/// count too, and then name UTF-8).
bool ReadHtmlPageFile(const wxString& path, TextDecoding::DecodedText& decoded);
/// The text ReadTextFile reads; empty text for an empty or unreadable file.
/// A UTF-8 byte-order mark stays as U+FEFF.
wxString ReadUtf8TextFile(const wxString& path);
/// The same as ReadUtf8TextFile, under the name the importers use.
wxString LoadUtf8TextLines(const wxString& path);
/// Creates or truncates the file and writes the text as UTF-8 without a
/// byte-order mark. False when the file could not be written, and false with
/// the file untouched when the text holds a character UTF-8 cannot hold.
bool WriteUtf8TextFile(const wxString& text, const wxString& path);
/// Creates or truncates the file and writes the bytes, already UTF-8, as
/// they are. False when the file could not be written.
bool WriteUtf8Bytes(const std::string& utf8, const wxString& path);
/// The whole file decoded as ReadTextFile decodes it, without a byte-order
/// mark, line ends unchanged; false when it cannot be read.
bool ReadWholeTextFile(const wxString& path, wxString& text);
/// True when the file exists and can be read.
bool IsFileReadable(const wxString& path);
/// Removes the file when it exists; true only when it existed and is gone.
bool DeleteFileIfExists(const wxString& path);
/// Renames a file. Returns TRUE WHEN THE RENAME FAILED and false when it
/// succeeded. An existing file at the new path is never replaced: that fails.
bool RenameFilePath(const wxString& oldPath, const wxString& newPath);
/// Every file below the folder, hidden ones included, as absolute paths
/// normalised for "." and ".." segments, in listing order.
wxArrayString ListFilesRecursive(const wxString& folder);
