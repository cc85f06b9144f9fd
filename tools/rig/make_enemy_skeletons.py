#!/usr/bin/env python3
"""Builds the plain walker's skeleton file from its rig and the animations described here.

A developer tool; the build and the tests read the JSON it writes, not this script.

  make_enemy_skeletons.py      write content/skeletons/enemies/walker.json

The bones, slots and pictures come from content/art/enemies/walker/rig.json the same way the
heroes' do (see make_skeletons.py); the pictures are in the "enemies" atlas.
"""

import os

import make_skeletons as heroes
from make_skeletons import Clip, EASE, STEP, number, sin

ART = os.path.join(heroes.ROOT, "content", "art", "enemies")
OUT = os.path.join(heroes.ROOT, "content", "skeletons", "enemies")


def walker_animations():
    idle = Clip(1.0)
    idle.wave("body", "scale", lambda p: (1 + 0.03 * sin(p), 1 - 0.03 * sin(p)), 4)
    run = Clip(0.4)
    run.wave("foot_front", "rotate", lambda p: 25 * sin(p), 4)
    run.wave("foot_back", "rotate", lambda p: -25 * sin(p), 4)
    run.wave("body", "translate", lambda p: (0, 0.02 * abs(sin(p))), 4)
    jump = Clip(0.3)
    jump.scale("body", [(0, 0.9, 1.1, EASE), (0.3, 1, 1)])
    lose = Clip(0.25)
    # Squashed flat with crossed-out eyes.
    lose.scale("body", [(0, 1, 1, EASE), (0.25, 1.25, 0.35)])
    lose.show("eyes_dead", [(0, "eyes_dead")])
    return {"idle": idle.json(), "run": run.json(), "jump": jump.json(), "lose": lose.json()}


def main():
    heroes.ART = ART
    rig = heroes.load_rig("walker")
    bones, slots, skins = heroes.setup(rig)
    for pictures in skins["default"].values():
        for picture in pictures.values():
            picture["sprite"] = picture["sprite"].replace("characters/", "enemies/", 1)
    data = {"bones": bones, "slots": slots, "skins": skins, "animations": walker_animations()}
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, "walker.json")
    with open(path, "w") as f:
        f.write(heroes.dump(data) + "\n")
    print(os.path.relpath(path, heroes.ROOT))


if __name__ == "__main__":
    main()
