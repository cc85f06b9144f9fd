#!/usr/bin/env python3
"""Builds the heroes' skeleton files from their rigs and the animations described here.

A developer tool; the build and the tests read the JSON it writes, not this script.

  make_skeletons.py            write content/skeletons/characters/<name>.json for every hero
  make_skeletons.py NAME...    only these heroes

The bones, slots and pictures come from content/art/characters/<name>/rig.json and the
viewBox sizes of the parts' SVG files (100 SVG units per world unit, y down); see that
folder's README. Bones: "root" at the feet (the character's origin), "body" at the hip, and
one bone per part named after it, on its rig parent. Slots: one per part, named after it, in
the rig's draw order, each showing the attachment of the same name; the face overlays start
hidden. The animations are written below as keys per bone: rotations in degrees
(counter-clockwise; a limb that hangs down swings forward, towards the facing side, with a
positive angle), translations in world units (y up), all relative to the setup pose.
"""

import json
import math
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ART = os.path.join(ROOT, "content", "art", "characters")
OUT = os.path.join(ROOT, "content", "skeletons", "characters")
CHARACTERS = ["gorvin", "nekoshi", "bruk", "panda"]
OVERLAYS = ["eyes_closed", "mouth_yawn", "face_lose"]

# Key curves: cubic Béziers from (0, 0) to (1, 1).
EASE = [0.42, 0, 0.58, 1]
EASE_OUT = [0.1, 0.6, 0.35, 1]
EASE_IN = [0.55, 0, 0.9, 0.45]
OVERSHOOT = [0.3, 1.5, 0.6, 1]
STEP = "stepped"


# ---------------------------------------------------------------- the rig

def view_box(path):
    with open(path) as f:
        text = f.read()
    m = re.search(r'viewBox="\s*([-\d.]+)[\s,]+([-\d.]+)[\s,]+([-\d.]+)[\s,]+([-\d.]+)\s*"', text)
    if not m:
        sys.exit(f"{path}: no viewBox")
    return float(m.group(3)), float(m.group(4))


def load_rig(name):
    folder = os.path.join(ART, name)
    with open(os.path.join(folder, "rig.json")) as f:
        rig = json.load(f)
    units = rig["unitsPerWorldUnit"]
    parts = {}
    for p in rig["parts"]:
        w, h = view_box(os.path.join(folder, p["part"] + ".svg"))
        parts[p["part"]] = dict(p, size=(w, h))
    roots = [p for p in parts.values() if p["parent"] is None]
    if len(roots) != 1 or roots[0]["part"] != "body":
        sys.exit(f"{name}: rig.json must have exactly one root part, body")
    return {"name": name, "units": units, "parts": parts}


def number(v):
    v = round(float(v), 4)
    if v == 0:
        return 0
    return int(v) if v == int(v) else v


def setup(rig):
    """Bones, slots and the default skin of a rig, in the skeleton file's shape."""
    u = rig["units"]
    parts = rig["parts"]
    body = parts["body"]
    bones = [{"name": "root"},
             {"name": "body", "parent": "root", "x": number(body["attach"][0] / u), "y": number(-body["attach"][1] / u)}]
    placed = ["body"]
    while len(placed) < len(parts):
        grew = False
        for p in parts.values():
            if p["part"] in placed or p["parent"] not in placed:
                continue
            parent = parts[p["parent"]]
            bones.append({"name": p["part"], "parent": p["parent"],
                          "x": number((p["attach"][0] - parent["pivot"][0]) / u),
                          "y": number(-(p["attach"][1] - parent["pivot"][1]) / u)})
            placed.append(p["part"])
            grew = True
        if not grew:
            sys.exit(f"{rig['name']}: parts whose parent is missing: {sorted(set(parts) - set(placed))}")
    slots, skin = [], {}
    sprite_prefix = f"characters/{rig['name']}/"
    for p in sorted(parts.values(), key=lambda p: p["z"]):
        slot = {"name": p["part"], "bone": p["part"]}
        if p.get("visible", True):
            slot["attachment"] = p["part"]
        slots.append(slot)
        w, h = p["size"]
        skin[p["part"]] = {p["part"]: {"sprite": sprite_prefix + p["part"],
                                       "x": number((w / 2 - p["pivot"][0]) / u), "y": number((p["pivot"][1] - h / 2) / u),
                                       "width": number(w / u), "height": number(h / u)}}
    return bones, slots, {"default": skin}


