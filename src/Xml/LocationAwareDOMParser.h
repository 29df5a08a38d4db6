#pragma once

#include <cstdint>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace XercesExt {

/// Where an element's start tag ended in the parsed text, as the scanner's
/// locator reported it. One record is attached to each element and one to
/// each of its attributes, all with the same numbers.
struct LocationInfo
{
    std::int32_t m_line;
    std::int32_t m_column;
};

/// The user-data key under which each element and attribute carries its
/// LocationInfo (node->getUserData(LocationInfoKey)).
constexpr const XMLCh* LocationInfoKey = u"LocationInfoKey";

/// The DOM parser of every parse into a document: it builds the same tree as
/// XercesDOMParser and attaches a LocationInfo to each element and attribute.
class LocationAwareDOMParser : public xercesc::XercesDOMParser
{
public:
    /// A parser over the given validator (adopted), memory manager and grammar pool (both borrowed).
    explicit LocationAwareDOMParser(
        xercesc::XMLValidator* const validatorToAdopt = nullptr,
        xercesc::MemoryManager* const manager = xercesc::XMLPlatformUtils::fgMemoryManager,
        xercesc::XMLGrammarPool* const grammarPool = nullptr);
    ~LocationAwareDOMParser() override;

    LocationAwareDOMParser(const LocationAwareDOMParser&) = delete;
    LocationAwareDOMParser& operator=(const LocationAwareDOMParser&) = delete;

    /// Builds the element as the base parser does, then attaches its location records.
    void startElement(const xercesc::XMLElementDecl& elemDecl,
                      const unsigned int urlId,
                      const XMLCh* const elemPrefix,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attrList,
                      const XMLSize_t attrCount,
                      const bool isEmpty,
                      const bool isRoot) override;

private:
    XMLCh* m_locationInfoKey;
};

} // namespace XercesExt
