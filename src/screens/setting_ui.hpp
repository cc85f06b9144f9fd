#pragma once
// The settings panel: the sound-effect and music switches, in a home variant (opened from the
// home screen and the level selection) and an in-game variant (opened from the HUD) whose
// buttons resume the level, restart it or leave it for the level selection.

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"

namespace jf {

class AnimatedButton;
class RectTransform;
class Registry;

/// Registers SettingUI and RateUI (called by `RegisterScreenRegistryAndHud`, before the screen
/// registry that names them).
void RegisterSettingAndRating(Registry& registry);

/// The settings screen, reached through the screen registry. It is an overlay: nothing pauses
/// while it is open, and in a level the play goes on underneath.
class SettingUI final : public Component {
public:
    /// Where the panel starts its slide and where it leaves to (anchored position).
    static constexpr float kPopupStartX = 24.0f;
    static constexpr float kPopupOutY = 1500.0f;
    /// Where the panel lands (anchored y).
    static constexpr float kPopupShownY = 67.0f;
    /// Seconds of the slide in and of the slide out.
    static constexpr float kSlideSeconds = 0.5f;

    // Designer-set.
    /// Shown while sound effects are on.
    ObjectRef soundOn;
    /// Shown while sound effects are off.
    ObjectRef soundOff;
    /// Shown while music is on.
    ObjectRef musicOn;
    /// Shown while music is off.
    ObjectRef musicOff;
    /// The controls of the home variant.
    ObjectRef home;
    /// The controls of the in-game variant.
    ObjectRef ingame;
    /// The panel that slides in.
    ComponentRef<RectTransform> popup;
    /// The in-game variant's resume button, which Escape and the controller's Start press.
    ComponentRef<AnimatedButton> resumeBtn;

    /// Opens the panel: slides it in and shows the switches as stored; `isHome` picks the
    /// home controls, otherwise the in-game ones.
    void OnStart(bool isHome);
    /// Flips the stored sound switch (1 becomes 0, anything else 1) and applies it at once.
    void PressedSoundBtn();
    /// Flips the stored music switch the same way and applies it at once.
    void PressedMusicBtn();
    /// Back to the level: switches the screen off at once.
    void PressedResume();
    /// Plays the level again from its start, through the fade.
    void PressedRestart();
    /// Leaves the level for the level selection, through the fade.
    void PressedLevel();
    /// Slides the panel out and switches the screen off.
    void PressedBackBtn();
    /// Closes the in-game variant as its resume button does (Escape, the controller's Start).
    void CloseByKey();

    /// True while the screen is on.
    bool isOpen() const;
    /// True while the in-game controls are the ones shown.
    bool isIngame() const { return !homeVariant; }

protected:
    void OnDisable() override;

private:
    void UpdateSoundIndicators();
    void UpdateMusicIndicators();

    bool homeVariant = true;
    /// The control the keys had chosen before the panel took them; they go back to it.
    ObjectRef selectedBefore;
};

}  // namespace jf
