#!/usr/bin/env python3
"""Writes index.html into the screenshot folder: every picture named in the caption list, with what it
should show, and the pictures of the folder that have no caption yet.

usage: make_screenshot_index.py <captions.txt> <screenshot folder>
"""
import html
import os
import sys


def read_captions(path):
    captions = []
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, colon, caption = line.partition(":")
            if not colon or not name.strip().endswith(".png"):
                raise SystemExit(f"{path}:{number}: expected '<name>.png: caption'")
            captions.append((name.strip(), caption.strip()))
    return captions


def page(captions, folder):
    present = set(name for name in os.listdir(folder) if name.endswith(".png"))
    named = set(name for name, _ in captions)
    rows = []
    for name, caption in captions:
        escaped = html.escape(name, quote=True)
        if name in present:
            picture = f'<a href="{escaped}"><img src="{escaped}" alt="{escaped}"></a>'
        else:
            picture = '<p class="missing">not made in this run</p>'
        rows.append(f'<figure id="{escaped}">{picture}<figcaption><b>{escaped}</b>: '
                    f'{html.escape(caption)}</figcaption></figure>')
    for name in sorted(present - named):
        escaped = html.escape(name, quote=True)
        rows.append(f'<figure id="{escaped}"><a href="{escaped}"><img src="{escaped}" alt="{escaped}"></a>'
                    f'<figcaption><b>{escaped}</b>: (no caption)</figcaption></figure>')
    style = ("body{font-family:sans-serif;margin:2em}img{max-width:100%;border:1px solid #ccc}"
             "figure{margin:0 0 2em 0}.missing{color:#c0392b}")
    return ("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>TrevBuilder views</title>"
            f"<style>{style}</style></head><body><h1>TrevBuilder views</h1>\n" + "\n".join(rows) +
            "\n</body></html>\n")


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    captions = read_captions(argv[1])
    folder = argv[2]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as out:
        out.write(page(captions, folder))
    present = sum(1 for name, _ in captions if os.path.exists(os.path.join(folder, name)))
    print(f"index.html: {present} of {len(captions)} captioned pictures present")


if __name__ == "__main__":
    main(sys.argv)
