#pragma once

#include <exception>
#include <wx/string.h>

/// What a failure raised by the XML library (or any other exception) says,
/// for a message to the user: "line L, column C: message" for a parse error.
wxString DescribeXmlFailure(const std::exception_ptr& failure);
