#pragma once
// The pipes that work the HUD's two context buttons (the open-door button of a goal pipe and
// the troll button of a trick pipe), as the player and the HUD reach them. The pipes themselves
// are level objects; the core and the screens know them only through these two views.

namespace jf {

/// A pipe that shows one of the HUD's context buttons while the player stands on it.
class IContextButtonPipe {
public:
    virtual ~IContextButtonPipe() = default;
    /// The player's contact with the pipe ended: hides the button the pipe shows, if it shows one.
    virtual void PlayerLeft() = 0;
};

/// The level's trick pipe, which the HUD's troll button works.
class ITrollButtonPipe {
public:
    virtual ~ITrollButtonPipe() = default;
    /// The troll button was pressed: marks the press on the pipe and activates it.
    virtual void ClickTrollBtn() = 0;
    /// True when standing on the pipe shows the troll button.
    virtual bool ShowsTrollBtn() const = 0;
};

}  // namespace jf
