#pragma once

#include <wx/string.h>

/// The page scripts of the HTML view, as function bodies that return a
/// string. Values are passed as JSON string literals, never spliced raw.
namespace PvoWebViewScripts {

/// The name of the script message handler the page reports its state to.
extern const char* const StateHandlerName;

/// A JSON string literal of the text (quotes included).
wxString JsString(const wxString& text);

/// Wraps a body so that any exception comes back as a failure status:
/// the script's result is "K" followed by the body's text, or "E".
wxString Guarded(const wxString& body);

/// The user script installed in every page: reports the selection's
/// command states to the state handler on selection and input changes.
wxString StateReporter();

/// A body returning the same report as the state reporter posts.
wxString StateReport();
/// Steps the page's history of its changes (typing, the engine's commands
/// and the view's own) back (undo) or forward: "1" when it did, "0" when
/// there was no step to take.
wxString HistoryStep(bool undo);

wxString PageSource();
/// Returns "1" when the page is the engine's report of a page it could not parse.
wxString HasParserError();
wxString PageText();
wxString HasSelection();
wxString SelectedText();
wxString SelectedSource();
wxString ClearSelection();
wxString DeleteSelection();
wxString CommandEnabled(const wxString& command);
/// Returns "1" when the engine carried out the command.
wxString ExecCommand(const wxString& command, const wxString& value, bool withValue);
/// Returns "1" when the markup replaced a selection inside the page.
wxString InsertHtmlAtSelection(const wxString& markup);
/// The same; without a selection in the page, at the start of the body.
wxString InsertHtmlAtSelectionOrBodyStart(const wxString& markup);
/// Returns "1" when the selection holds elements (formatting, images) or
/// lies inside an inline element of its block, not plain text alone.
wxString SelectionHasMarkup();
/// Returns "1" when the engine's link command wrapped the selected nodes.
wxString CreateLink(const wxString& url);
/// Returns "1" when the selection's plain text went into the element with
/// the attribute where the selection stood; "0" without a selection.
wxString WrapSelectedText(const wxString& element, const wxString& attribute, const wxString& value);
/// "Bold" or "Italic" over a selection holding strong (em) elements:
/// returns "1" when the runs without the emphasis got it and those
/// elements stayed; "engine" when the command is the engine's to run.
wxString Emphasis(const wxString& command);
/// Returns "1" when the selected blocks became headings of the level.
wxString FormatHeading(int level);
/// Returns "1" when the selected blocks became items of a list ("ol" or
/// "ul"), when the selected items of such lists became paragraphs again, or
/// when the selection's lists of the other kind became this kind.
wxString MakeList(const wxString& listName);
/// Returns "1" when the selected blocks were indented, "engine" inside a list.
wxString Indent();
/// Returns "1" when selected blocks came out of their blockquote, "engine" inside a list.
wxString Outdent();
/// Returns "1" when the selection got the size in CSS points.
wxString FontSizeInPoints(int points);
/// "bg" or "fg" colour of the document.
wxString SetDocumentColour(const char* which, const wxString& colour);
wxString GetDocumentColour(const char* which);

} // namespace PvoWebViewScripts
