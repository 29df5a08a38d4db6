/*
 * Holds the image preview page template and builds its image source as a percent-encoded file URL
 * escaped for an attribute.
 */
#include "Util/ImagePreviewPage.h"

#include "Util/XmlEscape.h"

const wxString ImagePreviewPageTemplate =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "<style type=\"text/css\">\n"
    "body { -ms-user-select: none; }\n"
    "img.vgc-1 {width: %spx; height: %spx;}</style>\n"
    "</head>\n"
    "<body>\n"
    "<div><img class=\"vgc-1\" src=\"%s\" /></div>\n"
    "</body>\n"
    "</html>";

const wxString PreviewPageBaseUrl = "file:///";

namespace {

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

wxString ImagePreviewSource(const wxString& filePath)
{
    wxString url = "file://";
    if (!filePath.StartsWith("/")) {
        url += "/";
    }
    std::string bytes = filePath.utf8_string();
    for (unsigned char c : bytes) {
        if (IsUnreserved(c) || c == '/') {
            url += static_cast<char>(c);
        } else {
            // Each UTF-8 byte is encoded apart, so "é" gives "%C3%A9".
            url += wxString::Format("%%%02X", c);
        }
    }
    return EscapeXmlAttribute(url);
}
