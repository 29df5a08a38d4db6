#pragma once

#include <wx/string.h>

/// The text with &, <, >, " and ' written as XML references, fit for an
/// attribute value in either kind of quotes and for element text.
wxString EscapeXmlAttribute(const wxString& text);
