#pragma once

#include <wx/string.h>

/// The text a chapter tab hands to the HTML engine in place of the chapter,
/// and the way back. The engine must neither run the chapter's scripts nor
/// lose them, and must not mistake self-closed elements for open ones, so
/// the copy differs from the chapter in ways that storing undoes exactly.
namespace DisplayCopy {

/// True when the chapter, its document type's entities expanded, is
/// well-formed XML with its root in the XHTML namespace and no declarations
/// left in its document type: such a chapter is shown through the engine's
/// XML parser.
bool IsXhtmlDocument(const wxString& chapterText);

/// Script elements of any namespace ("script", "svg:script") get a type the
/// engine does not execute (their own type kept aside), "on..." attributes a
/// name the engine ignores and every "javascript:" in an attribute value a
/// scheme of its own; in XHTML a style-sheet instruction naming a transform
/// becomes one the engine ignores. Tags are read as the engine reads them:
/// quoted values may hold ">", and in HTML a "/" separates attributes.
/// `asXhtml` tells how the engine parses the text (XML, or forgiving HTML).
wxString NeutraliseScripts(const wxString& text, bool asXhtml);

/// Undoes NeutraliseScripts on markup the engine serialised, wherever the
/// marks ended up (tags, values, comments, text). The marks carry this run's
/// SessionToken: look-alikes without it (pasted, typed) stay as they stand.
wxString RestoreScripts(const wxString& text);

/// Self-closed non-void elements ("<a id=\"x\"/>", "<div/>") written as a
/// start and an end tag, for the engine's HTML parser, which would leave
/// them open.
wxString ExpandSelfClosedElements(const wxString& text);

/// The display copy's text for a chapter: its document type's entities
/// expanded, scripts neutralised and, when the chapter is not shown as
/// XHTML, self-closed elements expanded.
wxString MakeDisplayText(const wxString& chapterText, bool asXhtml);

/// The copy's file name for a chapter file name: begins with "." so that no
/// book file can carry it, and ends in ".xhtml" or ".html".
wxString DisplayFilename(const wxString& chapterFilename, bool asXhtml);

/// The read-only preview copy's file name: like DisplayFilename, but never
/// the same, so that a late event of the one is not taken for the other.
wxString PreviewFilename(const wxString& chapterFilename, bool asXhtml);

} // namespace DisplayCopy
