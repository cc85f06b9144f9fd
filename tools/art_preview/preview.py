#!/usr/bin/env python3
"""Dev-only look at the skeleton parts under content/art/.

Not used by the build or the tests; needs python3 and rsvg-convert (librsvg2-bin).

  preview.py                 assemble every rig and write build/art_preview/*.svg and *.png
  preview.py fit DIR...      shrink each part's viewBox to its drawing and keep rig.json exact
  preview.py check DIR...    report parts whose viewBox is loose or cuts the drawing

A part file looks like this (the drawing is in pivot-centred coordinates):

  <svg xmlns="http://www.w3.org/2000/svg" width="W" height="H" viewBox="0 0 W H">
    <defs>...</defs>
    <g transform="translate(PX PY)"> ...drawing... </g>
  </svg>

and its rig.json entry has "pivot": [PX, PY]. `fit` moves the translate, the pivot and the
children's "attach" points together, so the assembled character does not move.
"""

import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
OUT = os.path.join(ROOT, "build", "art_preview")
CHARACTERS = ["gorvin", "nekoshi", "bruk", "panda"]
ENEMIES = ["walker", "hatted", "boss"]

SVG_OPEN = re.compile(r"<svg\b[^>]*>", re.S)
PIVOT_GROUP = re.compile(r'<g transform="translate\(([-\d.]+) ([-\d.]+)\)">')
SVG_NS = "http://www.w3.org/2000/svg"


# ---------------------------------------------------------------- PNG decoding (no PIL here)

def read_png_alpha(path):
    """Returns (width, height, rows) with rows[y] a bytes object of alpha values."""
    width, height, rows = read_png(path)
    return width, height, [r[3::4] for r in rows]


