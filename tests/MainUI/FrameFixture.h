#pragma once

#include <deque>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>

#include "MainUI/FileChooser.h"
#include "MainUI/MainFrame.h"
#include "Tabs/ContentTab.h"
#include "Tabs/TabManager.h"
#include "support/DialogDriver.h"
#include "support/EngineWait.h"

using TestSupport::DialogAnswerer;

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
        FileChooser::SetMultiAnswerer([this](const FileChooser::Request& request) {
            m_requests.push_back(request);
            if (m_pathLists.empty()) {
                return wxArrayString();
            }
            wxArrayString paths = m_pathLists.front();
            m_pathLists.pop_front();
            return paths;
        });
    }

    void TearDown() override
    {
        if (m_frame) {
            m_frame->Destroy();
            wxTheApp->Yield(true);
        }
        FileChooser::SetAnswerer({});
        FileChooser::SetMultiAnswerer({});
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
    std::deque<wxArrayString> m_pathLists; // answers of the choosers of several files, in order
    std::vector<FileChooser::Request> m_requests;
    MainFrame* m_frame = nullptr;
};
