// The head-hit blocks and gifts as scene, template and level files name them, with their
// designer fields.

#include "core/game_registry.hpp"
#include "level_objects/block_actions.hpp"
#include "level_objects/head_hit_blocks.hpp"
#include "platform/anim/skeleton_animation.hpp"
#include "platform/content/engine_components.hpp"
#include "platform/content/registry.hpp"
#include "platform/physics/collider_2d.hpp"

namespace jf {

namespace {

// Passes the gift and the box's three settings to GiftProblem. An empty answer means nothing to
// report; any other text is reported against the field "gift".
void CheckBoxGift(const BoxGift& box, const ContentProblem& problem) {
    const std::string why = blocks::GiftProblem(box.gift, {box.isSpawn, box.isSpawnUp, box.eTypeGift});
    if (!why.empty()) problem("gift", why);
}

// The list version of the check above. The three settings belong to the box and not to an entry,
// so every gift in the list has to suit the same combination.
void CheckBoxGiftManyTIme(const BoxGiftManyTIme& box, const ContentProblem& problem) {
    // An empty entry is a bump that releases nothing, which a designer may want.
    for (std::size_t i = 0; i < box.gift.size(); ++i) {
        if (box.gift[i].empty()) continue;
        const std::string why = blocks::GiftProblem(box.gift[i], {box.isSpawn, box.isSpawnUp, box.eTypeGift});
        // The index is counted from zero, so a fault in the third entry is reported as "gift[2]".
        // The loop carries on after a report, so one pass names every bad entry.
        if (!why.empty()) problem("gift[" + std::to_string(i) + "]", why);
    }
}

}  // namespace

// The quoted strings are what content files are matched against, while the member pointers say
// where a value goes. A C++ member can be renamed freely, but changing a string breaks the files
// that use it.
void RegisterHeadHitBlocks(Registry& r) {
    // Both gift boxes below have a field of this enum, so its value names are registered once for
    // the two of them.
    r.Enum("eTypeGift", eTypeGiftNames);
    // Here "gift" is a single entry, which CheckBoxGift tests as a whole.
    r.Component<BoxGift>("BoxGift")
        .Field("gift", &BoxGift::gift)
        .Field("isSpawn", &BoxGift::isSpawn)
        .Field("isSpawnUp", &BoxGift::isSpawnUp)
        .Field("dumbellKillPlayer", &BoxGift::dumbellKillPlayer)
        .Field("eTypeGift", &BoxGift::eTypeGift)
        .Field("enemyCanDieByStomp", &BoxGift::enemyCanDieByStomp)
        .Field("horizontalMove", &BoxGift::horizontalMove)
        .Field("speed", &BoxGift::speed)
        .Field("scaleEnemy", &BoxGift::scaleEnemy)
        .Field("scalePlayer", &BoxGift::scalePlayer)
        .Field("numBullet", &BoxGift::numBullet)
        .Field("maxAmountActive", &BoxGift::maxAmountActive)
        .Field("eFeatureMushroom", &BoxGift::eFeatureMushroom)
        .Check(CheckBoxGift);
    r.Component<BoxGiftManyTIme>("BoxGiftManyTIme")
        .Field("gift", &BoxGiftManyTIme::gift)
        .Field("isSpawn", &BoxGiftManyTIme::isSpawn)
        .Field("isSpawnUp", &BoxGiftManyTIme::isSpawnUp)
        .Field("eTypeGift", &BoxGiftManyTIme::eTypeGift)
        .Field("horizontalMove", &BoxGiftManyTIme::horizontalMove)
        .Field("scaleEnemy", &BoxGiftManyTIme::scaleEnemy)
        .Field("scalePlayer", &BoxGiftManyTIme::scalePlayer)
        .Field("eFeatureMushroom", &BoxGiftManyTIme::eFeatureMushroom)
        .Field("amount", &BoxGiftManyTIme::amount)
        .Check(CheckBoxGiftManyTIme);
    // Registered by name alone: files can place these blocks, but there is no field to set on them
    // here.
    r.Component<BoxHidden>("BoxHidden");
    r.Component<BoxHiddenItem>("BoxHiddenItem");
    r.Component<BoxHiddenFoot>("BoxHiddenFoot");
    r.Component<BoxBreak>("BoxBreak").Field("canKillPlayer", &BoxBreak::canKillPlayer);
    r.Component<BoxAutoBreak>("BoxAutoBreak");
    r.Component<BoxEnemyCollision>("BoxEnemyCollision").Field("isCharacterBreak", &BoxEnemyCollision::isCharacterBreak);
    r.Component<BoxFake>("BoxFake");
    // No check is attached, so a target or duration that makes no sense is not reported from here.
    r.Component<BoxHigher>("BoxHigher")
        .Field("positionTarget", &BoxHigher::positionTarget)
        .Field("duration", &BoxHigher::duration);
    // The three parts are separate fields, and none is checked here for being set.
    r.Component<BoxSplit>("BoxSplit")
        .Field("boxCenter", &BoxSplit::boxCenter)
        .Field("boxSplitLeft", &BoxSplit::boxSplitLeft)
        .Field("boxSplitRight", &BoxSplit::boxSplitRight);
    r.Component<BoxSwitch>("BoxSwitch").Field("collider", &BoxSwitch::collider);
    r.Component<BoxSwitchItem>("BoxSwitchItem").Field("collider", &BoxSwitchItem::collider);
    r.Component<Coin>("Coin");
    r.Component<CoinMap>("CoinMap")
        .Field("skeletonAnimation", &CoinMap::skeletonAnimation)
        .Field("sprite", &CoinMap::sprite);
    r.Component<MoneyBag>("MoneyBag")
        .Field("groundHidden", &MoneyBag::groundHidden)
        .Field("coin", &MoneyBag::coin);
    r.Component<GroundGiftFake>("GroundGiftFake");
}

}  // namespace jf