# ---------------------------------------------------------------- describing animations

class Clip:
    """One animation's keys: per bone rotate / translate / scale, per slot attachment."""

    def __init__(self, duration):
        self.duration = duration
        self.bones = {}
        self.slots = {}

    def _put(self, bone, prop, keys):
        timelines = self.bones.setdefault(bone, {})
        if prop in timelines:
            raise ValueError(f"{bone} {prop} keyed twice")
        timelines[prop] = keys

    def rotate(self, bone, keys):
        """keys: (time, angle[, curve])."""
        self._put(bone, "rotate", [self._key(k[0], {"angle": k[1]}, k[2:]) for k in keys])

    def translate(self, bone, keys):
        """keys: (time, x, y[, curve])."""
        self._put(bone, "translate", [self._key(k[0], {"x": k[1], "y": k[2]}, k[3:]) for k in keys])

    def scale(self, bone, keys):
        """keys: (time, x, y[, curve])."""
        self._put(bone, "scale", [self._key(k[0], {"x": k[1], "y": k[2]}, k[3:]) for k in keys])

    def wave(self, bone, prop, fn, samples):
        """Keys of a motion that repeats over the clip: fn(phase 0..1) gives the angle, or the
        (x, y) pair, at `samples` evenly spaced times; the last key repeats the first, so the
        clip loops without a seam."""
        keys = []
        for i in range(samples + 1):
            phase = (i % samples) / samples
            v = fn(phase)
            t = self.duration * i / samples
            keys.append((t, v) if prop == "rotate" else (t, v[0], v[1]))
        getattr(self, prop)(bone, keys)

    def show(self, slot, keys):
        """keys: (time, attachment name or None)."""
        timelines = self.slots.setdefault(slot, {})
        if "attachment" in timelines:
            raise ValueError(f"{slot} attachment keyed twice")
        timelines["attachment"] = [{"time": number(t), "name": n} for t, n in keys]

    def _key(self, time, values, curve):
        if time > self.duration + 1e-9:
            raise ValueError(f"key at {time} after the end {self.duration}")
        key = {"time": number(time)}
        key.update({k: number(v) for k, v in values.items()})
        if curve:
            key["curve"] = curve[0]
        return key

    def json(self):
        out = {"duration": number(self.duration), "bones": self.bones}
        if self.slots:
            out["slots"] = self.slots
        return out


def sin(phase, cycles=1, shift=0.0):
    return math.sin(2 * math.pi * (cycles * phase + shift))


def rise(phase, cycles=1):
    """0 at the start of each cycle, 1 halfway: a smooth breath in and out."""
    return 0.5 - 0.5 * math.cos(2 * math.pi * cycles * phase)


# ---------------------------------------------------------------- the heroes' characters
#
# Every hero has the same six animations shaped by a few numbers: how long each lasts, how
# far the limbs swing, how much the body leans and bobs. Extras (the cap, tails, scarf) get
# their own keys in `extras_*` below.

