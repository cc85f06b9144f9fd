// The designer fields of the sound manager, the effect manager, the block-break effect and the
// frame-rate overlay, as scene and template files name them.

#include "core/game_registry.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"
#include "services/fragment_shower.hpp"
#include "services/show_fps.hpp"
#include "core/sound_and_audio_manager.hpp"
#include "core/vfx_manager.hpp"

namespace jf {

// Ties each component type to the name that scene and template files give it, and each listed
// field name to a pointer to the member it stands for. The names are plain strings: renaming a C++
// member does not change its string, and changing a string breaks the files that still use the old
// one. A new designer field needs a `Field` line of its own here.
void RegisterSoundAndEffects(Registry& r) {
    using S = SoundAndAudioManager;
    // The strings repeat the members' spelling exactly, `btn_Click` and `springActived` included,
    // so a content file has to match them letter for letter.
    r.Component<S>("SoundAndAudioManager")
        .Field("canDestroyOnLoad", &S::canDestroyOnLoad)
        .Field("bgSource", &S::bgSource)
        .Field("shortAudioSource", &S::shortAudioSource)
        .Field("mediumAudioSource", &S::mediumAudioSource)
        .Field("homeBG", &S::homeBG)
        .Field("ingameBG1", &S::ingameBG1)
        .Field("ingameBG2", &S::ingameBG2)
        .Field("btn_Click", &S::btn_Click)
        .Field("win", &S::win)
        .Field("lose", &S::lose)
        .Field("unlockCharacter", &S::unlockCharacter)
        .Field("rewardSuccess", &S::rewardSuccess)
        .Field("getReward", &S::getReward)
        .Field("stoneBreak", &S::stoneBreak)
        .Field("jump", &S::jump)
        .Field("fall", &S::fall)
        .Field("enemyGetHit", &S::enemyGetHit)
        .Field("bossDie", &S::bossDie)
        .Field("getCoin", &S::getCoin)
        .Field("gunShot", &S::gunShot)
        .Field("teleportActive", &S::teleportActive)
        .Field("getItem", &S::getItem)
        .Field("blockBreak", &S::blockBreak)
        .Field("blockSwitch", &S::blockSwitch)
        .Field("anvilAppear", &S::anvilAppear)
        .Field("bombActive", &S::bombActive)
        .Field("bombEnd", &S::bombEnd)
        .Field("springActived", &S::springActived)
        .Field("thunderAppear", &S::thunderAppear)
        .Field("ballRun", &S::ballRun)
        .Field("rocketAppear", &S::rocketAppear);
    r.Component<VFXManager>("VFXManager")
        .Field("canDestroyOnLoad", &VFXManager::canDestroyOnLoad)
        .Field("prefabBoxBreak", &VFXManager::prefabBoxBreak);
    r.Component<FragmentShower>("FragmentShower")
        .Field("lifetime", &FragmentShower::lifetime)
        .Field("fadeStart", &FragmentShower::fadeStart)
        .Field("kick", &FragmentShower::kick)
        .Field("spread", &FragmentShower::spread)
        .Field("gravity", &FragmentShower::gravity)
        .Field("spin", &FragmentShower::spin);
    // No `Field` line follows, because the overlay's one member, `deltaTime`, is private and holds
    // a running measurement, not a setting. The type is registered all the same so that files can
    // name it.
    r.Component<ShowFps>("ShowFps");
}

}  // namespace jf
