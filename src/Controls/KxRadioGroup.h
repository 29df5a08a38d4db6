#pragma once

#include <cstddef>
#include <vector>

class KxRadioButton;

/// The buttons of one `KxRadioButton` group, of which at most one is
/// selected. Owned by whoever builds the buttons (it must not be copied);
/// buttons and group may go in either order: a button leaves its group when
/// it is destroyed, and a group releases its buttons when it is.
class KxRadioGroup
{
public:
    KxRadioGroup() = default;
    ~KxRadioGroup();
    KxRadioGroup(const KxRadioGroup&) = delete;
    KxRadioGroup& operator=(const KxRadioGroup&) = delete;

    /// Adds the button (once); answers its index, which stays its own.
    int Add(KxRadioButton* button);
    /// Takes the button out; the selection is lost when it was the selected one.
    void Remove(KxRadioButton* button);

    /// Selects the button at the index and deselects the previous one, both
    /// repainted; -1 or an index without a button selects none.
    void Select(int index);
    /// The selected button's index, or -1.
    int GetSelection() const { return m_selected; }
    /// The button at the index, or null.
    KxRadioButton* GetButton(int index) const;
    /// How many indices have been handed out.
    size_t GetCount() const { return m_buttons.size(); }

private:
    std::vector<KxRadioButton*> m_buttons;   // a removed button leaves a null slot
    int m_selected = -1;
};
