#pragma once

class wxWindow;

/// Gives a control without a native window of its own an erase event just
/// before GTK draws it. GTK draws a label or an image straight onto its
/// parent's surface, and the toolkit sends erase events only to windows that
/// own a surface, so without this hook such a control could never paint
/// anything under itself. The event carries a device context whose origin is
/// the control's top-left corner; a handler that skips the event leaves the
/// parent's drawing as it is. The hook lives inside the control it serves and
/// disconnects itself when it goes, before the control's native widget does.
class WindowlessEraseHook
{
public:
    WindowlessEraseHook() = default;
    ~WindowlessEraseHook();
    WindowlessEraseHook(const WindowlessEraseHook&) = delete;
    WindowlessEraseHook& operator=(const WindowlessEraseHook&) = delete;

    /// Starts sending the control erase events; call once its native widget
    /// exists. A second call, or a control without a widget, does nothing.
    void Attach(wxWindow* control);

private:
    void* m_widget = nullptr;
    unsigned long m_handlerId = 0;
};
