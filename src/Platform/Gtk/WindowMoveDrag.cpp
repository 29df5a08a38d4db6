#include "Platform/Gtk/WindowMoveDrag.h"

#include <gtk/gtk.h>
#include <wx/window.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace {

GtkWindow* NativeTopLevel(const wxWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr || !GTK_IS_WINDOW(widget)) {
        return nullptr;
    }
    return GTK_WINDOW(widget);
}

} // namespace

bool WindowMoveDrag::WindowCanMoveItself(const wxWindow& topLevel)
{
#ifdef GDK_WINDOWING_WAYLAND
    GtkWindow* native = NativeTopLevel(topLevel);
    GdkDisplay* display = native ? gtk_widget_get_display(GTK_WIDGET(native)) : gdk_display_get_default();
    if (display != nullptr && GDK_IS_WAYLAND_DISPLAY(display)) {
        return false;
    }
#else
    (void)topLevel;
#endif
    return true;
}

bool WindowMoveDrag::BeginWithWindowSystem(wxWindow& topLevel, const wxPoint& screenPoint)
{
    if (WindowCanMoveItself(topLevel)) {
        return false;
    }
    GtkWindow* native = NativeTopLevel(topLevel);
    if (native == nullptr) {
        return false;
    }
    // The compositor wants the time stamp of the press that starts the drag;
    // the toolkit is still inside the handler of that press.
    gtk_window_begin_move_drag(native, 1, screenPoint.x, screenPoint.y, gtk_get_current_event_time());
    return true;
}