PROFILES = {
    # Gorvin: the round default hero, bouncy and eager.
    "gorvin": dict(idle=1.4, breath=0.012, run=0.44, leg=34, arm=50, lean=-9, bob=0.035, head_nod=4,
                   jump_leg=(40, -22), arms_up=(80, -122), fall=0.6, lose=0.7, heavy=1.0),
    # Nekoshi: the cat, quick and light: a shorter, longer-striding run and a lower crouch.
    "nekoshi": dict(idle=1.2, breath=0.01, run=0.38, leg=40, arm=58, lean=-13, bob=0.03, head_nod=3,
                    jump_leg=(48, -30), arms_up=(110, -135), fall=0.5, lose=0.6, heavy=0.8),
    # Bruk: the bear, stocky and heavy: slower, shorter swings, a rolling sway.
    "bruk": dict(idle=1.6, breath=0.014, run=0.5, leg=28, arm=38, lean=-6, bob=0.022, head_nod=3,
                 jump_leg=(34, -18), arms_up=(100, -125), fall=0.7, lose=0.8, heavy=1.4),
    # Panda: calm and round, the scarf end trailing.
    "panda": dict(idle=1.5, breath=0.012, run=0.44, leg=32, arm=46, lean=-8, bob=0.03, head_nod=3,
                  jump_leg=(40, -24), arms_up=(100, -125), fall=0.6, lose=0.7, heavy=1.1),
}


def idle(rig, c):
    """Breathing: the body rises and settles, the arms open a little, the head nods late."""
    clip = Clip(c["idle"])
    b = c["breath"]
    clip.wave("body", "translate", lambda p: (0, b * rise(p)), 12)
    # The legs stay planted: they give back what the body rises.
    for leg in ("leg_front", "leg_back"):
        clip.wave(leg, "translate", lambda p: (0, -b * rise(p)), 12)
    clip.wave("head", "rotate", lambda p: 1.5 * sin(p) - 1.0 * rise(p), 12)
    clip.wave("head", "translate", lambda p: (0, 0.4 * b * rise(p, 1)), 12)
    clip.wave("arm_front", "rotate", lambda p: 3 * rise(p), 12)
    clip.wave("arm_back", "rotate", lambda p: -3 * rise(p), 12)
    return clip


def run(rig, c):
    """A run cycle: legs and arms swing opposite, the body leans in and bobs twice a cycle,
    highest in the stride's flight and lowest as the legs pass."""
    clip = Clip(c["run"])
    lean, leg, arm, bob = c["lean"], c["leg"], c["arm"], c["bob"]
    n = 12
    clip.wave("body", "rotate", lambda p: lean + 2 * sin(p, 2, 0.25) * c["heavy"], n)
    clip.wave("body", "translate", lambda p: (0, bob * (0.5 - 0.5 * math.cos(4 * math.pi * p)) - 0.012 * c["heavy"]), n)
    clip.wave("head", "rotate", lambda p: -lean * 0.4 + c["head_nod"] * sin(p, 2, -0.1), n)
    # Legs kick a little further forward than back, the way a runner reaches.
    clip.wave("leg_front", "rotate", lambda p: -lean + 6 + leg * sin(p), n)
    clip.wave("leg_back", "rotate", lambda p: -lean + 6 - leg * sin(p), n)
    clip.wave("arm_front", "rotate", lambda p: 15 - arm * sin(p), n)
    clip.wave("arm_back", "rotate", lambda p: 15 + arm * sin(p), n)
    return clip


def jump(rig, c):
    """Take-off: arms flung up, legs tucked, held until the figure starts to fall."""
    clip = Clip(0.3)
    front, back = c["jump_leg"]
    # The heads are big: the arms go up and out, forward and back, so they stay in sight.
    up_front, up_back = c["arms_up"]
    clip.rotate("arm_front", [(0, up_front * 0.6), (0.12, up_front + 6, EASE_OUT), (0.3, up_front)])
    clip.rotate("arm_back", [(0, up_back * 0.5), (0.12, up_back - 6, EASE_OUT), (0.3, up_back)])
    clip.rotate("leg_front", [(0, 15), (0.12, front, EASE_OUT), (0.3, front - 4)])
    clip.rotate("leg_back", [(0, -10), (0.12, back, EASE_OUT), (0.3, back + 3)])
    clip.translate("leg_front", [(0, 0, 0), (0.12, 0, 0.03, EASE_OUT), (0.3, 0, 0.025)])
    clip.translate("leg_back", [(0, 0, 0), (0.12, 0, 0.02, EASE_OUT), (0.3, 0, 0.015)])
    clip.rotate("body", [(0, -4), (0.12, 4, EASE_OUT), (0.3, 2)])
    clip.scale("body", [(0, 0.94, 1.08), (0.12, 1.02, 0.98, EASE_OUT), (0.3, 1, 1)])
    clip.rotate("head", [(0, 4), (0.12, 8, EASE_OUT), (0.3, 5)])
    return clip


