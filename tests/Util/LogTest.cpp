/*
 * Tests the file logging in Log. It checks the day's log path under the documents folder, the
 * exact line format WriteLogAt produces for a given time, how messages from two days are split
 * into two files, how WriteLog appends, and that HeldLog writes each line at once. Files are read
 * back as raw bytes, so the CR LF endings and UTF-8 text are checked exactly.
 */
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/utils.h>
#include <wx/regex.h>

#include "Util/Log.h"
#include "support/TestSupport.h"

namespace {
// The folder the tests expect, built from the home directory; it must match the folder
// GetLogFilePath builds.
wxString LogFolder()
{
    return wxGetHomeDir() + "/Documents/Zelquist files/Zelquist Quillery Prime/Log";
}
} // namespace

// The file name is the current date as eight digits (year, month, day) plus ".log". After
// GetLogFilePath has been called, the folder exists.
TEST(Log, TodaysFileIsNamedByTheDateUnderTheProductFolder)
{
    wxString expected = LogFolder() + "/" + wxDateTime::Now().Format("%Y%m%d") + ".log";
    EXPECT_EQ(GetLogFilePath(), expected);
    EXPECT_TRUE(wxDirExists(LogFolder()));
}

// Each line is "# ", the time as zero-padded HH:MM:SS, a space, the message, then CR LF. For
// example, 9:05:07 gives "# 09:05:07 ". Non-ASCII text is written as UTF-8.
TEST(Log, LinesAreStampedAndEndInCarriageReturnLineFeed)
{
    wxDateTime when(14, wxDateTime::Mar, 2031, 9, 5, 7);
    WriteLogAt(when, "[OK] InitService");
    WriteLogAt(when, wxString::FromUTF8("saved /tmp/caf\xC3\xA9.epub"));
    EXPECT_EQ(TestSupport::ReadBytes(LogFolder() + "/20310314.log"),
              "# 09:05:07 [OK] InitService\r\n# 09:05:07 saved /tmp/caf\xC3\xA9.epub\r\n");
}

// The file is chosen from each message's own date, so two messages two seconds apart across
// midnight go to two different files.
TEST(Log, MessagesOfTwoDaysGoToTwoFiles)
{
    WriteLogAt(wxDateTime(31, wxDateTime::Dec, 2030, 23, 59, 59), "old year");
    WriteLogAt(wxDateTime(1, wxDateTime::Jan, 2031, 0, 0, 1), "new year");
    EXPECT_EQ(TestSupport::ReadBytes(LogFolder() + "/20301231.log"), "# 23:59:59 old year\r\n");
    EXPECT_EQ(TestSupport::ReadBytes(LogFolder() + "/20310101.log"), "# 00:00:01 new year\r\n");
}

// WriteLog stamps the current time, so the pattern accepts any time. The "$" anchors both lines at
// the end, since today's file may already hold lines from earlier tests.
TEST(Log, WriteLogAppendsToTodaysFile)
{
    WriteLog("first");
    WriteLog("second");
    wxString text = wxString::FromUTF8(TestSupport::ReadBytes(GetLogFilePath()));
    wxRegEx line("# [0-2][0-9]:[0-5][0-9]:[0-5][0-9] first\r\n# [0-2][0-9]:[0-5][0-9]:[0-5][0-9] second\r\n$");
    EXPECT_TRUE(line.Matches(text)) << text;
}

// The final pattern requires all four lines at the end of the file, in call order, with the
// WriteLog line between the two HeldLog lines.
TEST(Log, HeldLogWritesTheLinesWriteLogWouldWriteThroughAtOnce)
{
    WriteLog("before");
    HeldLog held;
    held.Write("[ZIP START] a");
    // Each line is in the file before the next is written, and WriteLog's own lines fall in between.
    wxString text = wxString::FromUTF8(TestSupport::ReadBytes(GetLogFilePath()));
    EXPECT_TRUE(text.EndsWith(" [ZIP START] a\r\n")) << text;
    WriteLog("between");
    held.Write("[ZIP END]");
    text = wxString::FromUTF8(TestSupport::ReadBytes(GetLogFilePath()));
    wxRegEx lines("# [0-2][0-9]:[0-5][0-9]:[0-5][0-9] before\r\n# [0-2][0-9]:[0-5][0-9]:[0-5][0-9] \\[ZIP START\\] a\r\n"
                  "# [0-2][0-9]:[0-5][0-9]:[0-5][0-9] between\r\n# [0-2][0-9]:[0-5][0-9]:[0-5][0-9] \\[ZIP END\\]\r\n$");
    EXPECT_TRUE(lines.Matches(text)) << text;
}
