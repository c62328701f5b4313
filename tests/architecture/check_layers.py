#!/usr/bin/env python3
"""Checks that the source folders depend one way only, and that the plain
classes see no widget.

    check_layers.py SOURCE_DIR QT_WIDGETS_INCLUDE_DIR

A folder may include headers of the folders below it (LAYERS) and nothing above;
a file of the widget-free libraries (tw_model and the modules loaded on first
use, tintwork-*, read off the folders' CMakeLists) may include no QtWidgets header. Every offending include is printed as
FILE:LINE: reason, and the exit status is 1.
"""

import os
import re
import sys

# Each folder with the folders it may include, lowest first.
LAYERS = {
    "settings": set(),
    "app": {"settings"},
    "game": {"settings", "app"},
    "campaign": {"settings", "app", "game"},
    "shell": {"settings", "app", "game", "campaign"},
    "tools": {"settings", "app", "game", "campaign"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
MODEL_SOURCES = re.compile(r"target_sources\((?:tw_model|tintwork-[\w-]+)\s+PRIVATE\s+([^)]*)\)", re.S)


def model_files(src):
    files = set()
    for folder in LAYERS:
        cmake = os.path.join(src, folder, "CMakeLists.txt")
        if not os.path.exists(cmake):
            continue
        with open(cmake, encoding="utf-8") as f:
            text = re.sub(r"#.*", "", f.read())
        for block in MODEL_SOURCES.findall(text):
            files.update(os.path.join(folder, name) for name in block.split())
    return files


def widget_headers(widgets_dir):
    return set(os.listdir(widgets_dir)) if os.path.isdir(widgets_dir) else set()


def problems(src, widgets_dir):
    model = model_files(src)
    widgets = widget_headers(widgets_dir)
    for folder in sorted(os.listdir(src)):
        path = os.path.join(src, folder)
        if not os.path.isdir(path):
            continue
        if folder not in LAYERS:
            yield f"src/{folder}: a folder the layering does not name (add it to {__file__})"
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".h", ".cpp")):
                continue
            rel = os.path.join(folder, name)
            with open(os.path.join(path, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    kind, header = m.groups()
                    where = f"src/{rel}:{number}"
                    top = header.split("/")[0] if "/" in header else None
                    if kind == '"' and top is not None and top != folder and top in LAYERS:
                        if top not in LAYERS[folder]:
                            allowed = ", ".join(sorted(LAYERS[folder])) or "nothing"
                            yield (f"{where}: {folder}/ may not include {header} "
                                   f"({folder}/ may use: {allowed})")
                    if rel in model and kind == "<":
                        base = header.split("/")[-1]
                        if header.startswith("QtWidgets/") or base in widgets:
                            yield f"{where}: {header} is a widget header in a plain class"


def main():
    src, widgets_dir = sys.argv[1], sys.argv[2]
    found = list(problems(src, widgets_dir))
    for p in found:
        print(p)
    if found:
        print(f"{len(found)} include(s) against the layering")
        return 1
    print("layering holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