def fall(rig, c):
    """Falling: arms up and flapping a little, legs dangling and pedalling; loops, and a
    single play ends in the same pose it started in."""
    clip = Clip(c["fall"])
    n = 12
    up_front, up_back = c["arms_up"]
    clip.wave("arm_front", "rotate", lambda p: up_front + 4 + 15 * sin(p, 2), n)
    clip.wave("arm_back", "rotate", lambda p: up_back - 4 - 15 * sin(p, 2, 0.2), n)
    clip.wave("leg_front", "rotate", lambda p: 10 + 10 * sin(p), n)
    clip.wave("leg_back", "rotate", lambda p: -6 - 10 * sin(p), n)
    clip.wave("leg_front", "translate", lambda p: (0, -0.01), n)
    clip.wave("leg_back", "translate", lambda p: (0, -0.01), n)
    clip.wave("body", "rotate", lambda p: 3 * sin(p), n)
    clip.wave("head", "rotate", lambda p: -6 + 2 * sin(p, 1, 0.25), n)
    return clip


def lose(rig, c):
    """Knocked out: the dizzy face, the head lolling, the limbs flailing; loops."""
    clip = Clip(c["lose"])
    n = 16
    clip.show("face_lose", [(0, "face_lose")])
    clip.wave("head", "rotate", lambda p: 12 * sin(p), n)
    clip.wave("body", "rotate", lambda p: 7 * sin(p, 1, 0.25), n)
    clip.wave("body", "translate", lambda p: (0, 0.02 + 0.02 * sin(p, 2)), n)
    up_front, up_back = c["arms_up"]
    clip.wave("arm_front", "rotate", lambda p: up_front - 15 + 45 * sin(p, 2), n)
    clip.wave("arm_back", "rotate", lambda p: up_back + 45 * sin(p, 2, 0.3), n)
    clip.wave("leg_front", "rotate", lambda p: 22 + 28 * sin(p, 2, 0.5), n)
    clip.wave("leg_back", "rotate", lambda p: -18 + 28 * sin(p, 2, 0.15), n)
    return clip


def yawn(clip, start, end, open_at=None, mouth_scale=1.15, eyes_open_at=None):
    """Closed eyes from `start` and a yawning mouth until `end` that opens wide and closes; the
    eyes open again a moment later (or at `eyes_open_at`)."""
    open_at = open_at if open_at is not None else start + 0.1
    clip.show("eyes_closed", [(0, None), (start, "eyes_closed"), (eyes_open_at or end + 0.12, None)])
    clip.show("mouth_yawn", [(0, None), (open_at, "mouth_yawn"), (end, None)])
    span = end - open_at
    clip.scale("mouth_yawn", [(0, 1, 1, STEP), (open_at, 0.5, 0.4, EASE_OUT), (open_at + span * 0.3, 1.05, mouth_scale, EASE),
                              (open_at + span * 0.8, 0.95, mouth_scale * 0.9, EASE), (end, 0.6, 0.5, STEP), (end + 0.05, 1, 1)])


