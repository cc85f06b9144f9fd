#pragma once
// A small figure for the animation tests: a body on a root, eyes and an arm on the body.

#include <string>

#include "platform/anim/skeleton_data.hpp"

namespace jf::testing {

/// Bones: root; body at (0, 1); arm at (0.5, 0) on the body. Slots back to front: body, eyes,
/// arm. Animations: "wave" (1 s: arm turns 0 -> 90, body steps to x 1 at 0.5 and scales
/// (1, 1) -> (2, 3), eyes close at 0.6 and vanish at 0.8, eye colour white -> transparent red
/// at 0.5 -> white at 1), "idle 1" (0.5 s), "run" (0.4 s: body turns 0 -> 40), "ease" (arm
/// 0 -> 100 over 1 s on a symmetric ease-in-out curve).
inline const char* kFigureJson = R"({
  "bones": [
    { "name": "root" },
    { "name": "body", "parent": "root", "y": 1, "length": 1 },
    { "name": "arm", "parent": "body", "x": 0.5 }
  ],
  "slots": [
    { "name": "body", "bone": "body", "attachment": "torso" },
    { "name": "eyes", "bone": "body", "attachment": "open", "color": "#ffffff" },
    { "name": "arm", "bone": "arm", "attachment": "arm" }
  ],
  "skins": {
    "default": {
      "body": { "torso": { "sprite": "test/torso", "width": 1, "height": 2 } },
      "eyes": {
        "open": { "sprite": "test/eyes_open", "y": 0.5, "width": 0.5, "height": 0.25 },
        "closed": { "sprite": "test/eyes_closed", "y": 0.5, "width": 0.5, "height": 0.1 }
      },
      "arm": { "arm": { "sprite": "test/arm", "x": 0.25, "rotation": 90, "width": 0.5, "height": 0.1 } }
    },
    "blue": {
      "body": { "torso": { "sprite": "test/torso_blue", "width": 1, "height": 2 } }
    }
  },
  "animations": {
    "wave": {
      "bones": {
        "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ] },
        "body": {
          "translate": [ { "time": 0, "curve": "stepped" }, { "time": 0.5, "x": 1 } ],
          "scale": [ { "time": 0 }, { "time": 1, "x": 2, "y": 3 } ]
        }
      },
      "slots": {
        "eyes": {
          "attachment": [ { "time": 0, "name": "open" }, { "time": 0.6, "name": "closed" }, { "time": 0.8, "name": null } ],
          "color": [ { "time": 0, "color": "ffffffff" }, { "time": 0.5, "color": "ff000000" }, { "time": 1, "color": "ffffff" } ]
        }
      }
    },
    "idle 1": { "bones": { "body": { "rotate": [ { "time": 0 }, { "time": 0.5, "angle": 10 } ] } } },
    "run": { "bones": { "body": { "rotate": [ { "time": 0 }, { "time": 0.4, "angle": 40 } ] } } },
    "ease": { "bones": { "arm": { "rotate": [ { "time": 0, "curve": [0.5, 0, 0.5, 1] }, { "time": 1, "angle": 100 } ] } } }
  }
})";

/// The figure's data.
inline SkeletonDataRef Figure() {
    static SkeletonDataRef data = SkeletonData::Parse(kFigureJson, "figure.json");
    return data;
}

}  // namespace jf::testing
