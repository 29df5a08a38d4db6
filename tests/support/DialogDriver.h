#pragma once

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <map>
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

/// Watchdogs for the modal loops that are running, nested ones included.
class ModalWatch
{
public:
    /// Lets the dialog's loop run and runs the action inside it, from the loop.
    void RunInLoop(wxDialog* dialog, std::function<void(wxDialog&)> action)
    {
        auto& watchdog = m_watchdogs[dialog];
        watchdog = std::make_unique<ModalWatchdog>();
        watchdog->Arm(dialog);
        dialog->CallAfter([dialog, action] { action(*dialog); });
    }
    /// The loop of the dialog ended.
    void Ended(wxDialog* dialog) { m_watchdogs.erase(dialog); }

private:
    std::map<wxDialog*, std::unique_ptr<ModalWatchdog>> m_watchdogs;
};

/// Answers every modal dialog in place of a person: message boxes and the
/// other dialogs are never shown; each gets the next queued answer, or OK
/// (Cancel for dialogs that are not message boxes) when the queue is empty.
/// A dialog whose own handlers are under test is queued with QueueInLoop and
/// runs in its real modal loop. Records the text of every message box.
class DialogAnswerer : public wxModalDialogHook
{
public:
    /// Runs on the dialog before its answer is returned; answers its result,
    /// or wxID_NONE to let the dialog run.
    using Action = std::function<int(wxDialog&)>;

    DialogAnswerer() { Register(); }
    ~DialogAnswerer() override { Unregister(); }

    /// Queues the id the next dialog returns (wxID_YES, wxID_NO, wxID_CANCEL, wxID_OK).
    void Queue(int answer)
    {
        m_actions.push_back([answer](wxDialog&) { return answer; });
    }
    /// Queues an action for the next dialog.
    void Queue(Action action) { m_actions.push_back(std::move(action)); }
    /// Queues an action that the next dialog runs inside its own modal loop;
    /// the action ends the dialog as a user would (or the watchdog does).
    void QueueInLoop(std::function<void(wxDialog&)> action)
    {
        m_actions.push_back([this, action](wxDialog& dialog) {
            m_watch.RunInLoop(&dialog, action);
            return static_cast<int>(wxID_NONE);
        });
    }

    const std::vector<wxString>& Messages() const { return m_messages; }
    wxString LastMessage() const { return m_messages.empty() ? wxString() : m_messages.back(); }
    void ClearMessages() { m_messages.clear(); }
    /// Drops the answers no dialog has taken.
    void ClearQueue() { m_actions.clear(); }
    /// How many dialogs were shown, message boxes included.
    int DialogCount() const { return m_dialogs; }

protected:
    int Enter(wxDialog* dialog) override
    {
        ++m_dialogs;
        auto* message = dynamic_cast<wxMessageDialogBase*>(dialog);
        if (message) {
            m_messages.push_back(message->GetMessage());
        }
        if (!m_actions.empty()) {
            Action action = std::move(m_actions.front());
            m_actions.pop_front();
            return action(*dialog);
        }
        return message ? wxID_OK : wxID_CANCEL;
    }
    void Exit(wxDialog* dialog) override { m_watch.Ended(dialog); }

private:
    std::deque<Action> m_actions;
    std::vector<wxString> m_messages;
    int m_dialogs = 0;
    ModalWatch m_watch;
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
