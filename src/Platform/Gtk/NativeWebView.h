#pragma once

// The HTML view derives from the toolkit's own WebKit backend so that the
// backend's events come from the view itself and travel to its parent. The
// backend class is named only here, so that the views above never see which
// engine sits underneath.
#include <wx/gtk/webview_webkit.h>

/// The toolkit's web view on this platform's HTML engine.
using NativeWebView = wxWebViewWebKit;