def idle1_gorvin(rig, c):
    """The big yawn and stretch: arms flung wide, a shiver at the top, a cap nudge at the end."""
    d = 2.0
    clip = Clip(d)
    yawn(clip, 0.3, 1.25)
    clip.rotate("arm_front", [(0, 0), (0.45, -70, EASE), (0.6, -64), (0.7, -72), (0.8, -64), (0.9, -70), (1.35, -68),
                              (1.7, 0, EASE), (d, 0)])
    clip.rotate("arm_back", [(0, 0), (0.45, -105, EASE), (0.6, -99), (0.7, -107), (0.8, -99), (0.9, -105), (1.35, -103),
                             (1.7, 0, EASE), (d, 0)])
    clip.translate("body", [(0, 0, 0), (0.45, 0, 0.035, EASE), (1.35, 0, 0.035), (1.7, 0, -0.015, EASE), (1.85, 0, 0, EASE), (d, 0, 0)])
    for leg in ("leg_front", "leg_back"):
        clip.translate(leg, [(0, 0, 0), (0.45, 0, -0.035, EASE), (1.35, 0, -0.035), (1.7, 0, 0.015, EASE), (1.85, 0, 0, EASE),
                             (d, 0, 0)])
    clip.rotate("head", [(0, 0), (0.45, 14, EASE), (1.35, 12), (1.7, -3, EASE), (1.9, 0, EASE), (d, 0)])
    clip.rotate("body", [(0, 0), (0.45, 3, EASE), (1.35, 2), (1.7, 0, EASE), (d, 0)])
    clip.rotate("cap", [(0, 0), (1.7, 0), (1.78, -9, EASE_OUT), (1.95, 0, EASE), (d, 0)])
    clip.translate("cap", [(0, 0, 0), (1.7, 0, 0), (1.78, 0, 0.03, EASE_OUT), (1.95, 0, 0, EASE), (d, 0, 0)])
    return clip


def idle1_nekoshi(rig, c):
    """A cat's stretch: paws forward, bottom up, a yawn, then a quick tail flick."""
    d = 1.8
    clip = Clip(d)
    yawn(clip, 0.35, 1.15, open_at=0.45, mouth_scale=1.25)
    clip.rotate("body", [(0, 0), (0.35, -22, EASE), (1.15, -20), (1.45, 0, EASE), (d, 0)])
    clip.translate("body", [(0, 0, 0), (0.35, 0.03, 0, EASE), (1.15, 0.03, 0), (1.45, 0, 0, EASE), (d, 0, 0)])
    clip.rotate("head", [(0, 0), (0.35, 28, EASE), (1.15, 30), (1.45, 0, EASE), (d, 0)])
    clip.rotate("arm_front", [(0, 0), (0.35, 95, EASE), (1.15, 98), (1.45, 0, EASE), (d, 0)])
    clip.rotate("arm_back", [(0, 0), (0.35, 80, EASE), (1.15, 83), (1.45, 0, EASE), (d, 0)])
    # The body leans forward; the legs turn back against it so the feet stay put.
    clip.rotate("leg_front", [(0, 0), (0.35, 20, EASE), (1.15, 18), (1.45, 0, EASE), (d, 0)])
    clip.rotate("leg_back", [(0, 0), (0.35, 24, EASE), (1.15, 22), (1.45, 0, EASE), (d, 0)])
    # The lean lowers the front hip and raises the back one; the legs slide to make up for it.
    clip.translate("leg_front", [(0, 0, 0), (0.35, 0.006, 0.017, EASE), (1.15, 0.006, 0.016), (1.45, 0, 0, EASE), (d, 0, 0)])
    clip.translate("leg_back", [(0, 0, 0), (0.35, -0.006, -0.017, EASE), (1.15, -0.006, -0.016), (1.45, 0, 0, EASE), (d, 0, 0)])
    clip.rotate("tail", [(0, 0), (0.35, -25, EASE), (0.75, -15, EASE), (1.15, -25, EASE), (1.45, 10, EASE), (1.58, -12, EASE),
                         (1.7, 5, EASE), (d, 0, EASE)])
    clip.rotate("headband_tail", [(0, 0), (0.35, -10, EASE), (1.15, -8), (1.45, 8, EASE), (1.65, -3, EASE), (d, 0)])
    return clip


