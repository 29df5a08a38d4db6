#pragma once

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/ctrlsub.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

// Helpers that drive real dialogs in their real modal loops, the way a user
// acts on a dialog on screen.
namespace TestSupport {

/// How long a driven modal dialog may stay open before the test fails.
const long ModalTimeoutMs = 10000;

/// Ends a modal loop that the test failed to end, so a broken dialog fails
/// the test instead of hanging the run.
class ModalWatchdog : public wxTimer
{
public:
    void Arm(wxDialog* dialog)
    {
        m_dialog = dialog;
        StartOnce(ModalTimeoutMs);
    }
    void Notify() override
    {
        ADD_FAILURE() << "the modal dialog was still open after " << ModalTimeoutMs << " ms";
        if (m_dialog && m_dialog->IsModal()) {
            m_dialog->EndModal(wxID_ABORT);
        }
    }

private:
    wxDialog* m_dialog = nullptr;
};

/// Drives the dialogs shown modally while it lives. Each dialog that is not
/// a message box runs the next queued action inside its real modal loop (a
/// dialog with no action left is cancelled); message boxes are never shown:
/// their texts are recorded and they answer OK.
class ModalDriver : public wxModalDialogHook
{
public:
    using Action = std::function<void(wxDialog&)>;

    ModalDriver() { Register(); }
    explicit ModalDriver(Action action) : ModalDriver() { Queue(std::move(action)); }
    ~ModalDriver() override { Unregister(); }

    /// Queues the action for the next dialog that is not a message box.
    void Queue(Action action) { m_actions.push_back(std::move(action)); }
    /// The texts of the message boxes shown so far, in order.
    const std::vector<wxString>& Messages() const { return m_messages; }
    /// The captions of those message boxes.
    const std::vector<wxString>& Captions() const { return m_captions; }
    void ClearMessages()
    {
        m_messages.clear();
        m_captions.clear();
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* message = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            m_messages.push_back(message->GetMessage());
            m_captions.push_back(message->GetTitle());
            return wxID_OK;
        }
        m_open.push_back(dialog);
        m_watchdog.Arm(dialog);
        Action action;
        if (!m_actions.empty()) {
            action = std::move(m_actions.front());
            m_actions.pop_front();
        }
        dialog->CallAfter([dialog, action] {
            if (action) {
                action(*dialog);
            } else if (dialog->IsModal()) {
                dialog->EndModal(wxID_CANCEL);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (!m_open.empty() && m_open.back() == dialog) {
            m_open.pop_back();
        }
        if (m_open.empty()) {
            m_watchdog.Stop();
        } else {
            m_watchdog.Arm(m_open.back());
        }
    }

private:
    std::deque<Action> m_actions;
    std::vector<wxDialog*> m_open;
    std::vector<wxString> m_messages;
    std::vector<wxString> m_captions;
    ModalWatchdog m_watchdog;
};

/// Shows the dialog modally and runs the action inside its loop; the dialog's result.
inline int ShowModalDriven(wxDialog& dialog, std::function<void(wxDialog&)> action)
{
    ModalDriver driver(std::move(action));
    return dialog.ShowModal();
}

/// What the toolkit sends when the user picks the item at the index (-1: a cleared selection).
inline void Pick(wxControlWithItems* control, wxEventType type, int index)
{
    if (index >= 0) {
        control->SetSelection(index);
    }
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(index);
    if (index >= 0) {
        event.SetString(control->GetString(static_cast<unsigned>(index)));
    }
    control->ProcessWindowEvent(event);
}

/// A click on the dialog's button of that identifier.
inline void Click(wxDialog& dialog, wxWindowID id)
{
    wxWindow* button = dialog.FindWindow(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

/// Types the text into the cell's editor and leaves the editor open, as a
/// user who clicks a button before pressing Enter does.
inline void TypeIntoGridCell(wxGrid& grid, int row, int col, const wxString& text)
{
    grid.SetGridCursor(row, col);
    grid.EnableCellEditControl();
    ASSERT_TRUE(grid.IsCellEditControlShown());
    wxGridCellEditor* editor = grid.GetCellEditor(row, col);
    auto* field = wxDynamicCast(editor->GetControl(), wxTextCtrl);
    editor->DecRef();
    ASSERT_NE(field, nullptr);
    field->SetValue(text);
}

/// The three ways a user ends a dialog.
enum class Ending { Ok, CloseBox, Cancel };

inline void End(wxDialog& dialog, Ending ending)
{
    switch (ending) {
    case Ending::Ok:
        Click(dialog, wxID_OK);
        break;
    case Ending::CloseBox:
        dialog.Close();
        break;
    case Ending::Cancel:
        Click(dialog, wxID_CANCEL);
        break;
    }
}

/// Destroys a dialog the way its opener does, and lets the toolkit finish.
struct DialogDeleter {
    void operator()(wxDialog* dialog) const
    {
        dialog->Destroy();
        wxTheApp->Yield(true);
    }
};
template <class T> using DialogPtr = std::unique_ptr<T, DialogDeleter>;

} // namespace TestSupport
