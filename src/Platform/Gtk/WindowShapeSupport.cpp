/*
 * Asks GDK whether the window's display supports shaped windows, using the default display when
 * the window has no widget yet.
 */
#include "Platform/Gtk/WindowShapeSupport.h"

#include <gtk/gtk.h>
#include <wx/window.h>

bool WindowShapeSupport::IsAvailable(const wxWindow& window)
{
    GtkWidget* widget = window.GetHandle();
    GdkDisplay* display = widget != nullptr ? gtk_widget_get_display(widget) : gdk_display_get_default();
    return display != nullptr && gdk_display_supports_shapes(display);
}
