#pragma once
// The rate-the-game prompt the win screen opens on the tenth level won: a row of stars that
// light up to the one pressed, and two buttons that close it.

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace jf {

class Registry;
class Transform;

/// Registers RateUI (called by `RegisterSettingAndRating`).
void RegisterRateUI(Registry& registry);

/// The rate prompt, reached through the screen registry. It opens over the win screen and is
/// independent of it; the stars chosen are only shown, never recorded.
class RateUI final : public Component {
public:
    /// Seconds of the scale in and of the scale out.
    static constexpr float kScaleSeconds = 0.2f;

    // Designer-set.
    /// The panel that scales in.
    Ref<Transform> popup;
    /// The lit stars, from the first.
    std::vector<ObjectRef> stars;

    /// Opens the prompt: the panel scales to full size from whatever scale it has.
    void OnStart();
    /// Lights stars 1 to `index` and puts the others out.
    void Star(int index);
    /// Closes the prompt and, when the game has a store page, opens it.
    void PressedOk();
    /// Closes the prompt.
    void PressNo();

protected:
    void OnDisable() override;

private:
    void Close();

    bool closing = false;
    /// The control the keys had chosen before the prompt took them; they go back to it.
    ObjectRef selectedBefore;
};

}  // namespace jf
