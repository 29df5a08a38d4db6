#pragma once

#include <string>
#include <webkit2/webkit2.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>
#include <wx/webview.h>
#include <wx/window.h>

#include "support/EngineWait.h"

namespace TestSupport {

namespace Detail {

struct EngineSnapshot
{
    std::string path;
    bool done = false;
    bool saved = false;
};

inline void OnEngineSnapshot(GObject* source, GAsyncResult* result, gpointer data)
{
    auto* request = static_cast<EngineSnapshot*>(data);
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (surface != nullptr) {
        request->saved = cairo_surface_write_to_png(surface, request->path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    request->done = true;
}

} // namespace Detail

/// The folder of the test program, where artifacts go.
inline wxString ArtifactFolder()
{
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

/// Saves the engine's picture of the page it shows as a PNG; false when it gave none.
inline bool SaveEngineShot(wxWebView& view, const wxString& path)
{
    Detail::EngineSnapshot request;
    request.path = path.utf8_string();
    webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(view.GetNativeBackend()), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, Detail::OnEngineSnapshot, &request);
    return WaitFor([&request] { return request.done; }) && request.saved;
}

/// Saves what the window shows as a PNG beside the test program, an artifact
/// a reader can look at. The engine draws its page outside the toolkit's
/// reach, so the page is put in from the engine's own picture.
inline void SaveWindowShot(wxWindow& window, const wxString& name, wxWebView* page = nullptr)
{
    window.Raise();
    window.Update();
    wxTheApp->Yield(true);
    const wxRect area = window.GetScreenRect();
    wxBitmap shot(area.GetWidth(), area.GetHeight());
    {
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, area.GetWidth(), area.GetHeight(), &screen, area.GetX(), area.GetY());
        const wxString pagePath = ArtifactFolder() + "/." + name + ".page.png";
        if (page && SaveEngineShot(*page, pagePath)) {
            wxImage picture(pagePath, wxBITMAP_TYPE_PNG);
            if (picture.IsOk()) {
                const wxPoint at = page->GetScreenPosition() - area.GetTopLeft();
                memory.DrawBitmap(wxBitmap(picture), at);
            }
            wxRemoveFile(pagePath);
        }
    }
    shot.SaveFile(ArtifactFolder() + "/" + name, wxBITMAP_TYPE_PNG);
    std::cout << "[ ARTIFACT ] " << (ArtifactFolder() + "/" + name).utf8_string() << std::endl;
}

} // namespace TestSupport
