/*
 * Tests how Xerces parse problems become ValidationResult records, and which texts the message
 * table gives those records. The collector is fed through its SAX error-handler methods and its
 * two Add…Result methods, then read back with GetResults, which keeps the order of the calls;
 * resetErrors empties it. A record's text comes from its result id through the single shared
 * ResultMessageTable, unless a custom message overrides it. Message arguments are filled into the
 * text's numbered placeholders with boost::format.
 */
#include <algorithm>
#include <boost/format.hpp>
#include <gtest/gtest.h>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
#include <xercesc/util/RuntimeException.hpp>

#include "Xml/ErrorResultCollector.h"
#include "Xml/ResultMessageTable.h"
#include "Xml/ValidationResult.h"

using Driftwatch::ErrorResultCollector;
using Driftwatch::ResultMessageTable;
using Driftwatch::ValidationResult;

namespace {

// Builds a parse exception that carries only a message and a place; the u literals need XMLCh to
// be char16_t. The system id passed here does not become a file path: every record in the first
// test still has an empty one.
xercesc::SAXParseException ParseException(const XMLCh* message, XMLFileLoc line, XMLFileLoc column)
{
    return xercesc::SAXParseException(message, u"", u"empty", line, column);
}

} // namespace

// ---- The collector

TEST(ErrorResultCollector, ParseProblemsBecomeRecordsInReportOrder)
{
    ErrorResultCollector collector;
    collector.warning(ParseException(u"a warning", 1, 2));
    // The é goes in as one UTF-16 unit and is expected back as the two UTF-8 bytes C3 A9, so the
    // message is transcoded.
    collector.error(ParseException(u"an error \u00e9", 3, 4));
    collector.fatalError(ParseException(u"a fatal error", 5, 6));

    struct Expected
    {
        int resultId;
        int line;
        int column;
        std::string message;
        ValidationResult::Severity severity;
    };
    // Warnings and errors share id 301 and differ only in severity; only a fatal error gets 900.
    // Each message is checked both as the custom message and as the text read back, because a
    // custom message replaces the table text for the id.
    const Expected expected[] = {
        {301, 1, 2, "a warning", ValidationResult::Severity::Warning},
        {301, 3, 4, "an error \xC3\xA9", ValidationResult::Severity::Error},
        {900, 5, 6, "a fatal error", ValidationResult::Severity::FatalError},
    };
    const std::vector<ValidationResult> results = collector.GetResults();
    ASSERT_EQ(3u, results.size());
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].resultId, results[i].GetResultId());
        EXPECT_EQ(expected[i].line, results[i].GetErrorLine());
        EXPECT_EQ(expected[i].column, results[i].GetErrorColumn());
        EXPECT_EQ(expected[i].message, results[i].GetCustomMessage());
        EXPECT_EQ(expected[i].message, results[i].GetMessageText());
        EXPECT_EQ(expected[i].severity, results[i].GetSeverity());
        EXPECT_TRUE(results[i].GetMessageArguments().empty());
        EXPECT_TRUE(results[i].GetFilepath().empty());
    }

    // After resetErrors no record from before remains.
    collector.resetErrors();
    EXPECT_TRUE(collector.GetResults().empty());
}

TEST(ErrorResultCollector, FatalErrorWithoutMessageReadsAsSyntaxError)
{
    ErrorResultCollector collector;
    // With no message the record has no custom text, so the table's text for 900 shows, and the
    // line and column are still kept.
    collector.fatalError(ParseException(nullptr, 7, 8));
    const std::vector<ValidationResult> results = collector.GetResults();
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ("XML syntax error.", results[0].GetMessageText());
    EXPECT_EQ(7, results[0].GetErrorLine());
    EXPECT_EQ(8, results[0].GetErrorColumn());
}

TEST(ErrorResultCollector, ExceptionsThatEndTheParseHaveNoPlaceButStillFail)
{
    ErrorResultCollector collector;
    collector.AddSAXExceptionResult(xercesc::SAXException(u"reader gave up"));
    // The line this exception carries is in the library's source, not the text.
    collector.AddXMLExceptionResult(
        xercesc::RuntimeException("SomeSource.cpp", 4242, xercesc::XMLExcepts::Gen_ParseInProgress));

    // Both exceptions end up as id 300 at line and column 0, not the -1 of a fresh record. Only
    // the SAX message is checked word for word, because the runtime exception's text comes from
    // the library's message catalogue.
    const std::vector<ValidationResult> results = collector.GetResults();
    ASSERT_EQ(2u, results.size());
    for (const ValidationResult& result : results) {
        EXPECT_EQ(300, result.GetResultId());
        EXPECT_EQ(0, result.GetErrorLine());
        EXPECT_EQ(0, result.GetErrorColumn());
        EXPECT_EQ(ValidationResult::Severity::FatalError, result.GetSeverity());
        EXPECT_FALSE(result.GetMessageText().empty());
    }
    EXPECT_EQ("reader gave up", results[0].GetMessageText());
}

