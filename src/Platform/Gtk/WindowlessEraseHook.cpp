#include "Platform/Gtk/WindowlessEraseHook.h"

#include <gtk/gtk.h>
#include <wx/dc.h>
#include <wx/dcgraph.h>
#include <wx/event.h>
#include <wx/graphics.h>
#include <wx/window.h>

namespace {
// Runs before the widget's own drawing (the "draw" signal runs its class
// handler last), so whatever the erase handler paints ends up underneath.
gboolean SendEraseBeforeDraw(GtkWidget*, cairo_t* cairo, gpointer data)
{
    auto* control = static_cast<wxWindow*>(data);
    cairo_save(cairo);
    {
        // GTK has already moved the origin to the widget's allocation and
        // clipped to the part that needs drawing.
        wxGCDC dc(wxGraphicsContext::CreateFromNative(cairo));
        wxEraseEvent event(control->GetId(), &dc);
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }
    cairo_restore(cairo);
    return FALSE;
}
} // namespace

WindowlessEraseHook::~WindowlessEraseHook()
{
    if (m_widget != nullptr && m_handlerId != 0) {
        g_signal_handler_disconnect(m_widget, m_handlerId);
    }
}

void WindowlessEraseHook::Attach(wxWindow* control)
{
    if (m_widget != nullptr || control == nullptr) {
        return;
    }
    GtkWidget* widget = static_cast<GtkWidget*>(control->GetHandle());
    if (widget == nullptr) {
        return;
    }
    m_widget = widget;
    m_handlerId = g_signal_connect(widget, "draw", G_CALLBACK(SendEraseBeforeDraw), control);
}
