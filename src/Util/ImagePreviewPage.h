#pragma once

#include <wx/string.h>

/// The image preview page; its three "%s" are the width and height in
/// pixels and the image source, in that order.
extern const wxString ImagePreviewPageTemplate;

/// The base address preview pages are shown with: the HTML engine refuses
/// local images on a page whose base address is empty.
extern const wxString PreviewPageBaseUrl;

/// The file's "file://" URL (percent-encoded except "/"), escaped for use
/// inside a double-quoted attribute value: the image source of the preview page.
wxString ImagePreviewSource(const wxString& filePath);
