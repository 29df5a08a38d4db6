#pragma once

#include <functional>
#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace TestSupport {

/// How long a test waits for the HTML engine at most.
const long EngineTimeoutMs = 20000;

/// Pumps events until the condition holds or the deadline passes; the engine
/// answers from another process, so its events take an unknown while.
inline bool WaitFor(const std::function<bool()>& condition, long timeoutMs = EngineTimeoutMs)
{
    wxStopWatch clock;
    while (!condition()) {
        if (clock.Time() > timeoutMs) {
            return false;
        }
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

} // namespace TestSupport
