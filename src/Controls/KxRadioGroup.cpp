/*
 * Keeps a group's buttons in a vector whose slot index is each button's lasting identity, plus the
 * selected index. Removing a button nulls its slot instead of erasing it, so later buttons keep
 * their indices, and the destructor tells every button still in a slot to leave the group.
 */
#include "Controls/KxRadioGroup.h"

#include <algorithm>

#include "Controls/KxRadioButton.h"

KxRadioGroup::~KxRadioGroup()
{
    for (KxRadioButton* button : m_buttons) {
        if (button != nullptr) {
            button->LeaveGroup();
        }
    }
}

int KxRadioGroup::Add(KxRadioButton* button)
{
    auto found = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (found != m_buttons.end()) {
        return static_cast<int>(found - m_buttons.begin());
    }
    m_buttons.push_back(button);
    return static_cast<int>(m_buttons.size()) - 1;
}

void KxRadioGroup::Remove(KxRadioButton* button)
{
    auto found = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (found == m_buttons.end()) {
        return;
    }
    if (m_selected == found - m_buttons.begin()) {
        m_selected = -1;
    }
    *found = nullptr;
}

KxRadioButton* KxRadioGroup::GetButton(int index) const
{
    return index >= 0 && index < static_cast<int>(m_buttons.size()) ? m_buttons[index] : nullptr;
}

void KxRadioGroup::Select(int index)
{
    KxRadioButton* previous = GetButton(m_selected);
    KxRadioButton* next = GetButton(index);
    if (previous != nullptr && previous != next) {
        previous->ShowSelected(false);
    }
    // An index that is out of range or names an emptied slot records -1, so GetSelection never
    // reports a button that is not there.
    m_selected = next != nullptr ? index : -1;
    if (next != nullptr) {
        next->ShowSelected(true);
    }
}
