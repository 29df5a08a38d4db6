#pragma once

#include <functional>
#include <string>
#include <wx/string.h>

class wxXmlDocument;
class wxXmlNode;

// Loading and writing an NCX file as a toolkit XML document. The load keeps
// every text node, blanks included, so that a label holding markup (such as
// "The <tt>lb config</tt> command") keeps the spaces between its parts. The
// writer lays out element-only content with an indentation step of 2 and
// writes every element that holds text, with all inside it, exactly as it
// stands: indenting there would put line breaks into the labels.
namespace NcxXmlFile {

/// Loads the file. False, with nothing shown, when it cannot be read or parsed.
bool Load(wxXmlDocument& document, const wxString& path);
/// Loads the text. False, with nothing shown, when it does not parse.
bool LoadText(wxXmlDocument& document, const wxString& text);
/// The document as the writer lays it out, in UTF-8.
std::string Serialize(const wxXmlDocument& document);
/// Writes the document beside the file and moves it over it, so that a
/// failed write leaves the old file whole. False when it could not be written.
bool Save(const wxXmlDocument& document, const wxString& path);
/// Calls visit on every navPoint below the node, in document order, with a
/// list of levels instead of a call per level: how deep the points go is up
/// to the book. A point's following siblings are found before it is visited.
void ForEachNavPoint(wxXmlNode& node, const std::function<void(wxXmlNode& point)>& visit);

} // namespace NcxXmlFile
