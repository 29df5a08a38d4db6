#pragma once

#include <clocale>
#include <string>

namespace TestSupport {

// Switches the process to the plain C locale while it lives, where every
// text converted through the locale loses its letters beyond ASCII.
class PlainCLocale
{
public:
    PlainCLocale() : m_saved(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, "C"); }
    ~PlainCLocale() { std::setlocale(LC_ALL, m_saved.c_str()); }
    PlainCLocale(const PlainCLocale&) = delete;
    PlainCLocale& operator=(const PlainCLocale&) = delete;

private:
    std::string m_saved;
};

} // namespace TestSupport
