#pragma once

#include <cstddef>
#include <string>

/// The UTF-8 bytes of `count` wide characters; empty when nothing converts.
std::string WideToUtf8String(const wchar_t* text, std::size_t count);
/// The UTF-8 bytes of a whole wide string.
std::string WideToUtf8(const std::wstring& text);
