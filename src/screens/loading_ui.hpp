#pragma once
// The loading screen: caps the frame rate, shows a random tip and loads the game scene in the
// background with a percentage and a progress bar.

#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/handle.hpp"
#include "platform/engine/routine.hpp"

namespace jf {

class Image;
class Text;

/// The only screen of the first scene.
class LoadingUI final : public Component {
public:
    /// The tips, all inactive in the scene; one is shown.
    std::vector<ObjectRef> tips;
    /// The progress bar.
    ComponentRef<Image> loadingImg;
    /// The percentage.
    ComponentRef<Text> loadingTxt;

    /// The progress at which the loader holds a loaded scene until it may switch to it.
    static constexpr float kHeldProgress = 0.9f;

    /// Starts loading the scene with build index `sceneIndex` (nothing in the game calls it).
    void LoadLevel(int sceneIndex);

    /// One frame of the loading display at progress `p` (0 to 1): the percentage, rounded, and
    /// the bar; a held scene fills the bar. True when the scene may be switched to.
    bool ShowProgress(float p);

protected:
    void Awake() override;
    void Start() override;

private:
    Routine LoadAsyncGame(int sceneIndex);
};

}  // namespace jf
