#include "Util/TextFiles.h"

#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include "Platform/FileSystem.h"

namespace {

bool ReadBytes(const wxString& path, std::string& bytes)
{
    // Opened once and sized from the open file: no separate test for
    // existence, and no seeks to learn the length.
    return Platform::ReadWholeFile(path, bytes);
}

wxString DecodeUtf8(const char* data, size_t size)
{
    if (size == 0) {
        return wxString();
    }
    wxString text = wxString::FromUTF8(data, size);
    if (text.empty()) {
        // Not valid UTF-8: map the stray bytes to private-use characters
        // instead of losing the whole text.
        wxMBConvUTF8 lenient(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
        text = wxString(data, lenient, size);
    }
    return text;
}

} // namespace

wxString ReadUtf8TextFile(const wxString& path)
{
    std::string bytes;
    if (!ReadBytes(path, bytes)) {
        return wxString();
    }
    wxString raw = DecodeUtf8(bytes.data(), bytes.size());
    if (raw.find('\r') == wxString::npos) {
        // Most files have LF line ends already: no copy character by character.
        if (!raw.empty() && !raw.EndsWith("\n")) {
            raw += '\n';
        }
        return raw;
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
    return text;
}

wxString LoadUtf8TextLines(const wxString& path)
{
    return ReadUtf8TextFile(path);
}

bool WriteUtf8TextFile(const wxString& text, const wxString& path)
{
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
    const char* data = bytes.data();
    size_t size = bytes.size();
    wxBOM bom = wxConvAuto::DetectBOM(data, size);
    if (bom == wxBOM_None || bom == wxBOM_Unknown || bom == wxBOM_UTF8) {
        size_t skip = bom == wxBOM_UTF8 ? 3 : 0;
        text = DecodeUtf8(data + skip, size - skip);
        return true;
    }
    wxConvAuto detect;
    text = wxString(data, detect, size);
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

bool CopyFolderContents(const wxString& sourceFolder, const wxString& targetFolder)
{
    // The listing tells files from folders itself: no test per entry.
    std::vector<Platform::FolderEntry> entries;
    if (!Platform::ListFolder(sourceFolder, entries)) {
        return false;
    }
    bool copied = true;
    for (const Platform::FolderEntry& entry : entries) {
        wxString source = sourceFolder + "/" + entry.name;
        wxString target = targetFolder + "/" + entry.name;
        if (entry.isFolder) {
            Platform::MakeFolderPath(target, wxS_DIR_DEFAULT);
            copied = CopyFolderContents(source, target) && copied;
        } else if (!Platform::CopyFileReplacing(source, target)) {
            copied = false;
        }
    }
    return copied;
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
