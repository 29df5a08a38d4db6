/*
 * Wraps WebKitGTK calls on the native view pointer; every method checks for a view and answers
 * false without one. RunScript turns asynchronous evaluation into a waiting call. It shares a heap
 * ScriptCall with the answer callback and a timeout source, then spins the main loop with user
 * input held until either callback sets done. After an answer, RunScript frees the record. After
 * the wait gives up, the answer callback frees it once the engine finally answers.
 */
#include "Platform/Gtk/WebEngine.h"

#include <webkit2/webkit2.h>

#include "Platform/Gtk/HeldUserInput.h"

namespace {

WebKitWebView* AsWebView(void* nativeView)
{
    return nativeView ? WEBKIT_WEB_VIEW(nativeView) : nullptr;
}

// A value outside the enum yields nullptr, which makes Execute answer false.
const char* CommandName(WebEngine::EditingCommand command)
{
    switch (command) {
    case WebEngine::EditingCommand::Cut: return WEBKIT_EDITING_COMMAND_CUT;
    case WebEngine::EditingCommand::Copy: return WEBKIT_EDITING_COMMAND_COPY;
    case WebEngine::EditingCommand::Paste: return WEBKIT_EDITING_COMMAND_PASTE;
    case WebEngine::EditingCommand::Undo: return WEBKIT_EDITING_COMMAND_UNDO;
    case WebEngine::EditingCommand::Redo: return WEBKIT_EDITING_COMMAND_REDO;
    case WebEngine::EditingCommand::SelectAll: return WEBKIT_EDITING_COMMAND_SELECT_ALL;
    }
    return nullptr;
}

// One script call's answer, filled in by the engine's callback. The record
// lives until the engine has answered: a wait that gives up before then
// leaves it to the callback, which frees it.
struct ScriptCall
{
    // Volatile because RunUntil reads done in a loop while callbacks running inside that loop set
    // it.
    volatile bool done = false;
    volatile bool timedOut = false;
    // answered means the engine's callback ran; completed means it gave a string, so answered with
    // completed false is a thrown, refused or non-string result.
    bool answered = false;
    // Set by RunScript when it stops waiting: from then on the callback alone owns the record.
    bool abandoned = false;
    bool completed = false;
    wxString answer;
};

void OnScriptAnswered(GObject* source, GAsyncResult* outcome, gpointer data)
{
    auto* call = static_cast<ScriptCall*>(data);
    GError* error = nullptr;
    // On a thrown or refused script this returns null with an error, leaving completed false.
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), outcome, &error);
    if (value) {
        if (jsc_value_is_string(value)) {
            char* text = jsc_value_to_string(value);
            call->answer = wxString::FromUTF8(text);
            call->completed = true;
            g_free(text);
        }
        g_object_unref(value);
    }
    if (error) {
        g_error_free(error);
    }
    // Nobody reads an abandoned record any more, so it is freed here without touching done or
    // answered.
    if (call->abandoned) {
        delete call;
        return;
    }
    call->answered = true;
    call->done = true;
}

// Fires once; because it removes itself, RunScript must not remove it again once timedOut is set.
gboolean OnScriptTimedOut(gpointer data)
{
    auto* call = static_cast<ScriptCall*>(data);
    call->timedOut = true;
    call->done = true;
    return G_SOURCE_REMOVE;
}

} // namespace

WebEngine::WebEngine(void* nativeView) : m_nativeView(nativeView) {}

bool WebEngine::Execute(EditingCommand command) const
{
    WebKitWebView* view = AsWebView(m_nativeView);
    const char* name = CommandName(command);
    if (!view || !name) {
        return false;
    }
    webkit_web_view_execute_editing_command(view, name);
    return true;
}

bool WebEngine::IsAvailable(EditingCommand command) const
{
    WebKitWebView* view = AsWebView(m_nativeView);
    if (!view) {
        return false;
    }
    // The editor state is owned by the view and kept current by the engine.
    WebKitEditorState* state = webkit_web_view_get_editor_state(view);
    if (!state) {
        return false;
    }
    switch (command) {
    case EditingCommand::Cut: return webkit_editor_state_is_cut_available(state);
    case EditingCommand::Copy: return webkit_editor_state_is_copy_available(state);
    case EditingCommand::Paste: return webkit_editor_state_is_paste_available(state);
    case EditingCommand::Undo: return webkit_editor_state_is_undo_available(state);
    case EditingCommand::Redo: return webkit_editor_state_is_redo_available(state);
    // Select all is always reported available.
    case EditingCommand::SelectAll: return true;
    }
    return false;
}

bool WebEngine::SetDefaultCharset(const char* charset) const
{
    WebKitWebView* view = AsWebView(m_nativeView);
    if (!view || !charset) {
        return false;
    }
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    if (!settings) {
        return false;
    }
    webkit_settings_set_default_charset(settings, charset);
    return true;
}

bool WebEngine::RunScript(const wxString& script, wxString* result, unsigned int boundMs, bool* gaveUp) const
{
    // Reset first so that gaveUp is accurate on every return, including the one without a view.
    if (gaveUp) {
        *gaveUp = false;
    }
    WebKitWebView* view = AsWebView(m_nativeView);
    if (!view) {
        return false;
    }
    // An engine that never answers (a page busy for good) must not freeze
    // the program with the user's input held: the wait gives up after the
    // bound, and the call fails as a refused one would.
    auto* call = new ScriptCall;
    // Holds the view while the main loop runs during the wait.
    g_object_ref(view);
    // Armed before the call so that an engine that never answers still ends the wait; the source
    // holds the record's pointer.
    const guint bound = g_timeout_add(boundMs, OnScriptTimedOut, call);
    {
        // The block ends the hold, so held input is handed back before the outcome is read.
        HeldUserInput held;
        webkit_web_view_evaluate_javascript(view, script.utf8_str(), -1, nullptr, nullptr, nullptr,
                                            OnScriptAnswered, call);
        held.RunUntil(call->done);
    }
    g_object_unref(view);
    // Not answered means the timeout fired and removed itself, so only the engine's pending
    // callback still points at the record.
    if (!call->answered) {
        // The engine answers exactly once, later: its callback frees the record.
        call->abandoned = true;
        if (gaveUp) {
            *gaveUp = true;
        }
        return false;
    }
    // An answer before the bound leaves the timeout pending with the record's pointer; removing it
    // keeps the source from firing on a freed record.
    if (!call->timedOut) {
        g_source_remove(bound);
    }
    const bool completed = call->completed;
    if (completed && result) {
        *result = call->answer;
    }
    delete call;
    return completed;
}

bool WebEngine::TakeKeyboardFocus() const
{
    WebKitWebView* view = AsWebView(m_nativeView);
    if (!view) {
        return false;
    }
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return true;
}

bool WebEngine::EndPageProcess() const
{
    WebKitWebView* view = AsWebView(m_nativeView);
    if (!view) {
        return false;
    }
    webkit_web_view_terminate_web_process(view);
    return true;
}
