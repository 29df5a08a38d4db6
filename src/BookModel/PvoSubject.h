#pragma once

#include <vector>
#include <wx/object.h>

class PvoObserver;

/// Announces changes to the observers attached to it, in order of attachment.
/// Observers are not owned; there is no detach.
class PvoSubject : public wxObject
{
public:
    /// Calls every observer with this subject and the data.
    virtual void Notify(void* data);
    /// Appends the observer; null is ignored, the same one twice is called twice.
    void Attach(PvoObserver* observer);

private:
    std::vector<PvoObserver*> m_observers;
};
