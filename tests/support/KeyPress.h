#pragma once

#include <gtk/gtk.h>

#include <wx/window.h>

#include "ViewEditors/PvoWebView.h"

namespace TestSupport {

/// Presses and releases the key in the widget's window as the keyboard would.
inline void SendKey(GtkWidget* widget, guint keyval, GdkModifierType modifiers)
{
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
    for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.state = modifiers;
        event->key.keyval = keyval;
        event->key.hardware_keycode = count > 0 ? keys[0].keycode : 0;
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    g_free(keys);
}

/// Presses and releases the key in the view as the keyboard would.
inline void PressKey(PvoWebView* view, guint keyval, GdkModifierType modifiers = GdkModifierType(0))
{
    GtkWidget* widget = GTK_WIDGET(view->GetNativeBackend());
    gtk_widget_grab_focus(widget);
    SendKey(widget, keyval, modifiers);
}

/// Presses and releases the key in the top-level window, which hands it to
/// whatever has the keyboard focus there, as a key typed by the user.
inline void PressKeyInWindow(wxWindow* topLevel, guint keyval, GdkModifierType modifiers = GdkModifierType(0))
{
    SendKey(topLevel->GetHandle(), keyval, modifiers);
}

} // namespace TestSupport
