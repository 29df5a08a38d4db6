#include "MainUI/NcxXmlFile.h"

#include <vector>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "Util/TextFiles.h"
#include "Xml/MarkupBounds.h"

namespace {

const wxString XmlEncoding = "UTF-8";
const int IndentStep = 2;
// A label's text element holds text for the reader: even blanks between two
// pieces of markup in it are part of the label.
const wxString TextElementName = "text";

bool IsBlank(const wxString& text)
{
    for (wxUniChar c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return false;
        }
    }
    return true;
}

bool IsTextual(const wxXmlNode* node)
{
    return node->GetType() == wxXML_TEXT_NODE || node->GetType() == wxXML_CDATA_SECTION_NODE;
}

// Element-only content may be laid out anew; an element that holds text, or
// nothing but blanks, keeps its content as it stands.
bool KeepsItsLayout(const wxXmlNode* element)
{
    if (element->GetName() == TextElementName) {
        return true;
    }
    bool hasMarkup = false;
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (IsTextual(child)) {
            if (!IsBlank(child->GetContent())) {
                return true;
            }
        } else {
            hasMarkup = true;
        }
    }
    return !hasMarkup;
}

void AppendEscaped(wxString& out, const wxString& text, bool attribute)
{
    for (wxUniChar c : text) {
        switch (static_cast<wxChar>(c)) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#xD;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\t':
            out += attribute ? "&#x9;" : "\t";
            break;
        case '\n':
            out += attribute ? "&#xA;" : "\n";
            break;
        default:
            out += c;
        }
    }
}

void AppendStartTag(wxString& out, const wxXmlNode* element)
{
    out += "<" + element->GetName();
    for (const wxXmlAttribute* attribute = element->GetAttributes(); attribute; attribute = attribute->GetNext()) {
        out += " " + attribute->GetName() + "=\"";
        AppendEscaped(out, attribute->GetValue(), true);
        out += "\"";
    }
}

void AppendIndent(wxString& out, int indent)
{
    out += "\n";
    out.append(static_cast<size_t>(indent), ' ');
}

void AppendNode(wxString& out, const wxXmlNode* node, int indent, bool layout);

void AppendElement(wxString& out, const wxXmlNode* element, int indent, bool layout)
{
    AppendStartTag(out, element);
    if (!element->GetChildren()) {
        out += "/>";
        return;
    }
    out += ">";
    const bool laidOut = layout && !KeepsItsLayout(element);
    for (const wxXmlNode* child = element->GetChildren(); child; child = child->GetNext()) {
        if (laidOut) {
            // The blanks between elements were only the old layout.
            if (IsTextual(child)) {
                continue;
            }
            AppendIndent(out, indent + IndentStep);
        }
        AppendNode(out, child, indent + IndentStep, laidOut);
    }
    if (laidOut) {
        AppendIndent(out, indent);
    }
    out += "</" + element->GetName() + ">";
}

void AppendNode(wxString& out, const wxXmlNode* node, int indent, bool layout)
{
    switch (node->GetType()) {
    case wxXML_ELEMENT_NODE:
        AppendElement(out, node, indent, layout);
        break;
    case wxXML_TEXT_NODE:
        AppendEscaped(out, node->GetContent(), false);
        break;
    case wxXML_CDATA_SECTION_NODE:
        out += "<![CDATA[" + node->GetContent() + "]]>";
        break;
    case wxXML_COMMENT_NODE:
        out += "<!--" + node->GetContent() + "-->";
        break;
    case wxXML_PI_NODE:
        out += "<?" + node->GetName();
        if (!node->GetContent().empty()) {
            out += " " + node->GetContent();
        }
        out += "?>";
        break;
    default:
        break;
    }
}

// The text is written as UTF-8, so the declaration says so; a UTF-8 name the
// file gave is kept as it was spelt.
wxString DeclaredEncoding(const wxXmlDocument& document)
{
    const wxString given = document.GetFileEncoding();
    const wxString lower = given.Lower();
    return lower == "utf-8" || lower == "utf8" ? given : XmlEncoding;
}

// A byte-order mark read as U+FEFF would come before the declaration.
wxString WithoutMark(const wxString& text)
{
    return !text.empty() && text[0] == wxUniChar(0xFEFF) ? text.Mid(1) : text;
}

// The toolkit's reader takes minutes over a long text or one cut into many
// pieces by references and line breaks, and its tree is freed, copied and
// written one call per level: an NCX beyond the bounds reads as one that
// does not load.
bool FitsReader(const wxString& text)
{
    return !MarkupBounds::CheckForToolkitReader(text);
}

} // namespace

namespace NcxXmlFile {

bool Load(wxXmlDocument& document, const wxString& path)
{
    // The toolkit reports a broken document through its log, which would
    // open a window; the result says it all.
    // Read through the one decoder: the reader itself takes a declared
    // multi-byte encoding one byte at a time.
    return !path.empty() && LoadText(document, ReadUtf8TextFile(path));
}

bool LoadText(wxXmlDocument& document, const wxString& text)
{
    wxLogNull quiet;
    if (!FitsReader(text)) {
        return false;
    }
    // The stream gives the text as UTF-8, which its declaration must then name.
    wxStringInputStream stream(WithoutMark(TextDecoding::WithUtf8Declaration(text)));
    return document.Load(stream, XmlEncoding, wxXMLDOC_KEEP_WHITESPACE_NODES) && document.GetRoot();
}

std::string Serialize(const wxXmlDocument& document)
{
    const wxString version = document.GetVersion().empty() ? wxString("1.0") : document.GetVersion();
    wxString out = "<?xml version=\"" + version + "\" encoding=\"" + DeclaredEncoding(document) + "\"?>\n";
    const wxXmlDoctype& doctype = document.GetDoctype();
    if (doctype.IsValid()) {
        out += "<!DOCTYPE " + doctype.GetFullString() + ">\n";
    }
    const wxXmlNode* top = document.GetDocumentNode();
    for (const wxXmlNode* node = top ? top->GetChildren() : nullptr; node; node = node->GetNext()) {
        if (IsTextual(node)) {
            continue;
        }
        AppendNode(out, node, 0, true);
        out += "\n";
    }
    const wxScopedCharBuffer utf8 = out.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

void ForEachNavPoint(wxXmlNode& node, const std::function<void(wxXmlNode& point)>& visit)
{
    std::vector<wxXmlNode*> next{node.GetChildren()};
    while (!next.empty()) {
        wxXmlNode*& child = next.back();
        while (child != nullptr && !(child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == "navPoint")) {
            child = child->GetNext();
        }
        if (child == nullptr) {
            next.pop_back();
            continue;
        }
        wxXmlNode* point = child;
        child = point->GetNext();
        visit(*point);
        next.push_back(point->GetChildren());
    }
}

bool Save(const wxXmlDocument& document, const wxString& path)
{
    const std::string bytes = Serialize(document);
    wxLogNull quiet;
    wxTempFileOutputStream stream(path);
    return stream.IsOk() && stream.WriteAll(bytes.data(), bytes.size()) && stream.Commit();
}

} // namespace NcxXmlFile
