#!/usr/bin/env python3
"""Builds the enemies' and the walking mushroom's skeleton files from their rigs and the
animations described here.

A developer tool; the build and the tests read the JSON it writes, not this script.

  make_enemy_skeletons.py      write content/skeletons/enemies/{walker,hatted,boss}.json and
                               content/skeletons/items/mushroom_walk.json

The bones, slots and pictures come from the rig.json of the folders of content/art/enemies/
and of content/art/items/mushroom_walk/ the same way the heroes' do (see make_skeletons.py); the
pictures are in the "enemies" and "items" atlases.
"""

import json
import os

import make_skeletons as heroes
from make_skeletons import Clip, EASE, STEP, number, sin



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


def hatted_animations():
    run = Clip(0.4)
    run.wave("foot_front", "rotate", lambda p: 25 * sin(p), 4)
    run.wave("foot_back", "rotate", lambda p: -25 * sin(p), 4)
    run.wave("hat", "rotate", lambda p: 3 * sin(p), 4)
    lose = Clip(0.6)
    # Only the empty helmet is left, its eyes peeking out; it wobbles a little.
    for slot in ("body", "hat", "foot_front", "foot_back"):
        lose.show(slot, [(0, None)])
    lose.show("shell", [(0, "shell")])
    lose.rotate("shell", [(0, 0, EASE), (0.3, 4, EASE), (0.6, 0)])
    return {"run": run.json(), "lose": lose.json()}


def boss_animations():
    walk = Clip(0.8)
    walk.wave("foot_front", "rotate", lambda p: 18 * sin(p), 4)
    walk.wave("foot_back", "rotate", lambda p: -18 * sin(p), 4)
    walk.wave("arm_front", "rotate", lambda p: -15 * sin(p), 4)
    walk.wave("arm_back", "rotate", lambda p: 15 * sin(p), 4)
    walk.wave("body", "translate", lambda p: (0, 0.04 * abs(sin(p))), 4)
    hit = Clip(0.3)
    hit.scale("body", [(0, 1.1, 0.85, EASE), (0.3, 1, 1)])
    hit.rotate("crown", [(0, 12, EASE), (0.3, 0)])
    lose = Clip(0.5)
    lose.scale("body", [(0, 1, 1, EASE), (0.5, 1.2, 0.4)])
    lose.rotate("crown", [(0, 0, EASE), (0.5, 35)])
    lose.show("eyes_dead", [(0, "eyes_dead")])
    return {"walk": walk.json(), "hit": hit.json(), "lose": lose.json()}


def mushroom_animations():
    walk = Clip(0.5)
    walk.wave("foot_front", "rotate", lambda p: 20 * sin(p), 4)
    walk.wave("foot_back", "rotate", lambda p: -20 * sin(p), 4)
    walk.wave("cap", "rotate", lambda p: 4 * sin(p), 4)
    return {"walk": walk.json()}


def load_rig(family, name):
    """The rig with its root part called "body" as the heroes' tool expects; the root's picture
    keeps its own file name."""
    folder = os.path.join(heroes.ROOT, "content", "art", family, name)
    with open(os.path.join(folder, "rig.json")) as f:
        rig = json.load(f)
    parts, root = {}, None
    for p in rig["parts"]:
        w, h = heroes.view_box(os.path.join(folder, p["part"] + ".svg"))
        p = dict(p, size=(w, h), picture=p["part"])
        if p["parent"] is None:
            root = p["part"]
            p["part"] = "body"
        parts[p["part"]] = p
    for p in parts.values():
        if p["parent"] == root:
            p["parent"] = "body"
    return {"name": name, "units": rig["unitsPerWorldUnit"], "parts": parts}


def build(family, name, animations):
    rig = load_rig(family, name)
    bones, slots, skins = heroes.setup(rig)
    for part, pictures in skins["default"].items():
        for picture in pictures.values():
            picture["sprite"] = f"{family}/{name}/{rig['parts'][part]['picture']}"
    data = {"bones": bones, "slots": slots, "skins": skins, "animations": animations}
    out = os.path.join(heroes.ROOT, "content", "skeletons", family)
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, name + ".json")
    with open(path, "w") as f:
        f.write(heroes.dump(data) + "\n")
    print(os.path.relpath(path, heroes.ROOT))


def main():
    build("enemies", "walker", walker_animations())
    build("enemies", "hatted", hatted_animations())
    build("enemies", "boss", boss_animations())
    build("items", "mushroom_walk", mushroom_animations())


if __name__ == "__main__":
    main()