// ---- Records and the message table

TEST(ValidationResult, FreshRecordIsAllOkAtNoPlace)
{
    // A record made with no calls reads as success: id 100, with -1 for line and column meaning no
    // place.
    const ValidationResult result;
    EXPECT_EQ(100, result.GetResultId());
    EXPECT_EQ(-1, result.GetErrorLine());
    EXPECT_EQ(-1, result.GetErrorColumn());
    EXPECT_EQ("All OK.", result.GetMessageText());
}

TEST(ValidationResult, ArgumentsFillTheNumberedPlaceholders)
{
    ValidationResult result;
    // The setters return the record, so calls chain. Arguments fill placeholders in the order they
    // are added: "2.0" goes to %1% and "3.0" to %2% of the 1105 text.
    result.SetResultId(1105).AddMessageArgument("2.0").AddMessageArgument("3.0");
    EXPECT_EQ("The <package> element's \"version\" attribute value needs to be \"2.0\", but is \"3.0\".",
              result.GetMessageText());

    result.SetCustomMessage("own words");
    EXPECT_EQ("own words", result.GetMessageText());
}

TEST(ValidationResult, ArgumentsThatDoNotFitRaise)
{
    ValidationResult result;
    result.SetResultId(1105).AddMessageArgument("only one");
    // Text 1105 has two placeholders but gets only one argument; boost::format throws when it is
    // fed fewer arguments than the text needs, and GetMessageText lets that through.
    EXPECT_THROW(result.GetMessageText(), boost::io::format_error);
}

TEST(ResultMessageTable, TextsOfTheResultsThisProgramProduces)
{
    struct Case
    {
        int resultId;
        const char* text;
    };
    // GetText hands back the raw text, so 701 still shows its %1% placeholder. Ids with no text,
    // here 12345 and -1, get the default text.
    const Case cases[] = {
        {300, "Error."},
        {301, "The corresponding schema constraints were not satisfied."},
        {900, "XML syntax error."},
        {2000, "Warning."},
        {701, "The specified OPF file \"%1%\" does not exist."},
        {1500,
         "The file specifies an incorrect DTD. The correct public ID for the DTD is \"-//W3C//DTD XHTML 1.1//EN\", "
         "while the correct system ID is \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\". Do note that using a DTD "
         "is optional; but if used, it must be correct."},
        {12345, "No message available. Please report this on the Driftwatch issue tracker."},
        {-1, "No message available. Please report this on the Driftwatch issue tracker."},
    };
    const ResultMessageTable& table = ResultMessageTable::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resultId);
        EXPECT_EQ(c.text, table.GetText(c.resultId));
    }
    EXPECT_EQ(&table, &ResultMessageTable::Instance());
}

TEST(ResultMessageTable, EveryKnownIdHasItsOwnText)
{
    const int ids[] = {100,  300,  301,  500,  501,  502,  700,  701,  900,  901,  902,  903,  904,  905,
                       906,  907,  908,  909,  1100, 1101, 1102, 1103, 1104, 1105, 1106, 1107, 1108, 1109,
                       1110, 1111, 1112, 1113, 1114, 1115, 1116, 1117, 1118, 1300, 1301, 1500, 2000, 2200};
    // Guards the list itself: adding or dropping an id without updating this count fails here.
    ASSERT_EQ(42u, sizeof(ids) / sizeof(ids[0]));
    const ResultMessageTable& table = ResultMessageTable::Instance();
    for (int id : ids) {
        SCOPED_TRACE(id);
        // A known id must not fall back to the default text; this shows only that the table has an
        // entry, not what the entry says.
        EXPECT_NE(ResultMessageTable::DefaultText(), table.GetText(id));
    }
}

TEST(ResultMessageTable, MimetypeTextHasFourIndentedNumberedLines)
{
    const std::string text = ResultMessageTable::Instance().GetText(502);
    EXPECT_EQ(0u, text.find("Bytes 30-60 of your epub file are invalid. This means that one or more of the "
                            "following rules are not satisfied:\n"));
    const char* lines[] = {
        "\n   1. There needs to be a \"mimetype\" file in the root folder.",
        "\n   2. Its content needs to be *exactly* the ASCII string \"application/epub+zip\".",
        "\n   3. It needs to be the first file in the epub zip archive.",
        "\n   4. It needs to be uncompressed.",
    };
    // Searching on from just after the last match means the four lines count only if they appear
    // in this order.
    size_t at = 0;
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const size_t found = text.find(line, at);
        ASSERT_NE(std::string::npos, found);
        at = found + 1;
    }
    // The header's closing newline is also the first numbered line's opening one, so exactly four
    // newlines means there are no extra lines. The next check shows the text ends on
    // "uncompressed." with nothing after it.
    EXPECT_EQ(4, std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(text.size(), text.find("uncompressed.") + std::string("uncompressed.").size());
}
