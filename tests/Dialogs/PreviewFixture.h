#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ViewEditors/PvoWebView.h"
#include "support/EngineWait.h"
#include "support/TestSupport.h"

/// Files of every kind a preview meets, made by the test in its own folder,
/// and a way to ask a real HTML view what it rendered.
class PreviewFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_frame) {
            m_frame->Destroy();
            wxTheApp->Yield(true);
        }
    }

    /// A shown frame holding an HTML view and an info line, for previews made outside a dialog.
    void MakeViewFrame()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "preview", wxDefaultPosition, wxSize(500, 450));
        m_view = new PvoWebView(m_frame, wxID_ANY);
        m_info = new wxStaticText(m_frame, wxID_ANY, "");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_view, 1, wxEXPAND);
        sizer->Add(m_info, 0, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
    }

    /// A picture of the size written in the format of the extension (png, jpg, bmp...).
    wxString WriteImage(const wxString& name, int width, int height)
    {
        const wxString path = m_folder.Join(name);
        wxFileName::Mkdir(wxFileName(path).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 200, 40, 40);
        const wxString lower = name.Lower();
        const wxBitmapType type = lower.EndsWith(".jpg") || lower.EndsWith(".jpeg") ? wxBITMAP_TYPE_JPEG
                                  : lower.EndsWith(".bmp")                          ? wxBITMAP_TYPE_BMP
                                                                                    : wxBITMAP_TYPE_PNG;
        EXPECT_TRUE(image.SaveFile(path, type)) << path;
        return path;
    }

    /// A file holding exactly these bytes (an SVG text, a damaged image, nothing at all).
    wxString WriteFile(const wxString& name, const std::string& bytes)
    {
        const wxString path = m_folder.Join(name);
        TestSupport::WriteBytes(path, bytes);
        return path;
    }

    /// Runs the script in the view until it answers the expected text; the
    /// last answer when it never did.
    static wxString WaitForScript(wxWebView& view, const wxString& script, const wxString& expected)
    {
        wxString answer;
        TestSupport::WaitFor([&] {
            answer.clear();
            view.RunScript(script, &answer);
            return answer == expected;
        });
        return answer;
    }

    /// The natural width the view's first image decoded to, once it is the expected one.
    static wxString WaitForImageWidth(wxWebView& view, int expected)
    {
        return WaitForScript(view,
                             "document.images.length ? String(document.images[0].naturalWidth) : 'none'",
                             wxString::Format("%d", expected));
    }

    TestSupport::ScopedTempDir m_folder;
    wxFrame* m_frame = nullptr;
    PvoWebView* m_view = nullptr;
    wxStaticText* m_info = nullptr;
};
