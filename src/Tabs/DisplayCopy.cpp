#include "Tabs/DisplayCopy.h"

#include <wx/filename.h>
#include <wx/regex.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/XMLString.hpp>

#include "Xml/DomUtil.h"

namespace DisplayCopy {

namespace {

const XMLCh* const XhtmlNamespace = u"http://www.w3.org/1999/xhtml";
// A type no engine executes, and the attribute that keeps the script's own
// type; names unlikely to be in a book, so restoring touches nothing else.
const wxString InertScriptType = "text/x-quillery-inert";
const wxString KeptTypeAttribute = "data-quillery-type";
const wxString KeptHandlerPrefix = "data-quillery-";

const char* const VoidElements[] = {"area", "base", "br", "col", "embed", "hr", "img", "input",
                                    "link", "meta", "param", "source", "track", "wbr"};

bool IsVoidElement(const wxString& name)
{
    const wxString lower = name.Lower();
    for (const char* element : VoidElements) {
        if (lower == element) {
            return true;
        }
    }
    return false;
}

// Applies rewrite to every start tag of the text: its name, its attributes
// (with their leading blank) and "/" for a self-closed tag.
template <typename Rewrite>
wxString RewriteStartTags(const wxString& text, Rewrite rewrite)
{
    static wxRegEx startTag("<([A-Za-z][A-Za-z0-9:_.-]*)(\\s[^<>]*|/)?>", wxRE_ADVANCED);
    wxString result;
    wxString rest = text;
    size_t start = 0;
    size_t length = 0;
    while (startTag.Matches(rest) && startTag.GetMatch(&start, &length, 0)) {
        result += rest.Mid(0, start);
        wxString attributes = startTag.GetMatch(rest, 2);
        wxString name = startTag.GetMatch(rest, 1);
        wxString slash;
        if (attributes.EndsWith("/")) {
            attributes.RemoveLast();
            slash = "/";
        }
        result += rewrite(name, attributes, slash);
        rest = rest.Mid(start + length);
    }
    return result + rest;
}

wxString Tag(const wxString& name, const wxString& attributes, const wxString& slash)
{
    return "<" + name + attributes + slash + ">";
}

} // namespace

bool IsXhtmlDocument(const wxString& text)
{
    if (!DomUtil::IsWellFormed(text)) {
        return false;
    }
    try {
        DomDocumentPtr document = DomUtil::LoadTextIntoDocument(text);
        const xercesc::DOMElement* root = document ? document->getDocumentElement() : nullptr;
        if (!root) {
            return false;
        }
        return xercesc::XMLString::equals(root->getNamespaceURI(), XhtmlNamespace);
    } catch (...) {
        // A text the checker passed but the parser refuses is shown as HTML.
        return false;
    }
}

wxString NeutraliseScripts(const wxString& text)
{
    static wxRegEx handler("(\\s)(on[A-Za-z]+\\s*=)", wxRE_ADVANCED);
    static wxRegEx typeAttribute("(\\s)type(\\s*=)", wxRE_ADVANCED | wxRE_ICASE);
    return RewriteStartTags(text, [](const wxString& name, const wxString& attributes,
                                     const wxString& slash) {
        wxString changed = attributes;
        handler.ReplaceAll(&changed, "\\1" + KeptHandlerPrefix + "\\2");
        if (name.Lower() == "script") {
            typeAttribute.ReplaceAll(&changed, "\\1" + KeptTypeAttribute + "\\2");
            changed = " type=\"" + InertScriptType + "\"" + changed;
        }
        return Tag(name, changed, slash);
    });
}

wxString RestoreScripts(const wxString& text)
{
    static wxRegEx inertType("\\s+type\\s*=\\s*\"text/x-quillery-inert\"", wxRE_ADVANCED);
    static wxRegEx keptType("(\\s)data-quillery-type(\\s*=)", wxRE_ADVANCED);
    static wxRegEx keptHandler("(\\s)data-quillery-(on[A-Za-z]+\\s*=)", wxRE_ADVANCED);
    return RewriteStartTags(text, [](const wxString& name, const wxString& attributes,
                                     const wxString& slash) {
        wxString changed = attributes;
        keptHandler.ReplaceAll(&changed, "\\1\\2");
        if (name.Lower() == "script") {
            inertType.ReplaceAll(&changed, "");
            keptType.ReplaceAll(&changed, "\\1type\\2");
        }
        return Tag(name, changed, slash);
    });
}

wxString ExpandSelfClosedElements(const wxString& text)
{
    return RewriteStartTags(text, [](const wxString& name, const wxString& attributes,
                                     const wxString& slash) {
        if (slash.empty() || IsVoidElement(name)) {
            return Tag(name, attributes, slash);
        }
        wxString trimmed = attributes;
        trimmed.Trim(true);
        return "<" + name + trimmed + "></" + name + ">";
    });
}

wxString MakeDisplayText(const wxString& chapterText, bool asXhtml)
{
    const wxString neutral = NeutraliseScripts(chapterText);
    return asXhtml ? neutral : ExpandSelfClosedElements(neutral);
}

namespace {

wxString CopyFilename(const wxString& chapterFilename, const char* purpose, bool asXhtml)
{
    return "." + wxFileName(chapterFilename).GetName() + purpose + (asXhtml ? ".xhtml" : ".html");
}

} // namespace

wxString DisplayFilename(const wxString& chapterFilename, bool asXhtml)
{
    return CopyFilename(chapterFilename, ".quillery-view", asXhtml);
}

wxString PreviewFilename(const wxString& chapterFilename, bool asXhtml)
{
    return CopyFilename(chapterFilename, ".quillery-preview", asXhtml);
}

} // namespace DisplayCopy
