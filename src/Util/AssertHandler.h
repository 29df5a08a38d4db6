#pragma once

/// Makes failed wxWidgets assertions write a line to today's log and to
/// standard error and let the program go on; no dialog is ever opened for
/// them.
void InstallReportAndContinueAssertHandler();
