#pragma once

// Public and system identifiers of the DTDs that books name in their DOCTYPE.
// The XML helpers serve the matching grammars from memory under these names,
// and the check messages quote the XHTML 1.1 pair as the correct DTD.
namespace DtdIdentifiers {

/// Public identifier of the XHTML 1.1 DTD, as new chapters carry it.
constexpr const char16_t* Xhtml11PublicId = u"-//W3C//DTD XHTML 1.1//EN";
/// System identifier of the XHTML 1.1 DTD as the W3C publishes it.
constexpr const char16_t* Xhtml11SystemId = u"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd";

/// Public identifier of the XHTML 1.0 Strict DTD.
constexpr const char16_t* Xhtml10StrictPublicId = u"-//W3C//DTD XHTML 1.0 Strict//EN";
/// System identifier of the XHTML 1.0 Strict DTD.
constexpr const char16_t* Xhtml10StrictSystemId = u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd";
/// Public identifier of the XHTML 1.0 Transitional DTD.
constexpr const char16_t* Xhtml10TransitionalPublicId = u"-//W3C//DTD XHTML 1.0 Transitional//EN";
/// System identifier of the XHTML 1.0 Transitional DTD.
constexpr const char16_t* Xhtml10TransitionalSystemId =
    u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd";
/// Public identifier of the XHTML 1.0 Frameset DTD.
constexpr const char16_t* Xhtml10FramesetPublicId = u"-//W3C//DTD XHTML 1.0 Frameset//EN";
/// System identifier of the XHTML 1.0 Frameset DTD.
constexpr const char16_t* Xhtml10FramesetSystemId = u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd";

/// Public identifier of the NCX 2005-1 DTD.
constexpr const char16_t* NcxPublicId = u"-//NISO//DTD ncx 2005-1//EN";
/// System identifier of the NCX 2005-1 DTD as Z39.86-2005 publishes it.
constexpr const char16_t* NcxSystemId = u"http://www.daisy.org/z3986/2005/ncx-2005-1.dtd";

} // namespace DtdIdentifiers
