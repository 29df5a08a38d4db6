#include "Util/TextFiles.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "Platform/FileSystem.h"
#include "Util/TextDecoding.h"

namespace {

bool ReadBytes(const wxString& path, std::string& bytes)
{
    // Opened once and sized from the open file: no separate test for
    // existence, and no seeks to learn the length.
    return Platform::ReadWholeFile(path, bytes);
}

/// The file decoded by `decode`, its line ends made LF as ReadTextFile says.
template <typename Decode>
bool ReadDecodedFile(const wxString& path, TextDecoding::DecodedText& decoded, Decode decode)
{
    std::string bytes;
    if (!ReadBytes(path, bytes)) {
        decoded = TextDecoding::DecodedText();
        return false;
    }
    decoded = decode(bytes.data(), bytes.size());
    // The bytes are not needed beside the text, which may be four times their size.
    std::string().swap(bytes);
    wxString& raw = decoded.text;
    if (raw.find('\r') == wxString::npos) {
        // Most files have LF line ends already: no copy character by character.
        if (!raw.empty() && !raw.EndsWith("\n")) {
            raw += '\n';
        }
        return true;
    }
    wxString text;
    text.reserve(raw.length() + 1);
    for (wxString::const_iterator it = raw.begin(); it != raw.end(); ++it) {
        if (*it == '\r') {
            text += '\n';
            wxString::const_iterator next = it + 1;
            if (next != raw.end() && *next == '\n') {
                ++it;
            }
        } else {
            text += *it;
        }
    }
    if (!text.empty() && !text.EndsWith("\n")) {
        text += '\n';
    }
    raw.swap(text);
    return true;
}

} // namespace

bool ReadTextFile(const wxString& path, TextDecoding::DecodedText& decoded)
{
    return ReadDecodedFile(path, decoded, TextDecoding::DecodeTextBytes);
}

bool ReadHtmlPageFile(const wxString& path, TextDecoding::DecodedText& decoded)
{
    return ReadDecodedFile(path, decoded, TextDecoding::DecodeHtmlPageBytes);
}

wxString ReadUtf8TextFile(const wxString& path)
{
    TextDecoding::DecodedText decoded;
    ReadTextFile(path, decoded);
    return decoded.text;
}

wxString LoadUtf8TextLines(const wxString& path)
{
    return ReadUtf8TextFile(path);
}

bool WriteUtf8TextFile(const wxString& text, const wxString& path)
{
    // The toolkit encodes a character above U+10FFFF as no text at all:
    // the file is left as it is rather than emptied.
    if (!TextDecoding::IsEncodable(text)) {
        return false;
    }
    // LF is this platform's line end, so the text is written as it stands.
    wxScopedCharBuffer utf8 = text.utf8_str();
    return Platform::WriteWholeFile(path, utf8.data(), utf8.length());
}

bool WriteUtf8Bytes(const std::string& utf8, const wxString& path)
{
    return Platform::WriteWholeFile(path, utf8.data(), utf8.size());
}

bool ReadWholeTextFile(const wxString& path, wxString& text)
{
    std::string bytes;
    if (!ReadBytes(path, bytes)) {
        return false;
    }
    text = TextDecoding::DecodeTextBytes(bytes.data(), bytes.size()).text;
    if (!text.empty() && text[0] == wxUniChar(0xFEFF)) {
        text.erase(0, 1);
    }
    return true;
}

bool IsFileReadable(const wxString& path)
{
    return wxFileName::FileExists(path) && wxFileName::IsFileReadable(path);
}

bool DeleteFileIfExists(const wxString& path)
{
    wxLogNull quiet;
    if (!wxFileName::FileExists(path)) {
        return false;
    }
    return wxRemoveFile(path);
}

bool RenameFilePath(const wxString& oldPath, const wxString& newPath)
{
    return !Platform::RenameNoReplace(oldPath, newPath);
}

wxArrayString ListFilesRecursive(const wxString& folder)
{
    wxLogNull quiet;
    wxArrayString found;
    wxDir::GetAllFiles(folder, &found, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    for (wxString& path : found) {
        wxFileName name(path);
        name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
        path = name.GetFullPath();
    }
    return found;
}
