#pragma once

/// Starts the XML library for as long as it lives; every parse, serialisation
/// and well-formedness test runs inside one such scope.
class XercesPlatformGuard
{
public:
    XercesPlatformGuard();
    virtual ~XercesPlatformGuard();

    XercesPlatformGuard(const XercesPlatformGuard&) = delete;
    XercesPlatformGuard& operator=(const XercesPlatformGuard&) = delete;
};
