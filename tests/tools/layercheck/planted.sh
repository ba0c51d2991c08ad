#!/usr/bin/env bash
# The layer check on a small tree with one planted fault of each kind: each is named with its
# file and line, and a clean tree passes.
set -u
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mk() { mkdir -p "$(dirname "$tree/$1")"; printf '%s\n' "$2" > "$tree/$1"; }
mk src/sys/window/syswindow.h '#include <SDL2/SDL.h>'
mk src/platform/core/ini.h '#pragma once'
mk src/platform/input/input.h '#include "platform/core/ini.h"'
mk src/platform/audio/audio.h '#include "platform/core/ini.h"'
mk src/gfx/core/gfx_device.h '#pragma once'
mk src/gfx/2d/texture.h '#include "gfx/core/gfx_device.h"'
mk src/gfx/2d/2d_local.h '#pragma once'
mk src/gfx/scene/light.h '#include "gfx/2d/texture.h"'
mk src/script/script.h '#include "platform/core/ini.h"'
mk src/game/flow/flow.h '#include "gfx/2d/texture.h"'
mk src/platform/app/app.h '#include "game/flow/flow.h"'
mk src/game/slots/renderslots.h '#include "gfx/2d/texture.h"'
mk src/game/stage/stage.h '#include "game/slots/renderslots.h"'
mk src/game/world/world.h '#include "game/slots/renderslots.h"'
mk src/game/world/mapentity.h '#pragma once'
mk src/game/entity/entity.h '#include "game/world/world.h"'
mk src/game/entities/creatures/creature.h '#include "game/entity/entity.h"'
mk src/game/entities/creatures/kivkiv.h '#include "game/entities/creatures/creature.h"'
mk src/game/entities/enemies/enemy.h '#include "game/entities/creatures/creature.h"'
mk src/game/entities/projectiles/shots.h '#include "game/entities/creatures/creature.h"'
mk src/frontend/items/menuitem.h '#include "game/world/world.h"'
mk src/frontend/menus/menu.h '#include "frontend/items/menuitem.h"'
mk src/frontend/screens/screenprocs.h '#include "frontend/menus/menu.h"'
python3 "$check" "$tree" > "$tree/clean.txt" || { echo "a clean tree failed:"; cat "$tree/clean.txt"; exit 1; }

printf '#pragma once\n#include "game/flow/flow.h"\n' > "$tree/src/platform/core/ini.h"          # upwards
printf '#include "gfx/2d/texture.h"\n' > "$tree/src/script/script.h"                            # side by side
printf '#include "gfx/scene/light.h"\n' > "$tree/src/gfx/core/gfx_device.h"                     # up within gfx
printf '#include "gfx/2d/2d_local.h"\n' > "$tree/src/gfx/scene/light.h"                          # private header
printf '#include "platform/audio/audio.h"\n' > "$tree/src/platform/input/input.h"                # siblings
printf '#include "gfx/core/gfx_device.h"\n#include <GL/gl.h>\n' > "$tree/src/gfx/2d/texture.h"  # library
# The World's one header for CurrentWorld stays allowed from below; the game states and any
# other header of the World do not, and the menu engine never sees the screens.
printf '#include "game/world/world.h"\n#include "game/flow/flow.h"\n' > "$tree/src/game/entity/entity.h"
printf '#include "game/world/mapentity.h"\n' > "$tree/src/game/stage/stage.h"
printf '#include "frontend/items/menuitem.h"\n#include "frontend/screens/screenprocs.h"\n' > "$tree/src/frontend/menus/menu.h"
# An enemy sees the creature base, never a Kiv-Kiv family's header; no other family sees an enemy.
printf '#include "game/entities/creatures/creature.h"\n#include "game/entities/creatures/kivkiv.h"\n' > "$tree/src/game/entities/enemies/enemy.h"
printf '#include "game/entities/enemies/enemy.h"\n' > "$tree/src/game/entities/projectiles/shots.h"
if python3 "$check" "$tree" > "$tree/out.txt"; then echo "planted faults passed"; cat "$tree/out.txt"; exit 1; fi
fail=0
for want in "src/platform/core/ini.h:2:" "src/script/script.h:1:" "src/gfx/core/gfx_device.h:1:" \
            "src/gfx/scene/light.h:1: gfx/2d/2d_local.h is private" "src/platform/input/input.h:1:" \
            "src/gfx/2d/texture.h:2: the platform library header <GL/gl.h>" \
            "src/game/entity/entity.h:2:" "src/game/stage/stage.h:1:" "src/frontend/menus/menu.h:2:" \
            "src/game/entities/enemies/enemy.h:2:" "src/game/entities/projectiles/shots.h:1:"; do
  grep -qF "$want" "$tree/out.txt" || { echo "not reported: $want"; fail=1; }
done
if grep -qF "src/game/entity/entity.h:1:" "$tree/out.txt"; then echo "CurrentWorld's header refused"; fail=1; fi
if grep -qF "src/game/entities/enemies/enemy.h:1:" "$tree/out.txt"; then echo "the creature base refused to an enemy"; fail=1; fi
[ $fail -eq 0 ] || cat "$tree/out.txt"
exit $fail
