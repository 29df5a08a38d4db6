#pragma once

#include <string>

// HTML elements that the cleaner keeps as written, since Tidy 5.6
// rearranges what they hold: it closes a picture at the end tag of a
// source, before its img, and puts an object that stands in the body into
// a paragraph, with fallback content that no paragraph may hold. Only
// markup written as XML is kept so: an element written as HTML (an img
// without its end, a value without quotes) is left to Tidy, which mends it.

namespace HtmlCleaner {
namespace KeptElements {

/// True when the local name, lower-cased, is one of the elements kept as written.
bool IsKeptAsWritten(const std::string& localLowered);

/// True when some start tag of the text opens an element kept as written,
/// whatever the case and prefix of its name; what comments, CDATA sections
/// and scripts spell opens nothing.
bool AnyIn(const std::string& text);

} // namespace KeptElements
} // namespace HtmlCleaner
