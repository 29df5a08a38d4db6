#pragma once

#include <wx/string.h>

/// The few engine calls that the toolkit's web view does not offer, or offers
/// only by spinning the main loop. Wraps the view's native backend pointer
/// (what wxWebView::GetNativeBackend answers); a null pointer makes every
/// call do nothing and answer false.
class WebEngine
{
public:
    /// The clipboard and history commands the engine runs natively.
    enum class EditingCommand { Cut, Copy, Paste, Undo, Redo, SelectAll };

    explicit WebEngine(void* nativeView);

    /// Runs the command on the current selection; false without a view.
    bool Execute(EditingCommand command) const;

    /// Whether the command can run now, from the editor state the engine
    /// already holds (answers at once, no round trip to the page).
    bool IsAvailable(EditingCommand command) const;

    /// Sets the character set assumed for pages that declare none.
    bool SetDefaultCharset(const char* charset) const;

    /// Runs the script in the page and waits for its answer. While it waits
    /// the user's input is held (HeldUserInput), so no command can run
    /// inside the wait. True, and the answer in result, when the script
    /// completed with a string; false when it threw, was refused or
    /// answered something else, or when the engine has not answered within
    /// boundMs milliseconds; gaveUp, when given, tells that last case apart.
    bool RunScript(const wxString& script, wxString* result, unsigned int boundMs = ScriptBoundMs,
                   bool* gaveUp = nullptr) const;

    /// Makes the engine's own widget the keyboard focus of its window, so
    /// that keys typed there reach the page even before (or without) the
    /// window being activated; false without a view.
    bool TakeKeyboardFocus() const;

    /// Ends the page's engine process, whatever the page is busy with; the
    /// next load starts a new one. False without a view.
    bool EndPageProcess() const;

    /// How long a script call waits for the engine by default.
    static constexpr unsigned int ScriptBoundMs = 30000;

private:
    void* m_nativeView;
};
