#pragma once

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "MainUI/FileChooser.h"
#include "MainUI/MainFrame.h"
#include "Tabs/ContentTab.h"
#include "Tabs/TabManager.h"
#include "support/EngineWait.h"

/// Answers every modal dialog in place of a person: message boxes and the
/// other dialogs are never shown; each gets the next queued answer, or OK
/// (Cancel for dialogs that are not message boxes) when the queue is empty.
/// Records the text of every message box.
class DialogAnswerer : public wxModalDialogHook
{
public:
    /// Runs on the dialog before its answer is returned; answers its result.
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
    void Exit(wxDialog*) override {}

private:
    std::deque<Action> m_actions;
    std::vector<wxString> m_messages;
    int m_dialogs = 0;
};

/// A tab showing a page that cannot be stored, as when the engine stops answering.
class UnstorableTab : public ContentTab
{
public:
    using ContentTab::ContentTab;
    bool SaveContent() override { return false; }
    bool HasStorablePage() const override { return true; }
};

/// A main frame as the program builds it, with dialogs and file choosers
/// answered by the test.
class FrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FileChooser::SetAnswerer([this](const FileChooser::Request& request) {
            m_requests.push_back(request);
            if (m_paths.empty()) {
                return wxString();
            }
            wxString path = m_paths.front();
            m_paths.pop_front();
            return path;
        });
    }

    void TearDown() override
    {
        if (m_frame) {
            m_frame->Destroy();
            wxTheApp->Yield(true);
        }
        FileChooser::SetAnswerer({});
    }

    /// A new main frame, shown, with the program's geometry.
    void MakeFrame()
    {
        m_frame = new MainFrame(nullptr, 1000, "frame", wxDefaultPosition, wxSize(1080, 600));
        m_frame->Show();
    }

    /// Sends a command event to the frame as its control would.
    void Send(int id, wxEventType type)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(static_cast<wxWindow*>(m_frame));
        m_frame->GetEventHandler()->ProcessEvent(event);
    }

    /// Waits until the frame has the given number of chapter tabs.
    bool WaitForTabs(unsigned count)
    {
        return TestSupport::WaitFor([&] { return m_frame->GetTabManager()->GetTabCount() == count; });
    }

    DialogAnswerer m_dialogs;
    std::deque<wxString> m_paths;   // answers of the file choosers, in order
    std::vector<FileChooser::Request> m_requests;
    MainFrame* m_frame = nullptr;
};
