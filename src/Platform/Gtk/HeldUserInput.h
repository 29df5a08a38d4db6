#pragma once

/// Keeps the user's input waiting while the program waits for the HTML
/// engine. While an object lives, keys, mouse buttons, scrolling, touches
/// and requests to close a window are kept instead of handled, and the
/// toolkit's queued events (posted commands, deferred calls) wait too;
/// everything else goes on: timers, drawing, the engine's answers. When the
/// last object goes, the kept input is handed back in the order it came and
/// the queued events run. So a click or a key that comes while one command
/// waits runs after that command, never inside it.
class HeldUserInput
{
public:
    HeldUserInput();
    ~HeldUserInput();
    HeldUserInput(const HeldUserInput&) = delete;
    HeldUserInput& operator=(const HeldUserInput&) = delete;

    /// Runs the main loop one step at a time until done is true.
    void RunUntil(const volatile bool& done);

    /// Whether input is being held now.
    static bool IsHolding();
};
