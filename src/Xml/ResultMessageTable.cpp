/*
 * Builds, once per process, a map from result ids to English message texts. The map is filled from
 * a compiled row table plus one text assembled at run time. Texts with "%1%", "%2%" placeholders
 * are format strings, which ValidationResult fills with boost::format. Instance creates the table
 * under a lock on first use. GetText only reads the finished map, and falls back to a fixed
 * default text for unknown ids.
 */
#include "Xml/ResultMessageTable.h"

#include <memory>
#include <mutex>

#include "Util/Utf16.h"
#include "Xml/DtdIdentifiers.h"

namespace Driftwatch {

namespace {

// One compiled row: a result id and its UTF-8 text, which has static storage.
struct MessageRow
{
    std::int32_t resultId;
    const char* text;
};

// The number of placeholders in a text fixes how many message arguments a result with that id must
// carry. For example, 903 needs two arguments.
const MessageRow MessageRows[] = {
    {100, "All OK."},
    {300, "Error."},
    {301, "The corresponding schema constraints were not satisfied."},
    {500, "The epub file is not a valid ZIP archive."},
    {501, "The META-INF/container.xml file was not found."},
    {502, "Bytes 30-60 of your epub file are invalid. This means that one or more of the following rules are not satisfied:\n   1. There needs to be a \"mimetype\" file in the root folder.\n   2. Its content needs to be *exactly* the ASCII string \"application/epub+zip\".\n   3. It needs to be the first file in the epub zip archive.\n   4. It needs to be uncompressed."},
    {700, "An OPF file is not listed as a <rootfile>."},
    {701, "The specified OPF file \"%1%\" does not exist."},
    {900, "XML syntax error."},
    {901, "The <%1%> element is missing."},
    {902, "There needs to be one and only one <%1%> element."},
    {903, "The <%1%> element is not an allowed child of the <%2%> element."},
    {904, "The \"%1%\" attribute is not an allowed attribute of the <%2%> element."},
    {905, "The required attribute \"%1%\" is missing from the <%2%> element."},
    {906, "An element with ID value \"%1%\" already exists in the document."},
    {907, "An ID value of \"%1%\" is not a valid value for an ID."},
    {908, "The file declares the use of the \"%1%\" encoding, but only UTF-8 and UTF-16 are allowed."},
    {909, "The file declares the use of UTF-8 or UTF-16, but the bytestream of the file's contents does not match either encoding."},
    {1100, "The <package> element is not the root element."},
    {1101, "The <itemref> element's \"idref\" attribute is pointing to an <item> with id=\"%1%\" which does not exist in the <manifest>."},
    {1102, "The <itemref> element's \"idref\" attribute has value \"%1%\", but that value is already in use in a previous <itemref>."},
    {1103, "The <spine> element's \"toc\" attribute is pointing to an <item> with id=\"%1%\" which does not exist in the <manifest>."},
    {1104, "The <package> element's \"unique-identifier\" attribute is pointing to an <identifier> with id=\"%1%\" which does not exist in the <metadata>."},
    {1105, "The <package> element's \"version\" attribute value needs to be \"%1%\", but is \"%2%\"."},
    {1106, "The <item> element's \"linear\" attribute has value \"%1%\", but only \"yes\" and \"no\" are allowed."},
    {1107, "The <item> element's \"media-type\" attribute has value \"%1%\", but the file's media type is \"%2%\"."},
    {1108, "The \"role\" value \"%1%\" is not a registered MARC value. Either use a valid MARC relator or start your relator with \"oth.\"."},
    {1109, "The <reference> element's \"type\" attribute has value \"%1%\" which is not an OPF-specified value. Either use a predefined type or start your type with \"other.\"."},
    {1110, "The <date> element's value is \"%1%\", which is not a valid date format."},
    {1111, "The <item> element's \"href\" attribute value is \"%1%\", which is not a valid URI."},
    {1112, "The <item> element's \"href\" attribute value is \"%1%\", which contains a fragment identifier."},
    {1113, "The <item> element's \"href\" attribute value is \"%1%\" which is already in use in a previous <item>."},
    {1114, "The <item> element has a \"required-modules\" attribute but doesn't have a \"required-namespace\" attribute."},
    {1115, "The <item> element's \"href\" attribute points to file \"%1%\" which does not exist."},
    {1116, "There is no <item> element in the <manifest> that has the NCX mimetype (\"application/x-dtbncx+xml\"). The use of an NCX is mandatory in EPUB."},
    {1117, "This OPS document is reachable but not present in the OPF <spine>. \"Reachable\" means that a reference of some kind that points to this resource exists in the epub."},
    {1118, "This resource is reachable but not present in the OPF <manifest>. \"Reachable\" means that a reference of some kind that points to this resource exists in the epub."},
    {1300, "This <content> element's \"src\" attribute value is \"%1%\", but that file does not exist."},
    {1301, "This <content> element's \"src\" attribute value is \"%1%\", but an element with an ID the fragment is referring to does not exist in that file."},
    {2000, "Warning."},
    {2200, "This resource is present in the OPF <manifest>, but it's not reachable (it's unused)."},
};

// The DTD message quotes the identifiers the chapters are expected to carry,
// so it is put together from them instead of repeating them in a literal.
std::string IncorrectDtdText()
{
    // The identifiers are held as UTF-16, so they are converted to UTF-8 to match the other texts.
    const std::string publicId = FromUtf16(DtdIdentifiers::Xhtml11PublicId).utf8_string();
    const std::string systemId = FromUtf16(DtdIdentifiers::Xhtml11SystemId).utf8_string();
    return "The file specifies an incorrect DTD. The correct public ID for the DTD is \"" + publicId +
           "\", while the correct system ID is \"" + systemId +
           "\". Do note that using a DTD is optional; but if used, it must be correct.";
}

const std::int32_t IncorrectDtdResultId = 1500;

} // namespace

ResultMessageTable& ResultMessageTable::Instance()
{
    // Both statics are created on first call. Every call takes the lock, but GetText on the
    // returned table takes none.
    static std::mutex creationMutex;
    static std::unique_ptr<ResultMessageTable> instance;
    std::lock_guard<std::mutex> lock(creationMutex);
    if (!instance) {
        // Plain new is used because the constructor is private, so std::make_unique could not call
        // it.
        instance.reset(new ResultMessageTable());
    }
    return *instance;
}

ResultMessageTable::ResultMessageTable()
{
    for (const MessageRow& row : MessageRows) {
        // Assignment through operator[] means a later row with a repeated id replaces the earlier
        // text.
        m_messages[row.resultId] = row.text;
    }
    // Set after the rows, so this text wins over any row that uses the same id.
    m_messages[IncorrectDtdResultId] = IncorrectDtdText();
}

const std::string& ResultMessageTable::GetText(std::int32_t resultId) const
{
    const auto found = m_messages.find(resultId);
    // An unknown id yields the static default string, so the returned reference stays valid for
    // the process in either case.
    return found == m_messages.end() ? DefaultText() : found->second;
}

const std::string& ResultMessageTable::DefaultText()
{
    // A function-local static, so the reference handed out by GetText never dangles.
    static const std::string text =
        "No message available. Please report this on the Driftwatch issue tracker.";
    return text;
}

} // namespace Driftwatch
