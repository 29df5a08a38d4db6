#pragma once

#include <string>
#include <string_view>

/// The named character references a chapter may use: the XHTML 1.0/1.1
/// entity set compiled into the program (the same text the XML parser is
/// served), and XML's "apos", which that set lacks. Read once, on first use.
class XhtmlEntities
{
public:
    /// The UTF-8 text the name (without "&" and ";") stands for; null when
    /// the name is none of them. Names are case-sensitive.
    static const std::string* Find(std::string_view name);
};
