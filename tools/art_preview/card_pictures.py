#!/usr/bin/env python3
"""Writes the shop cards' character pictures from the skeleton parts.

Not used by the build; run it after editing a character's parts or rig:

  card_pictures.py       writes content/art/ui/card_hero_<name>.svg and card_hero_<name>_locked.svg

Each picture is the character in its rest pose, standing on the bottom of a square; the locked
one is the same outline filled with one flat shade, so it gives away the shape and nothing else.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import preview  # noqa: E402

UI = os.path.join(preview.ROOT, "content", "art", "ui")
# Square around the character in SVG units of the rig (feet at 0 0, y down), and the picture's
# size: about three pixels per unit, so the card shows it sharp on a phone too.
BOX = 116
FOOT_MARGIN = 6
SIZE = 348
SILHOUETTE_FILL = "#6f6585"
SILHOUETTE_LINE = "#3a2a4a"


def silhouette(body):
    """A dark outline drawn first, then every shape in the one flat shade over it: the inner
    lines (eyes, mouth, stripes) vanish into the shade."""
    def widen(m):
        return f'stroke-width="{preview.fmt(float(m.group(1)) + 4)}"'
    outline = re.sub(r'fill="(?!none)[^"]*"', f'fill="{SILHOUETTE_LINE}"', body)
    outline = re.sub(r'stroke="(?!none)[^"]*"', f'stroke="{SILHOUETTE_LINE}"', outline)
    outline = re.sub(r'stroke-width="([-\d.]+)"', widen, outline)
    # Open lines (a mouth, whiskers) are inside the shape: no outline of their own.
    outline = re.sub(r'<[^>]*fill="none"[^>]*>', lambda m: re.sub(r'stroke="[^"]*"', 'stroke="none"', m.group(0)), outline)
    outline = re.sub(r'id="([^"]+)"', r'id="outline-\1"', outline)
    outline = re.sub(r'url\(#([^)]+)\)', r'url(#outline-\1)', outline)
    flat = re.sub(r'fill="(?!none)[^"]*"', f'fill="{SILHOUETTE_FILL}"', body)
    flat = re.sub(r'stroke="(?!none)[^"]*"', f'stroke="{SILHOUETTE_FILL}"', flat)
    return (f'<g stroke="{SILHOUETTE_LINE}" stroke-width="4" stroke-linejoin="round">{outline}</g>\n'
            f'<g>{flat}</g>')


def picture(body, comment):
    scale = SIZE / BOX
    return "\n".join([
        f'<svg xmlns="{preview.SVG_NS}" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">',
        f"  <!-- {comment} -->",
        f'  <ellipse cx="{preview.fmt(SIZE / 2)}" cy="{preview.fmt(SIZE - FOOT_MARGIN * scale)}" rx="{preview.fmt(SIZE * 0.26)}"'
        f' ry="{preview.fmt(SIZE * 0.035)}" fill="#2f2240" opacity="0.22"/>',
        f'  <g transform="translate({preview.fmt(SIZE / 2)} {preview.fmt(SIZE - FOOT_MARGIN * scale)}) scale({preview.fmt(scale)})">',
        body,
        "  </g>",
        "</svg>",
        "",
    ])


def main():
    for name in preview.CHARACTERS:
        folder = os.path.join(preview.ROOT, "content", "art", "characters", name)
        body = preview.assemble(folder)
        title = name.capitalize()
        with open(os.path.join(UI, f"card_hero_{name}.svg"), "w") as f:
            f.write(picture(body, f"{title} on a shop card, in the rest pose of the game's rig."))
        with open(os.path.join(UI, f"card_hero_{name}_locked.svg"), "w") as f:
            f.write(picture(silhouette(body), f"{title} still to earn: the silhouette on a locked shop card."))


if __name__ == "__main__":
    main()
