/*
 * Text and folder helpers built on the text-file reader and writer and on the platform's folder
 * removal. ReplaceInFile reads a whole file without its byte-order mark and writes it back as
 * UTF-8 only after a replacement. ReadTaggedValue narrows a file's text to an outer span and
 * passes its UTF-8 bytes to ExtractBetween for the inner value. DeleteFolderContents reports each
 * failed entry through PrintDeleteError, which maps the enum's numbers to messages on standard
 * output.
 */
#include "Util/common_tool_wx.h"

#include <cstdio>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "Platform/FileSystem.h"
#include "Util/TextFiles.h"

bool common_tool_wx::ReplaceInFile(const wxString& path, const wxString& oldText, const wxString& newText)
{
    wxString text;
    if (!wxFileName::FileExists(path) || !ReadWholeTextFile(path, text)) {
        return false;
    }
    // Writing back unchanged text would drop a byte-order mark and recode a non-UTF-8 file as
    // UTF-8, so the file is only rewritten after a change.
    if (text.Replace(oldText, newText, true) == 0) {
        return true;
    }
    // Line ends stay as read: the text is written as it stands.
    return WriteUtf8TextFile(text, path);
}

wxString common_tool_wx::ReplaceInsideElement(const wxString& text, const wxString& elementName,
                                              const wxString& oldText, const wxString& newText)
{
    if (text.empty()) {
        return wxString();
    }
    wxString openMark = wxString::Format("<%s", elementName);
    wxString closeMark = wxString::Format("</%s>", elementName);
    // Both marks are searched from the start of the text: with "<p" at 10 and "</p>" at 40, the
    // span is characters 10 to 39, and text.substr(close) puts the closing mark back.
    size_t open = text.find(openMark);
    size_t close = text.find(closeMark);
    if (open == wxString::npos || close == wxString::npos || close < open) {
        return wxString();
    }
    wxString span = text.substr(open, close - open);
    // When the new text is already in the span, the change counts as made, so a second call
    // returns empty rather than replacing again.
    if (span.Contains(newText)) {
        return wxString();
    }
    span.Replace(oldText, newText, true);
    return text.substr(0, open) + span + text.substr(close);
}

std::string common_tool_wx::ExtractBetween(const std::string& text, const std::string& startMarker,
                                           const std::string& endMarker)
{
    if (text.empty()) {
        return std::string();
    }
    size_t a = text.find(startMarker);
    size_t b = text.find(endMarker);
    if (a == std::string::npos || b == std::string::npos) {
        return std::string();
    }
    // For text "a[x]b" with markers "[" and "]": a=1, start=2 and b=3, which gives "x"; an end
    // marker at or before start gives empty.
    size_t start = a + startMarker.size();
    if (b <= start) {
        return std::string();
    }
    return text.substr(start, b - start);
}

wxString common_tool_wx::ReadTaggedValue(const wxString& path, const wxString& outerStart,
                                         const wxString& outerEnd, const wxString& innerStart,
                                         const wxString& innerEnd)
{
    wxString content;
    if (wxFileName::FileExists(path)) {
        ReadWholeTextFile(path, content);
    }
    // A marker at the very first character counts like any other.
    size_t e = content.find(outerStart);
    size_t f = content.find(outerEnd);
    wxString outer;
    // The outer span must hold at least one character; when the two markers touch, both the span
    // and the value stay empty.
    if (e != wxString::npos && f != wxString::npos && f > e + outerStart.length()) {
        size_t from = e + outerStart.length();
        outer = content.substr(from, f - from);
    }
    std::string value = ExtractBetween(outer.utf8_string(), innerStart.utf8_string(), innerEnd.utf8_string());
    return wxString::FromUTF8(value);
}

void common_tool_wx::DeleteFolderContents(const wxString& folderPattern)
{
    wxString folder = folderPattern;
    if (folder.EndsWith("/*") || folder.EndsWith("\\*")) {
        folder.RemoveLast(2);
    }
    if (folder.empty()) {
        // An empty path would mean the current folder; never empty that by accident.
        PrintDeleteError(DeleteErrorPathInvalid);
        return;
    }
    Platform::RemoveFolderContents(folder, [this](Platform::RemoveFailure failure, const wxString& entry) {
        switch (failure) {
        case Platform::RemoveFailure::PathInvalid:
            PrintDeleteError(DeleteErrorPathInvalid, entry);
            break;
        case Platform::RemoveFailure::InUse:
            PrintDeleteError(DeleteErrorInUse, entry);
            break;
        case Platform::RemoveFailure::NotEmptyOrNotDir:
            PrintDeleteError(DeleteErrorNotEmpty, entry);
            break;
        }
    });
}

void common_tool_wx::PrintDeleteError(int errorNumber, const wxString& name)
{
    switch (errorNumber) {
    case DeleteErrorPathInvalid:
        std::printf("Path is invalid.\n");
        break;
    case DeleteErrorInUse:
        std::printf("%s had been opend by some application, can't delete.\n",
                    static_cast<const char*>(name.utf8_str()));
        break;
    case DeleteErrorNotEmpty:
        std::printf("Given path is not a directory, the directory is not empty, or the directory is "
                    "either the current working directory or the root directory.\n");
        break;
    default:
        break;
    }
}
