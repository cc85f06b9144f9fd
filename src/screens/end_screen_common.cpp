/*
 * Gives the end screens a panel drop and an analytics call. DropPopup hides the glow, puts the
 * panel at its start point and lets a tween carry it down; the end of the tween brings the glow
 * back. Without a panel there is no tween, so the glow shows at once.
 */
#include "screens/end_screen_common.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/services/analytics.hpp"
#include "platform/tween/tween.hpp"
#include "platform/tween/tween_system.hpp"
#include "platform/tween/value_tweens.hpp"
#include "platform/ui/rect_transform.hpp"

namespace jf {
namespace {

constexpr Vec2 kPopupStart{24.0f, 1400.0f};
constexpr float kPopupLandingY = -56.0f;
constexpr float kPopupSeconds = 0.5f;

}  // namespace

void DropPopup(RectTransform* popup, GameObject* glow) {
    if (glow) glow->SetActive(false);
    if (!popup) {
        if (glow) glow->SetActive(true);
        return;
    }
    // A drop still under way would go on moving the panel against the new one.
    popup->scene().System<TweenSystem>().Kill(popup);
    popup->SetAnchoredPosition(kPopupStart);
    Ref<GameObject> glowRef = glow ? glow->Self() : Ref<GameObject>{};
    DOAnchorPosY(
        *popup, [popup] { return popup->anchoredPosition; }, [popup](Vec2 p) { popup->SetAnchoredPosition(p); },
        kPopupLandingY, kPopupSeconds)
        .SetEase(Ease::OutBack)
        .OnComplete([glowRef] {
            if (GameObject* g = glowRef.Get()) g->SetActive(true);
        });
}

void LogScreenEvent(Scene& scene, const char* name) {
    if (AnalyticsService* analytics = scene.Service<AnalyticsService>()) analytics->LogEvent(name);
}

}  // namespace jf
