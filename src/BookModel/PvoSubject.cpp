#include "BookModel/PvoSubject.h"

#include "BookModel/PvoObserver.h"

void PvoSubject::Notify(void* data)
{
    // An observer may attach another while it is called; iterate by index.
    for (size_t i = 0; i < m_observers.size(); ++i) {
        m_observers[i]->OnSubjectNotify(this, data);
    }
}

void PvoSubject::Attach(PvoObserver* observer)
{
    if (observer != nullptr) {
        m_observers.push_back(observer);
    }
}
