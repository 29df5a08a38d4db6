#pragma once

#include <wx/object.h>

class PvoSubject;

/// Hears the changes a subject announces.
class PvoObserver : public wxObject
{
public:
    /// Called synchronously by the subject, with the data it passed to Notify.
    virtual void OnSubjectNotify(PvoSubject* subject, void* data) = 0;
};
