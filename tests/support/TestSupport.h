#pragma once

#include <ostream>
#include <string>
#include <wx/string.h>

namespace TestSupport {

/// A fresh folder under the system temporary folder, removed with its
/// contents when the object goes.
class ScopedTempDir
{
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    /// The folder's absolute path, without a trailing "/".
    const wxString& Path() const { return m_path; }
    /// The path of an entry inside the folder.
    wxString Join(const wxString& relative) const { return m_path + "/" + relative; }

private:
    wxString m_path;
};

/// Writes the bytes to the file, creating missing folders; fails the test on error.
void WriteBytes(const wxString& path, const std::string& bytes);
/// The file's bytes; empty when it cannot be read.
std::string ReadBytes(const wxString& path);
/// True when the path names an existing file or folder (links not followed).
bool PathExists(const wxString& path);
/// A path inside the shared corpus or data folder beside the project.
wxString SharedPath(const wxString& relative);
/// The bytes, text in one encoding, in another, converted by the C
/// library's iconv (a decoder independent of the program's); false when
/// iconv knows either encoding not or the bytes are no text in the first.
bool Reencode(const std::string& bytes, const char* from, const char* to, std::string& converted);

} // namespace TestSupport

// Readable failure messages: gtest would otherwise print a wxString as its code units.
void PrintTo(const wxString& text, std::ostream* out);
