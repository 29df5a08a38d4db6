#pragma once

#include "ViewEditors/PvoWebView.h"

namespace TestSupport {

/// Lets the views give a page up after a short wait while it lives, so that a
/// test of a page that never answers does not wait the program's full bound.
class ScriptWaitBound
{
public:
    explicit ScriptWaitBound(unsigned int milliseconds) : m_old(PvoWebView::GetScriptWaitBound())
    {
        PvoWebView::SetScriptWaitBound(milliseconds);
    }
    ~ScriptWaitBound() { PvoWebView::SetScriptWaitBound(m_old); }
    ScriptWaitBound(const ScriptWaitBound&) = delete;
    ScriptWaitBound& operator=(const ScriptWaitBound&) = delete;

private:
    unsigned int m_old;
};

} // namespace TestSupport
