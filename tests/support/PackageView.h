#pragma once

#include <map>
#include <wx/sstream.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

namespace TestSupport {

namespace Detail {

inline void DescribeElement(const wxXmlNode& element, int depth, wxString& out)
{
    out += wxString(' ', depth * 2) + element.GetName();
    std::map<wxString, wxString> attributes;
    for (const wxXmlAttribute* attribute = element.GetAttributes(); attribute; attribute = attribute->GetNext()) {
        attributes[attribute->GetName()] = attribute->GetValue();
    }
    for (const auto& attribute : attributes) {
        out += " " + attribute.first + "=\"" + attribute.second + "\"";
    }
    wxString text;
    for (const wxXmlNode* child = element.GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_TEXT_NODE || child->GetType() == wxXML_CDATA_SECTION_NODE) {
            text += child->GetContent();
        }
    }
    text.Trim(true).Trim(false);
    if (!text.empty()) {
        out += " [" + text + "]";
    }
    out += "\n";
    for (const wxXmlNode* child = element.GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() == wxXML_ELEMENT_NODE) {
            DescribeElement(*child, depth + 1, out);
        }
    }
}

} // namespace Detail

/// An XML text as one line per element: its name as written, its attributes
/// sorted by name and its own text without surrounding blanks, indented by
/// depth. Two texts that differ only in layout give the same view; a text
/// that does not parse gives "not XML".
inline wxString PackageView(const wxString& xml)
{
    wxStringInputStream input(xml);
    wxXmlDocument document;
    if (!document.Load(input) || document.GetRoot() == nullptr) {
        return "not XML";
    }
    wxString out;
    Detail::DescribeElement(*document.GetRoot(), 0, out);
    return out;
}

} // namespace TestSupport