def idle1_bruk(rig, c):
    """A slow, enormous yawn, one paw up behind the head and the other scratching the belly."""
    d = 2.4
    clip = Clip(d)
    yawn(clip, 0.4, 1.7, open_at=0.5, mouth_scale=1.3)
    clip.rotate("head", [(0, 0), (0.6, 16, EASE), (1.7, 14), (2.05, 0, EASE), (d, 0)])
    clip.rotate("body", [(0, 0), (0.6, 5, EASE), (1.7, 4), (2.05, 0, EASE), (d, 0)])
    clip.rotate("arm_back", [(0, 0), (0.6, -165, EASE), (1.7, -160), (2.05, 0, EASE), (d, 0)])
    scratch = [(0, 0), (0.5, 35, EASE)]
    t = 0.5
    while t < 1.6:
        scratch += [(t + 0.14, 20, EASE), (t + 0.28, 35, EASE)]
        t += 0.28
    scratch += [(2.05, 0, EASE), (d, 0)]
    clip.rotate("arm_front", scratch)
    clip.translate("body", [(0, 0, 0), (0.6, 0, 0.02, EASE), (1.7, 0, 0.02), (2.05, 0, -0.012, EASE), (2.2, 0, 0, EASE), (d, 0, 0)])
    for leg in ("leg_front", "leg_back"):
        clip.translate(leg, [(0, 0, 0), (0.6, 0, -0.02, EASE), (1.7, 0, -0.02), (2.05, 0, 0.012, EASE), (2.2, 0, 0, EASE), (d, 0, 0)])
    return clip


def idle1_panda(rig, c):
    """A sleepy yawn with the head thrown back, then a paw rubbing the eyes."""
    d = 2.2
    clip = Clip(d)
    yawn(clip, 0.3, 1.1, open_at=0.4, eyes_open_at=1.8)
    clip.rotate("head", [(0, 0), (0.35, 12, EASE), (1.05, 10), (1.3, -8, EASE), (1.75, -8), (2.0, 0, EASE), (d, 0)])
    clip.rotate("body", [(0, 0), (0.35, 3, EASE), (1.05, 3), (1.3, -2, EASE), (1.75, -2), (2.0, 0, EASE), (d, 0)])
    rub = [(0, 0), (0.35, 15, EASE), (1.05, 15), (1.3, 150, EASE)]
    t = 1.3
    while t < 1.6:
        rub += [(t + 0.1, 138, EASE), (t + 0.2, 150, EASE)]
        t += 0.2
    rub += [(2.0, 0, EASE), (d, 0)]
    clip.rotate("arm_front", rub)
    clip.rotate("arm_back", [(0, 0), (0.35, -15, EASE), (1.05, -15), (1.3, 0, EASE), (d, 0)])
    clip.rotate("scarf_tail", [(0, 0), (0.35, -8, EASE), (1.05, -6), (1.3, 6, EASE), (1.55, -2, EASE), (d, 0, EASE)])
    return clip


IDLE1 = {"gorvin": idle1_gorvin, "nekoshi": idle1_nekoshi, "bruk": idle1_bruk, "panda": idle1_panda}


def extras_gorvin(rig, c, clips):
    clips["run"].wave("cap", "rotate", lambda p: 3 * sin(p, 2, 0.15), 12)
    clips["jump"].rotate("cap", [(0, 0), (0.12, -6, EASE_OUT), (0.3, -4)])
    clips["jump"].translate("cap", [(0, 0, 0), (0.12, 0, -0.01, EASE_OUT), (0.3, 0, -0.005)])
    clips["fall"].wave("cap", "translate", lambda p: (0, 0.02 + 0.008 * sin(p, 2)), 12)
    clips["fall"].wave("cap", "rotate", lambda p: 5 + 3 * sin(p, 2, 0.3), 12)
    # The cap pops up off the head and spins over it while the hero is out.
    clips["lose"].wave("cap", "translate", lambda p: (0.03 * sin(p), 0.2 + 0.03 * sin(p, 2)), 16)
    clips["lose"].wave("cap", "rotate", lambda p: 18 * sin(p, 1, 0.25), 16)


