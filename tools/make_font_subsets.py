#!/usr/bin/python3
"""Makes the app's bundled fonts from Debian's font packages.

The fallback fonts keep only the characters that the six message catalogues
(app/l10n/messages_*.txt) and the help pages (app/assets/help/, when present)
use; the icon font keeps only the icons named in tools/icon_names.txt. Each
font's licence is written beside it.

Run from the repository root (scripts/setup installs the packages):
    /usr/bin/python3 tools/make_font_subsets.py
"""

import argparse
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

CJK_DIR = "/usr/share/fonts/opentype/noto"
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
ICON_FONT = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
ICON_MAP = "/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"
CJK_COPYRIGHT = "/usr/share/doc/fonts-noto-cjk/copyright"
EMOJI_COPYRIGHT = "/usr/share/doc/fonts-noto-color-emoji/copyright"
APACHE_LICENCE = "/usr/share/common-licenses/Apache-2.0"


def catalogue_text(root):
    parts = []
    l10n = os.path.join(root, "app", "l10n")
    for name in sorted(os.listdir(l10n)):
        if name.startswith("messages_") and name.endswith(".txt"):
            with open(os.path.join(l10n, name), encoding="utf-8") as f:
                parts.append(f.read())
    help_dir = os.path.join(root, "app", "assets", "help")
    if os.path.isdir(help_dir):
        for folder, _, files in sorted(os.walk(help_dir)):
            for name in sorted(files):
                if name.endswith((".html", ".htm", ".css")):
                    with open(os.path.join(folder, name), encoding="utf-8") as f:
                        parts.append(f.read())
    return "".join(parts)


def code_points(text):
    # Printable characters only; ASCII is in every system font, but the
    # Japanese subset keeps it so its Latin matches its own metrics.
    return sorted({ord(c) for c in text if ord(c) >= 0x20 and c not in "\u2028\u2029"})


def subset_options(keep_colour=False):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.hinting = False
    options.drop_tables += ["DSIG"]
    if keep_colour:
        options.drop_tables = [t for t in options.drop_tables if t not in ("CBDT", "CBLC", "sbix", "COLR", "CPAL")]
    return options


def rename_family(font, family):
    """Gives the font the family name the app's text styles ask for."""
    name = font["name"]
    style = name.getDebugName(2) or "Regular"
    for record in list(name.names):
        if record.nameID in (16, 17, 21, 22):
            name.removeNames(nameID=record.nameID)
    for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
        name.setName(family, 1, platform, encoding, language)
        name.setName(style, 2, platform, encoding, language)
        name.setName(f"{family} {style}", 4, platform, encoding, language)
        name.setName(f"{family}-{style}", 6, platform, encoding, language)


def write_subset(font, unicodes, out_path, keep_colour=False, family=None):
    subsetter = subset.Subsetter(options=subset_options(keep_colour))
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)
    if family:
        rename_family(font, family)
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    # The same inputs give the same bytes: keep the source's timestamp.
    font.recalcTimestamp = False
    font.save(out_path)
    return len(font.getGlyphOrder())


def licence_paragraph(copyright_path, licence_name):
    """The stand-alone "License: <name>" paragraph of a Debian copyright file."""
    with open(copyright_path, encoding="utf-8") as f:
        paragraphs = f.read().split("\n\n")
    for paragraph in paragraphs:
        lines = paragraph.split("\n")
        head = lines[0].split(":", 1)
        if head[0].strip() == "License" and head[1].strip() == licence_name and len(lines) > 1:
            body = []
            for line in lines[1:]:
                line = line[1:] if line.startswith(" ") else line
                body.append("" if line.strip() == "." else line)
            return "\n".join(body).strip() + "\n"
    raise SystemExit(f"no {licence_name} licence text in {copyright_path}")


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def icon_code_points(root):
    with open(ICON_MAP, encoding="utf-8") as f:
        known = dict(re.findall(r'"([a-z0-9_]+)":\s*([0-9a-f]+)', f.read()))
    names = []
    with open(os.path.join(root, "tools", "icon_names.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                names.append(line)
    missing = [n for n in names if n not in known]
    if missing:
        raise SystemExit("icons not in the icon font: " + ", ".join(missing))
    return [(n, int(known[n], 16)) for n in names]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=".", help="repository root")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    fonts = os.path.join(root, "app", "assets", "fonts")

    unicodes = code_points(catalogue_text(root))
    print(f"{len(unicodes)} distinct characters in the catalogues")

    jp_dir = os.path.join(fonts, "noto_sans_jp")
    for weight in ("Regular", "Bold"):
        collection = TTCollection(os.path.join(CJK_DIR, f"NotoSansCJK-{weight}.ttc"))
        # Face 0 of the collection is the Japanese one.
        font = collection.fonts[0]
        out = os.path.join(jp_dir, f"NotoSansJP-{weight}.subset.ttf")
        glyphs = write_subset(font, unicodes, out, family="NotoSansJPSubset")
        print(f"{out}: {glyphs} glyphs, {os.path.getsize(out)} bytes")
    write_text(os.path.join(jp_dir, "OFL.txt"), licence_paragraph(CJK_COPYRIGHT, "SIL-1.1"))

    emoji_dir = os.path.join(fonts, "noto_color_emoji")
    emoji_font = TTFont(EMOJI_FONT)
    emoji_cmap = emoji_font.getBestCmap()
    # What lies outside ASCII, so the emoji font never stands in for plain text.
    # A font without a single drawn glyph is refused by the font database, so
    # when the catalogues use no emoji at all the subset keeps their ASCII
    # characters instead; as the last fallback those are never drawn from it.
    emoji = [u for u in unicodes if u > 0x7F and u in emoji_cmap]
    if not emoji:
        emoji = [u for u in unicodes if u in emoji_cmap]
    out = os.path.join(emoji_dir, "NotoColorEmoji.subset.ttf")
    glyphs = write_subset(emoji_font, emoji, out, keep_colour=True, family="NotoColorEmojiSubset")
    print(f"{out}: {glyphs} glyphs, {os.path.getsize(out)} bytes")
    write_text(os.path.join(emoji_dir, "OFL.txt"), licence_paragraph(EMOJI_COPYRIGHT, "SIL-1.1"))

    icon_dir = os.path.join(fonts, "material_icons")
    icons = icon_code_points(root)
    out = os.path.join(icon_dir, "MaterialIcons-Regular.subset.ttf")
    glyphs = write_subset(TTFont(ICON_FONT), [cp for _, cp in icons], out)
    print(f"{out}: {glyphs} glyphs, {os.path.getsize(out)} bytes")
    write_text(os.path.join(icon_dir, "codepoints.txt"), "".join(f"{n} {cp:04x}\n" for n, cp in icons))
    with open(APACHE_LICENCE, encoding="utf-8") as f:
        write_text(os.path.join(icon_dir, "LICENSE.txt"), f.read())
    return 0


if __name__ == "__main__":
    sys.exit(main())
