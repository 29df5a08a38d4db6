/*
 * Holds user input by replacing GDK's global event handler. While the nesting count is above zero,
 * HoldOrHandle copies input events into a list shared by the whole process and passes every other
 * event to GTK. Only the outermost object installs and restores the handler and suspends and
 * resumes wx's pending events; nested objects only count. When the last object goes, the copies
 * are put back on GDK's queue in the order they came.
 */
#include "Platform/Gtk/HeldUserInput.h"

#include <gtk/gtk.h>
#include <vector>
#include <wx/app.h>

namespace {

// Number of HeldUserInput objects alive.
int g_depth = 0;
// Copies owned here until they are put back on GDK's queue.
std::vector<GdkEvent*> g_held;

bool IsUserInput(const GdkEvent* event)
{
    switch (event->type) {
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
    case GDK_DELETE:
        return true;
    default:
        return false;
    }
}

void HandleNormally(GdkEvent* event, gpointer)
{
    gtk_main_do_event(event);
}

void HoldOrHandle(GdkEvent* event, gpointer)
{
    if (IsUserInput(event)) {
        // GDK frees the event after this returns.
        g_held.push_back(gdk_event_copy(event));
        return;
    }
    gtk_main_do_event(event);
}

} // namespace

HeldUserInput::HeldUserInput()
{
    if (g_depth++ > 0) {
        return;
    }
    gdk_event_handler_set(HoldOrHandle, nullptr, nullptr);
    if (wxTheApp) {
        wxTheApp->SuspendProcessingOfPendingEvents();
    }
}

HeldUserInput::~HeldUserInput()
{
    if (--g_depth > 0) {
        return;
    }
    // The normal handler goes back first: otherwise the events put back below would be caught and
    // held again.
    gdk_event_handler_set(HandleNormally, nullptr, nullptr);
    std::vector<GdkEvent*> held;
    held.swap(g_held);
    for (GdkEvent* event : held) {
        gdk_event_put(event);
        gdk_event_free(event);
    }
    if (wxTheApp) {
        wxTheApp->ResumeProcessingOfPendingEvents();
        // Wakes the idle loop so that the resumed pending events run even when no other event
        // arrives.
        wxTheApp->WakeUpIdle();
    }
}

void HeldUserInput::RunUntil(const volatile bool& done)
{
    while (!done) {
        // A blocking iteration dispatches at least one source; done is set by a callback that runs
        // inside it.
        g_main_context_iteration(nullptr, TRUE);
    }
}

bool HeldUserInput::IsHolding()
{
    return g_depth > 0;
}