def extras_nekoshi(rig, c, clips):
    clips["idle"].wave("tail", "rotate", lambda p: 10 * sin(p), 12)
    clips["idle"].wave("headband_tail", "rotate", lambda p: 4 * sin(p, 1, 0) - 2 * rise(p), 12)
    # The tail streams out behind in the run, lashing with the stride.
    clips["run"].wave("tail", "rotate", lambda p: 28 + 10 * sin(p, 2, 0.1), 12)
    clips["run"].wave("headband_tail", "rotate", lambda p: -35 + 10 * sin(p, 2, 0.3), 12)
    clips["jump"].rotate("tail", [(0, 10), (0.12, 40, EASE_OUT), (0.3, 35)])
    clips["jump"].rotate("headband_tail", [(0, -10), (0.12, 25, EASE_OUT), (0.3, 20)])
    clips["fall"].wave("tail", "rotate", lambda p: -30 + 12 * sin(p, 2, 0.2), 12)
    clips["fall"].wave("headband_tail", "rotate", lambda p: -55 + 10 * sin(p, 2, 0.4), 12)
    clips["lose"].wave("tail", "rotate", lambda p: 20 * sin(p, 2), 16)
    clips["lose"].wave("headband_tail", "rotate", lambda p: -20 + 18 * sin(p, 2, 0.25), 16)


def extras_panda(rig, c, clips):
    clips["idle"].wave("scarf_tail", "rotate", lambda p: 4 * sin(p, 1, 0) - 2 * rise(p), 12)
    # The scarf's loose end trails and flaps behind.
    clips["run"].wave("scarf_tail", "rotate", lambda p: -40 + 12 * sin(p, 2, 0.2), 12)
    clips["jump"].rotate("scarf_tail", [(0, -10), (0.12, 30, EASE_OUT), (0.3, 25)])
    clips["fall"].wave("scarf_tail", "rotate", lambda p: -60 + 10 * sin(p, 2, 0.4), 12)
    clips["lose"].wave("scarf_tail", "rotate", lambda p: -30 + 30 * sin(p, 2, 0.25), 16)


# Bruk has no extras: his weight is all in his numbers above.
EXTRAS = {"gorvin": extras_gorvin, "nekoshi": extras_nekoshi, "panda": extras_panda}


def animations(rig):
    c = PROFILES[rig["name"]]
    clips = {"idle": idle(rig, c), "idle 1": IDLE1[rig["name"]](rig, c), "run": run(rig, c), "jump": jump(rig, c),
             "fall": fall(rig, c), "lose": lose(rig, c)}
    if rig["name"] in EXTRAS:
        EXTRAS[rig["name"]](rig, c, clips)
    for name, clip in clips.items():
        for bone in clip.bones:
            if bone not in rig["parts"] and bone not in ("root", "body"):
                raise ValueError(f"{rig['name']} {name}: no bone {bone}")
    return {name: clip.json() for name, clip in clips.items()}


# ---------------------------------------------------------------- writing

def dump(value, indent=0, width=110):
    """JSON with small objects and arrays on one line and the rest spread out."""
    flat = json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    if len(flat) + indent <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [f"{pad}{json.dumps(k, ensure_ascii=False)}: {dump(v, indent + 2, width)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + dump(v, indent + 2, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def build(name):
    rig = load_rig(name)
    bones, slots, skins = setup(rig)
    data = {"bones": bones, "slots": slots, "skins": skins, "animations": animations(rig)}
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name + ".json")
    with open(path, "w") as f:
        f.write(dump(data) + "\n")
    print(os.path.relpath(path, ROOT))


def main(args):
    names = args or CHARACTERS
    for name in names:
        if name not in CHARACTERS:
            sys.exit(f"unknown hero {name}; the heroes are {', '.join(CHARACTERS)}")
        build(name)


if __name__ == "__main__":
    main(sys.argv[1:])
