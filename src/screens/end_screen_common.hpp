#pragma once
// What the win and lose screens share: the panel that drops in, the in-game music of a level
// start, and the screens and services they reach.

namespace jf {

class GameObject;
class RectTransform;
class Scene;

/// Drops `popup` in from above (anchored position (24, 1400) to y −56 in 0.5 s, ease OutBack)
/// and shows `glow` once it has landed; `glow` is hidden until then.
void DropPopup(RectTransform* popup, GameObject* glow);
/// Logs the analytics event `name` (nothing without an analytics service).
void LogScreenEvent(Scene& scene, const char* name);

}  // namespace jf
