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
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

/// Helpers that act on modal dialogs the way a user on screen would: in the
/// dialog's own modal loop, with a watchdog that ends a loop the test failed
/// to end, so a broken dialog fails its test instead of hanging the run.
namespace TestSupport {

const long ModalTimeoutMs = 10000;

/// Ends the dialog's modal loop with wxID_ABORT, failing the test, when it is
/// still running after ModalTimeoutMs.
class Watchdog : public wxTimer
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
        watchdog = std::make_unique<Watchdog>();
        watchdog->Arm(dialog);
        dialog->CallAfter([dialog, action] { action(*dialog); });
    }
    /// The loop of the dialog ended.
    void Ended(wxDialog* dialog) { m_watchdogs.erase(dialog); }

private:
    std::map<wxDialog*, std::unique_ptr<Watchdog>> m_watchdogs;
};

/// Runs the action inside the modal loop of every dialog shown while it lives.
class ModalDriver : public wxModalDialogHook
{
public:
    explicit ModalDriver(std::function<void(wxDialog&)> action) : m_action(std::move(action)) { Register(); }
    ~ModalDriver() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_watch.RunInLoop(dialog, m_action);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override { m_watch.Ended(dialog); }

private:
    std::function<void(wxDialog&)> m_action;
    ModalWatch m_watch;
};

/// Shows the dialog modally with the action run inside its loop; its result.
inline int ShowModalDriven(wxDialog& dialog, std::function<void(wxDialog&)> action)
{
    ModalDriver driver(std::move(action));
    return dialog.ShowModal();
}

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

/// What the toolkit sends when the user picks the item at the index.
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
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

enum class Ending { Ok, CloseBox, Cancel };

/// Ends the dialog by OK, its close box or Cancel.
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

/// Destroys a dialog and lets the toolkit finish with it.
struct DialogDeleter {
    void operator()(wxDialog* dialog) const
    {
        dialog->Destroy();
        wxTheApp->Yield(true);
    }
};
template <class T> using DialogPtr = std::unique_ptr<T, DialogDeleter>;

} // namespace TestSupport
