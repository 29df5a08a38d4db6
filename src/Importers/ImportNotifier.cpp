#include "Importers/ImportNotifier.h"

#include <atomic>
#include <deque>

namespace {

// Without a window to show them in, the last few messages are kept so that a
// debugger or a later caller can still find out why an import was refused.
class KeepingNotifier : public ImportNotifier
{
public:
    void ShowMessage(const wxString& text, const wxString& caption) override
    {
        m_messages.push_back(caption.empty() ? text : caption + ": " + text);
        while (m_messages.size() > KeptCount) {
            m_messages.pop_front();
        }
    }

private:
    static constexpr size_t KeptCount = 16;
    std::deque<wxString> m_messages;
};

KeepingNotifier& DefaultNotifier()
{
    static KeepingNotifier notifier;
    return notifier;
}

std::atomic<ImportNotifier*> installed {nullptr};

} // namespace

ImportNotifier* ImportNotifier::SetCurrent(ImportNotifier* notifier)
{
    return installed.exchange(notifier);
}

ImportNotifier& ImportNotifier::GetCurrent()
{
    ImportNotifier* notifier = installed.load();
    return notifier != nullptr ? *notifier : DefaultNotifier();
}