def read_png(path):
    """Returns (width, height, rows) with rows[y] the RGBA bytes of a row."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "expected 8-bit RGB or RGBA from rsvg-convert"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    i = 0
    for _ in range(height):
        ftype = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        if ftype == 1:
            for x in range(bpp, stride):
                line[x] = (line[x] + line[x - bpp]) & 255
        elif ftype == 2:
            for x in range(stride):
                line[x] = (line[x] + prev[x]) & 255
        elif ftype == 3:
            for x in range(stride):
                left = line[x - bpp] if x >= bpp else 0
                line[x] = (line[x] + ((left + prev[x]) >> 1)) & 255
        elif ftype == 4:
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                b = prev[x]
                c = prev[x - bpp] if x >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if (pa <= pb and pa <= pc) else (b if pb <= pc else c)
                line[x] = (line[x] + pred) & 255
        if bpp == 4:
            rows.append(bytes(line))
        else:
            rgba = bytearray(width * 4)
            rgba[0::4], rgba[1::4], rgba[2::4] = line[0::3], line[1::3], line[2::3]
            rgba[3::4] = b"\xff" * width
            rows.append(bytes(rgba))
        prev = line
    return width, height, rows


def write_png(path, width, height, rows):
    raw = b"".join(b"\0" + r for r in rows)
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def blow_up(src, dst, factor):
    """Nearest-neighbour enlargement, to look at a small render pixel by pixel."""
    w, h, rows = read_png(src)
    out = []
    for r in rows:
        line = b"".join(r[x * 4:x * 4 + 4] * factor for x in range(w))
        out.extend([line] * factor)
    write_png(dst, w * factor, h * factor, out)


def rsvg(svg_path, png_path, zoom=1.0, width=None, height=None, background=None):
    cmd = ["rsvg-convert", "-o", png_path]
    if width is not None:
        cmd += ["-w", str(width)]
    if height is not None:
        cmd += ["-h", str(height)]
    if width is None and height is None:
        cmd += ["-z", str(zoom)]
    if background:
        cmd += ["-b", background]
    cmd.append(svg_path)
    subprocess.run(cmd, check=True)


# ---------------------------------------------------------------- part files

def load_part(path):
    with open(path) as f:
        text = f.read()
    head = SVG_OPEN.search(text)
    m = re.search(r'viewBox="([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+)"', head.group(0))
    if not m:
        raise SystemExit(f"{path}: the <svg> element has no viewBox")
    vb = [float(v) for v in m.groups()]
    if vb[0] != 0 or vb[1] != 0:
        raise SystemExit(f"{path}: the viewBox must start at 0 0")
    g = PIVOT_GROUP.search(text)
    if not g:
        raise SystemExit(f'{path}: no <g transform="translate(X Y)"> pivot group')
    return text, vb, (float(g.group(1)), float(g.group(2)))


def fmt(v):
    v = round(v, 3)
    return str(int(v)) if v == int(v) else str(v)


def drawing_bounds(path, margin=80, zoom=4):
    """Bounds (x0, y0, x1, y1) of everything the part draws, in its viewBox units."""
    text, vb, _ = load_part(path)
    w, h = vb[2] + 2 * margin, vb[3] + 2 * margin
    head = f'<svg xmlns="{SVG_NS}" width="{fmt(w)}" height="{fmt(h)}" viewBox="{fmt(-margin)} {fmt(-margin)} {fmt(w)} {fmt(h)}">'
    text = SVG_OPEN.sub(lambda _: head, text, count=1)
    with tempfile.TemporaryDirectory() as tmp:
        svg, png = os.path.join(tmp, "p.svg"), os.path.join(tmp, "p.png")
        with open(svg, "w") as f:
            f.write(text)
        rsvg(svg, png, zoom=zoom)
        pw, ph, rows = read_png_alpha(png)
    ys = [y for y, r in enumerate(rows) if any(r)]
    if not ys:
        raise SystemExit(f"{path}: draws nothing")
    xs0 = min(next(x for x, a in enumerate(rows[y]) if a) for y in ys)
    xs1 = max(pw - 1 - next(x for x, a in enumerate(reversed(rows[y])) if a) for y in ys)
    s = pw / w
    return (xs0 / s - margin, ys[0] / s - margin, (xs1 + 1) / s - margin, (ys[-1] + 1) / s - margin)


def load_rig(folder):
    with open(os.path.join(folder, "rig.json")) as f:
        return json.load(f)


def save_rig(folder, rig):
    lines = ["{"]
    for key in rig:
        if key != "parts":
            lines.append(f'  "{key}": {json.dumps(rig[key])},')
    lines.append('  "parts": [')
    for i, p in enumerate(rig["parts"]):
        comma = "," if i + 1 < len(rig["parts"]) else ""
        lines.append("    " + json.dumps(p, separators=(", ", ": ")) + comma)
    lines.append("  ]")
    lines.append("}")
    with open(os.path.join(folder, "rig.json"), "w") as f:
        f.write("\n".join(lines) + "\n")


def num(v):
    v = round(v, 3)
    return int(v) if v == int(v) else v


def fit(folder):
    rig = load_rig(folder)
    by_name = {p["part"]: p for p in rig["parts"]}
    for p in rig["parts"]:
        path = os.path.join(folder, p["part"] + ".svg")
        text, vb, (px, py) = load_part(path)
        if [px, py] != [float(v) for v in p["pivot"]]:
            raise SystemExit(f"{path}: pivot group translate({px} {py}) differs from rig.json pivot {p['pivot']}")
        x0, y0, x1, y1 = drawing_bounds(path)
        x0, y0, x1, y1 = math.floor(x0), math.floor(y0), math.ceil(x1), math.ceil(y1)
        w, h = x1 - x0, y1 - y0
        nx, ny = px - x0, py - y0
        head = f'<svg xmlns="{SVG_NS}" width="{fmt(w)}" height="{fmt(h)}" viewBox="0 0 {fmt(w)} {fmt(h)}">'
        text = SVG_OPEN.sub(lambda _: head, text, count=1)
        text = PIVOT_GROUP.sub(lambda _: f'<g transform="translate({fmt(nx)} {fmt(ny)})">', text, count=1)
        with open(path, "w") as f:
            f.write(text)
        p["pivot"] = [num(nx), num(ny)]
        for c in rig["parts"]:
            if c.get("parent") == p["part"]:
                c["attach"] = [num(c["attach"][0] - x0), num(c["attach"][1] - y0)]
        print(f"{path}: {fmt(w)} x {fmt(h)}, pivot {fmt(nx)} {fmt(ny)}")
    assert set(by_name) == {p["part"] for p in rig["parts"]}
    save_rig(folder, rig)


def check_rig(folder, rig):
    """Structural faults of a rig: one root, known parents, no cycles, distinct z, every picture."""
    faults = []
    parts = rig.get("parts", [])
    names = [p.get("part") for p in parts]
    if len(set(names)) != len(names):
        faults.append("two parts share a name")
    roots = [p["part"] for p in parts if p.get("parent") is None]
    if len(roots) != 1:
        faults.append(f"expected one root part, found {roots}")
    zs = [p.get("z") for p in parts]
    if len(set(zs)) != len(zs) or not all(isinstance(z, int) for z in zs):
        faults.append(f"z values must be distinct integers: {zs}")
    by_name = {p["part"]: p for p in parts}
    for p in parts:
        for key in ("part", "pivot", "attach", "z"):
            if key not in p:
                faults.append(f"{p.get('part')}: missing field {key}")
        seen, q = set(), p
        while q.get("parent") is not None:
            if q["parent"] not in by_name:
                faults.append(f"{q['part']}: unknown parent {q['parent']}")
                break
            if q["part"] in seen:
                faults.append(f"{p['part']}: parent cycle")
                break
            seen.add(q["part"])
            q = by_name[q["parent"]]
        if not os.path.exists(os.path.join(folder, p["part"] + ".svg")):
            faults.append(f"{p['part']}: no {p['part']}.svg")
    for f in faults:
        print(f"{folder}/rig.json: {f}")
    return len(faults)


def check(folder):
    rig = load_rig(folder)
    bad = check_rig(folder, rig)
    for p in rig["parts"]:
        path = os.path.join(folder, p["part"] + ".svg")
        _, vb, pivot = load_part(path)
        x0, y0, x1, y1 = drawing_bounds(path)
        slack = (x0, y0, vb[2] - x1, vb[3] - y1)
        if min(slack) < -0.01 or max(slack) > 1.5 or list(pivot) != [float(v) for v in p["pivot"]]:
            bad += 1
            print(f"{path}: slack left/top/right/bottom {[round(s, 2) for s in slack]}, pivot {pivot} vs {p['pivot']}")
    return bad


# ---------------------------------------------------------------- assembling a rig

def part_body(folder, name, prefix):
    """The drawing of a part with ids made unique for nesting in one document."""
    text, vb, _ = load_part(os.path.join(folder, name + ".svg"))
    inner = text[SVG_OPEN.search(text).end():text.rindex("</svg>")]
    inner = re.sub(r'id="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', inner)
    inner = re.sub(r'url\(#([^)]+)\)', lambda m: f'url(#{prefix}{m.group(1)})', inner)
    return inner, vb


def assemble(folder, pose=None, show=(), hide=(), box_outline=False):
    """SVG group of the rig in its origin's coordinates (feet at 0 0, y down).

    pose: {part: degrees}, clockwise on screen like SVG rotate."""
    rig = load_rig(folder)
    pose = pose or {}
    by_name = {p["part"]: p for p in rig["parts"]}
    chains = {}

    def chain(name):
        if name in chains:
            return chains[name]
        p = by_name[name]
        own = f'translate({fmt(p["attach"][0])} {fmt(p["attach"][1])}) rotate({fmt(pose.get(name, 0))}) translate({fmt(-p["pivot"][0])} {fmt(-p["pivot"][1])})'
        parent = p.get("parent")
        chains[name] = (chain(parent) + " " if parent else "") + own
        return chains[name]

    out = []
    tag = os.path.basename(folder.rstrip("/"))
    for p in sorted(rig["parts"], key=lambda p: p["z"]):
        name = p["part"]
        visible = p.get("visible", True)
        if (not visible and name not in show) or name in hide:
            continue
        inner, vb = part_body(folder, name, f"{tag}-{name}-")
        box = ""
        if box_outline:
            box = f'<rect x="0" y="0" width="{fmt(vb[2])}" height="{fmt(vb[3])}" fill="none" stroke="#ff00ff" stroke-width="0.4"/>'
        out.append(f'<g transform="{chain(name)}">{inner}{box}</g>')
    return "\n".join(out)


def document(cells, cell_w, cell_h, cols, background="#bfe6ff", ground=True):
    rows = (len(cells) + cols - 1) // cols
    w, h = cell_w * cols, cell_h * rows
    parts = [f'<svg xmlns="{SVG_NS}" width="{fmt(w)}" height="{fmt(h)}" viewBox="0 0 {fmt(w)} {fmt(h)}">',
             f'<rect width="{fmt(w)}" height="{fmt(h)}" fill="{background}"/>']
    for i, (body, foot_y) in enumerate(cells):
        cx = cell_w * (i % cols) + cell_w / 2
        cy = cell_h * (i // cols) + foot_y
        if ground:
            parts.append(f'<rect x="{fmt(cx - cell_w / 2)}" y="{fmt(cy)}" width="{fmt(cell_w)}" height="{fmt(cell_h - foot_y)}" fill="#7cc45a"/>')
        parts.append(f'<g transform="translate({fmt(cx)} {fmt(cy)})">{body}</g>')
    parts.append("</svg>")
    return "\n".join(parts)


def write(name, svg, zoom=1.0, height=None):
    os.makedirs(OUT, exist_ok=True)
    svg_path = os.path.join(OUT, name + ".svg")
    with open(svg_path, "w") as f:
        f.write(svg)
    rsvg(svg_path, os.path.join(OUT, name + ".png"), zoom=zoom, height=height)
    print(os.path.join(OUT, name + ".png"))


# Test poses that bend every joint, so a wrong pivot or attach shows at once.
POSES = {
    "run": {"body": -8, "head": 6, "arm_front": -50, "arm_back": 45, "leg_front": -35, "leg_back": 40,
            "tail": -20, "headband_tail": -25, "scarf_tail": -30, "cap": 0},
    "walk": {"foot_front": -30, "foot_back": 25, "body": -6, "hat": 8, "crown": -10, "arm_front": -40,
             "arm_back": 30, "cap": -8, "stem": 0},
    "jump": {"body": 0, "head": -8, "arm_front": -150, "arm_back": -130, "leg_front": -25, "leg_back": 30,
             "tail": 25, "headband_tail": 20, "scarf_tail": 25},
}


# Preview cell (width, height) per rig: the feet sit 10 units above the cell's bottom.
CELLS = {"walker": (90, 90), "hatted": (90, 100), "boss": (270, 250), "mushroom_walk": (90, 90)}


def preview_group(folders, prefix):
    folders = [f for f in folders if os.path.exists(os.path.join(f, "rig.json"))]
    if not folders:
        return
    for folder in folders:
        name = os.path.basename(folder)
        cell_w, cell_h = CELLS.get(name, (110, 120))
        rig = load_rig(folder)
        overlays = [p["part"] for p in rig["parts"] if not p.get("visible", True)]
        cells = [assemble(folder)]
        for o in overlays:
            # the shell is what is left of a hatted walker: shown alone
            alone = [p["part"] for p in rig["parts"] if p["part"] != o] if o == "shell" else ()
            cells.append(assemble(folder, show=[o], hide=alone))
        cells += [assemble(folder, pose=POSES[k]) for k in POSES]
        cells.append(assemble(folder, box_outline=True))
        sheet = document([(c, cell_h - 10) for c in cells], cell_w, cell_h, len(cells))
        write(f"{prefix}{name}", sheet, zoom=3 if cell_h < 200 else 1.5)
        write(f"{prefix}{name}_rest", document([(cells[0], cell_h - 10)], cell_w, cell_h, 1), zoom=4 if cell_h < 200 else 2)
    cell_w = max(CELLS.get(os.path.basename(f), (110, 120))[0] for f in folders)
    cell_h = max(CELLS.get(os.path.basename(f), (110, 120))[1] for f in folders)
    lineup = [(assemble(f), cell_h - 10) for f in folders]
    write(f"{prefix}lineup", document(lineup, cell_w, cell_h, len(lineup)), zoom=3 if cell_h < 200 else 1.5)
    write(f"{prefix}lineup_40px", document(lineup, cell_w, cell_h, len(lineup)), zoom=0.4)
    blow_up(os.path.join(OUT, f"{prefix}lineup_40px.png"), os.path.join(OUT, f"{prefix}lineup_40px_x6.png"), 6)


def measure(folder):
    """Bounds of the assembled rest pose relative to the origin, in SVG units."""
    rig = load_rig(folder)
    m = 400
    svg = f'<svg xmlns="{SVG_NS}" width="{2 * m}" height="{2 * m}" viewBox="{-m} {-m} {2 * m} {2 * m}">{assemble(folder)}</svg>'
    with tempfile.TemporaryDirectory() as tmp:
        sp, pp = os.path.join(tmp, "a.svg"), os.path.join(tmp, "a.png")
        with open(sp, "w") as f:
            f.write(svg)
        rsvg(sp, pp, zoom=4)
        w, h, rows = read_png_alpha(pp)
    ys = [y for y, r in enumerate(rows) if any(a > 8 for a in r)]
    xs = [x for x in range(w) if any(rows[y][x] > 8 for y in ys[::2])]
    x0, x1, y0, y1 = xs[0] / 4 - m, (xs[-1] + 1) / 4 - m, ys[0] / 4 - m, (ys[-1] + 1) / 4 - m
    hip = rig["parts"][0]["attach"] if rig["parts"][0]["parent"] is None else None
    print(f"{folder}: x {x0:.1f}..{x1:.1f}, y {y0:.1f}..{y1:.1f}; {((x1 - x0) / 100):.2f} x {((y1 - y0) / 100):.2f} world units; root at {hip}")


def main(argv):
    if len(argv) >= 2 and argv[0] == "measure":
        for folder in argv[1:]:
            measure(folder)
        return 0
    if len(argv) >= 2 and argv[0] in ("fit", "check"):
        bad = 0
        for folder in argv[1:]:
            if argv[0] == "fit":
                fit(folder)
            else:
                bad += check(folder)
        return 1 if bad else 0
    art = os.path.join(ROOT, "content", "art")
    chars = [os.path.join(art, "characters", c) for c in CHARACTERS]
    preview_group(chars, "")
    enemies = [os.path.join(art, "enemies", e) for e in ENEMIES] + [os.path.join(art, "items", "mushroom_walk")]
    preview_group(enemies, "enemies_")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
