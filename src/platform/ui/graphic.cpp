/*
 * Looks up the rectangle on the graphic's own object at each call.
 */
#include "platform/ui/graphic.hpp"

#include "platform/engine/game_object.hpp"
#include "platform/ui/rect_transform.hpp"

namespace jf {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

}  // namespace jf
