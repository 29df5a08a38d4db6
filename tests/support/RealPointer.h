#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "ViewEditors/PvoWebView.h"

namespace TestSupport {

/// The X server's own pointer, moved and pressed through its test
/// extension, so that the toolkit (its drag and drop above all) sees the
/// user's pointer. Places are in the view's widget coordinates.
class RealPointer
{
public:
    explicit RealPointer(PvoWebView* view)
        : m_widget(GTK_WIDGET(view->GetNativeBackend())),
          m_display(GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(m_widget)))
    {
        m_begin = g_signal_connect(m_widget, "drag-begin",
                                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* context, gpointer data) {
                                       auto* self = static_cast<RealPointer*>(data);
                                       ++self->m_drags;
                                       self->m_context = context;
                                   }),
                                   this);
        m_end = g_signal_connect(m_widget, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer data) {
                                     auto* self = static_cast<RealPointer*>(data);
                                     ++self->m_drops;
                                     self->m_context = nullptr;
                                 }),
                                 this);
    }

    ~RealPointer()
    {
        g_signal_handler_disconnect(m_widget, m_begin);
        g_signal_handler_disconnect(m_widget, m_end);
    }

    RealPointer(const RealPointer&) = delete;
    RealPointer& operator=(const RealPointer&) = delete;

    /// How many drags the toolkit has begun from the view, and ended.
    int DragsBegun() const { return m_drags; }
    int DragsEnded() const { return m_drops; }
    /// Whether the drag under way has been told by the place under the
    /// pointer that it takes the drop; a release before then drops nothing.
    bool DropTaken() const { return m_context && gdk_drag_context_get_selected_action(m_context) != 0; }

    /// Whether the server has the test extension (an X11 display).
    bool Available() const
    {
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        return GDK_IS_X11_DISPLAY(gtk_widget_get_display(m_widget)) &&
               XTestQueryExtension(m_display, &event, &error, &major, &minor);
    }

    void MoveTo(double x, double y)
    {
        gint ox = 0;
        gint oy = 0;
        gdk_window_get_origin(gtk_widget_get_window(m_widget), &ox, &oy);
        XTestFakeMotionEvent(m_display, -1, ox + static_cast<int>(x), oy + static_cast<int>(y), CurrentTime);
        XFlush(m_display);
    }

    void Press()
    {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XFlush(m_display);
    }

    void Release()
    {
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

private:
    GtkWidget* m_widget;
    Display* m_display;
    gulong m_begin = 0;
    gulong m_end = 0;
    int m_drags = 0;
    int m_drops = 0;
    GdkDragContext* m_context = nullptr;
};

} // namespace TestSupport
