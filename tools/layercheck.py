#!/usr/bin/env python3
"""The layers of the source tree, checked include by include.

    layercheck.py [ROOT]

Fails (exit 1), naming file and line, on:
  - an include that points up: frontend -> game -> script, gfx, platform -> sys, where script
    and gfx are side by side and never include each other. The shell, src/platform/app, sits on
    top of every layer (it starts them all) and src/main.cpp above it;
  - within gfx, an include against core -> 2d -> scene -> level -> fx (core at the bottom);
    within platform, core at the bottom, input and audio side by side above it;
  - within game, an include against slots -> stage -> entity -> entities -> world -> flow (the
    shell's render slots and the menu and image calls at the bottom, the game states on top);
    the one header of the World that the lower folders may include is world.h, for CurrentWorld;
  - within game/entities, an include of an enemy's header from another family (the enemies stand
    on the creatures, map objects and projectiles), or an enemy's include of a creatures' header
    other than the creature base and what the kinds share (never a Kiv-Kiv family's own);
  - within frontend, an include against items -> menus -> screens -> script_commands;
  - an include of another module's private header (*_local.h): only the module's own files
    and its tests (tests/ mirrors src/) may include it;
  - a platform library header (SDL, GL, OpenAL, GTK, FreeType, fontconfig, libsndfile,
    TurboJPEG, stb) outside src/sys; the stand-ins' own tests under tests/sys may use them.
"""
import os
import re
import sys

# Layer rank of a folder under src/, and the side a layer stands on where two share a rank.
LAYERS = {
    "sys": (0, "sys"),
    "platform": (1, "platform"),
    "gfx": (2, "gfx"),
    "script": (2, "script"),
    "game": (3, "game"),
    "frontend": (4, "frontend"),
}
SHELL = "platform/app"  # on top of everything
SUBLAYERS = {
    "gfx": {"core": 0, "2d": 1, "scene": 2, "level": 3, "fx": 4},
    "platform": {"core": 0, "input": 1, "audio": 1},
    "game": {"slots": 0, "stage": 1, "entity": 2, "entities": 3, "world": 4, "flow": 5},
    "frontend": {"items": 0, "menus": 1, "screens": 2, "script_commands": 3},
}
# Includes that may point up inside a layer, each with what it is there for. The entities, the
# stages and the object manager reach the live World through CurrentWorld (as id Tech 3's game
# code reaches `level`); nothing else of the World is theirs to include.
ALLOWED_UP = {
    "game/world/world.h": "CurrentWorld",
}
# The families of game/entities (creatures, enemies, mapobjects, projectiles, items) use each
# other freely but for the enemies: they stand on top, and of the creatures' headers they see
# the base and what every kind shares.
ENTITIES = "game/entities/"
ENEMIES = ENTITIES + "enemies/"
ENEMY_SEES_OF_CREATURES = {ENTITIES + "creatures/creature.h", ENTITIES + "creatures/creaturekind.h"}
LIBRARY = re.compile(
    r"^(SDL2?/|SDL[._]|GL/|GLES|EGL/|AL/|al\.h|alc\.h|gtk/|gdk/|glib|ft2build\.h|freetype/|"
    r"FT_[A-Z_]+_H|fontconfig/|sndfile|turbojpeg|stb_|stb/)"
)
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]|^\s*#\s*include\s+([A-Z_][A-Z0-9_]*)')
SOURCES = (".h", ".hpp", ".c", ".cpp")


def module_of(path):
    """The folder of a source file or header under src/ ("gfx/level/qbsp")."""
    return os.path.dirname(path)


def rank(path):
    """(layer rank, layer name, sublayer rank) of a path under src/, or None."""
    if path == "main.cpp":
        return (7, "main", 0)
    if path.startswith(SHELL + "/"):
        return (6, "shell", 0)
    top = path.split("/", 1)[0]
    if top not in LAYERS:
        return None
    r, side = LAYERS[top]
    sub = 0
    parts = path.split("/")
    if top in SUBLAYERS and len(parts) > 2:
        sub = SUBLAYERS[top].get(parts[1], 0)
    return (r, side, sub)


def check_entity_families(src, target, problems, where):
    if not (src.startswith(ENTITIES) and target.startswith(ENTITIES)):
        return
    if target.startswith(ENEMIES) and not src.startswith(ENEMIES):
        problems.append(f"{where}: {src} includes {target}: nothing of the other families includes an enemy")
    elif (src.startswith(ENEMIES) and target.startswith(ENTITIES + "creatures/")
          and target not in ENEMY_SEES_OF_CREATURES):
        problems.append(f"{where}: the enemy {src} includes {target}, a Kiv-Kiv family's own header")


def check_src_include(src, target, problems, where):
    check_entity_families(src, target, problems, where)
    a, b = rank(src), rank(target)
    if a is None or b is None:
        return
    if b[0] > a[0]:
        problems.append(f"{where}: {src} is in a lower layer than {target} (an include upwards)")
    elif a[0] == b[0] and a[1] != b[1]:
        problems.append(f"{where}: {a[1]} and {b[1]} stand side by side: {src} may not include {target}")
    elif a[1] == b[1] and b[2] > a[2]:
        if target in ALLOWED_UP and a[0] == b[0]:
            return  # the one named exception
        problems.append(f"{where}: {src} includes {target}, a module above it in {a[1]}")
    elif a[1] == b[1] and a[0] == b[0] and a[2] == b[2] and a[1] in SUBLAYERS:
        sa, sb = src.split("/"), target.split("/")
        if len(sa) > 2 and len(sb) > 2 and sa[1] != sb[1]:
            problems.append(f"{where}: {sa[1]} and {sb[1]} stand side by side: {src} may not include {target}")


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    for area in ("src", "tests", "bench"):
        base = os.path.join(root, area)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            rel_folder = os.path.relpath(folder, base)
            if area == "bench" and rel_folder.split(os.sep)[0] == "peers":
                continue  # the peer engines' programs stand on their own
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.normpath(os.path.join(rel_folder, name)).replace(os.sep, "/")
                full = os.path.join(folder, name)
                with open(full, encoding="utf-8", errors="replace") as f:
                    lines = f.readlines()
                for number, line in enumerate(lines, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    where = f"{area}/{path}:{number}"
                    target = m.group(2) or m.group(3)
                    angled = m.group(1) == "<" or m.group(3) is not None
                    # Platform libraries belong to the stand-ins.
                    if angled and LIBRARY.match(target):
                        if not (area == "src" and path.startswith("sys/")) and not (
                            area == "tests" and path.startswith("sys/")
                        ):
                            problems.append(f"{where}: the platform library header <{target}> outside src/sys")
                        continue
                    if angled:
                        continue
                    if "/" not in target:
                        target = module_of(path) + "/" + target if area == "src" else target
                    if not os.path.exists(os.path.join(root, "src", target)):
                        continue  # a test's own helper, or a header of the tools
                    # Private headers stay inside their module (and its tests).
                    if target.endswith("_local.h"):
                        owner = module_of(target)
                        mine = module_of(path)
                        if area == "src" and mine != owner:
                            problems.append(f"{where}: {target} is private to {owner}")
                        if area == "tests" and not (mine == owner or mine.startswith(owner + "/") or owner.startswith(mine + "/")):
                            problems.append(f"{where}: {target} is private to {owner}; only its own tests may use it")
                    if area == "src":
                        check_src_include(path, target, problems, where)
    for p in problems:
        print(p)
    if problems:
        print(f"layercheck: {len(problems)} include(s) break the layers")
        return 1
    print("layercheck: the layers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
