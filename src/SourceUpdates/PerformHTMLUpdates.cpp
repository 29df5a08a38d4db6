#include "SourceUpdates/PerformHTMLUpdates.h"

#include <wx/tokenzr.h>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include "SourceUpdates/CssReferenceUpdater.h"
#include "Util/Utf16.h"

namespace {

const wxString HtmlElementNames = "audio:link:a:img:image:script:video:object";
// Beside href and src: an object's file and a video's poster image.
const char* const HtmlAttributeNames[] = {"data", "poster"};
const wxString StyleName = "style";

bool HoldsStyleText(const xercesc::DOMNode& node)
{
    // A style element written in XHTML may carry its sheet in a CDATA section
    // or, written for old browsers, inside a comment.
    const xercesc::DOMNode::NodeType type = node.getNodeType();
    return type == xercesc::DOMNode::TEXT_NODE || type == xercesc::DOMNode::CDATA_SECTION_NODE ||
           type == xercesc::DOMNode::COMMENT_NODE;
}

} // namespace

PerformHTMLUpdates::PerformHTMLUpdates(const wxString& text, const ReferenceUpdateMap& htmlUpdates,
                                       const ReferenceUpdateMap& cssUpdates, const wxString& originalPath)
    : PerformXMLUpdates(text, htmlUpdates, originalPath, wxSplit(HtmlElementNames, ':', '\\')),
      m_cssUpdates(&cssUpdates)
{
    for (const char* name : HtmlAttributeNames) {
        AddAttributeName(name);
    }
}

DomDocumentPtr PerformHTMLUpdates::Execute()
{
    UpdateTargetElements();
    if (!m_cssUpdates->empty()) {
        UpdateStyleTexts();
    }
    return Document();
}

wxString PerformHTMLUpdates::UpdatedCss(const wxString& css) const
{
    return CssReferenceUpdater(css, *m_cssUpdates, OriginalPath()).Apply();
}

// The style texts are rewritten in the DOM itself rather than in the
// serialised chapter: prose that happens to hold "url(" or an apostrophe is
// then never taken for CSS, and the chapter need not be parsed a second time.
void PerformHTMLUpdates::UpdateStyleTexts()
{
    const DomDocumentPtr& document = Document();
    if (!document || OriginalPath().empty()) {
        return;
    }
    // A list taken once: the library's live list walks the tree again for
    // every length query and every item behind the last one it gave, which
    // made a long chapter quadratic. Only values change below, never the tree.
    for (xercesc::DOMElement* element : DomUtil::GetElementsByLocalNameAnyNs(*document, "*")) {
        if (DomUtil::GetNodeName(*element).IsSameAs(StyleName, false)) {
            for (xercesc::DOMNode* child = element->getFirstChild(); child != nullptr;
                 child = child->getNextSibling()) {
                if (!HoldsStyleText(*child)) {
                    continue;
                }
                const wxString css = FromUtf16(child->getNodeValue());
                const wxString updated = UpdatedCss(css);
                if (updated != css) {
                    child->setNodeValue(ToUtf16(updated).c_str());
                }
            }
        }
        xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
        for (XMLSize_t at = 0; attributes != nullptr && at < attributes->getLength(); ++at) {
            xercesc::DOMNode* attribute = attributes->item(at);
            if (attribute == nullptr || !DomUtil::GetNameWithoutPrefix(*attribute).IsSameAs(StyleName, false)) {
                continue;
            }
            const wxString css = FromUtf16(attribute->getNodeValue());
            const wxString updated = UpdatedCss(css);
            if (updated != css) {
                attribute->setNodeValue(ToUtf16(updated).c_str());
            }
        }
    }
}
