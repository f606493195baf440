#!/usr/bin/env python3
"""The include check on small trees: a clean one passes; each kind of break is reported with the
file and line of the include that makes it."""

import os
import subprocess
import sys
import tempfile

CHECK = sys.argv[1]


def run(files):
    with tempfile.TemporaryDirectory() as repo:
        for path, text in files.items():
            full = os.path.join(repo, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, "--no-exceptions", repo], capture_output=True, text=True)
        return done.returncode, done.stdout


CLEAN = {
    "engine/core/Object.h": "#pragma once\n",
    "engine/core/EngineContext.h": '#pragma once\n#include "engine/core/Object.h"\n',
    "engine/time/Tween.h": '#pragma once\n#include "engine/core/Object.h"\n#include <vector>\n',
    "engine/runtime/Engine.h": '#include "engine/time/Tween.h"\n#include "engine/platform/headless/Headless.h"\n',
    "engine/platform/headless/Headless.h": '#include "engine/core/Object.h"\n',
    "engine/platform/sdl/Sdl.cpp": '#include "engine/runtime/Engine.h"\n',
    "game/records/Row.h": "#pragma once\n",
    "game/core/Big.h": '#include "records/Row.h"\n#include "engine/core/Object.h"\n',
    "game/battle/Monster.h": '#include "core/Big.h"\n#include "ui/Hud.h"\n',
    "game/ui/Hud.h": '#include "battle/Monster.h"\n',  # the game's subsystems may call each other
    "game/online/Rank.h": '#include "protocol/Paths.h"\n',
    "protocol/Paths.h": '#include "game/records/Row.h"\n',
    "server/db/Db.h": '#include "protocol/Paths.h"\n#include "game/records/Row.h"\n',
    "app/main.cpp": '#include "engine/runtime/Engine.h"\n#include "game/battle/Monster.h"\n#include "server/db/Db.h"\n',
}

CASES = [
    # (what is added, the lines the report must hold)
    ({"engine/core/Object.h": '#pragma once\n// one\n#include "engine/time/Tween.h"\n'},
     ["engine/core/Object.h:3: #include \"engine/time/Tween.h\"",
      "engine/time/Tween.h:2: #include \"engine/core/Object.h\"",
      "no circle between engine's folders"]),
    # a circle round three folders, through a platform backend
    ({"engine/core/Object.h": '#pragma once\n#include "engine/runtime/Engine.h"\n'},
     ["engine folders in a circle: engine/core, engine/platform/headless, engine/runtime, engine/time",
      "engine/core/Object.h:2:"]),
    ({"engine/ui/Label.h": '#include "game/core/Big.h"\n'},
     ["engine/ui/Label.h:1:", "engine/ includes only engine/"]),
    ({"game/core/Big.h": '#include "records/Row.h"\n#include "battle/Monster.h"\n'},
     ["game/core/Big.h:2: #include \"battle/Monster.h\"", "game/core includes no other subsystem"]),
    ({"game/records/Row.h": '#pragma once\n#include "../core/Big.h"\n'},
     ["game/records/Row.h:2:", "game/records includes nothing else of the game"]),
    ({"game/battle/Monster.h": '#include "server/db/Db.h"\n'},
     ["game/battle/Monster.h:1:", "the game never includes app/ or server/"]),
    ({"game/battle/Monster.h": '#include "protocol/Paths.h"\n'},
     ["game/battle/Monster.h:1:", "only game/online speaks protocol/"]),
    ({"server/db/Db.h": '#include "engine/core/Object.h"\n'},
     ["server/db/Db.h:1:", "server/ includes only server/, protocol/ and game/records/"]),
    ({"game/data/Table.h": '#include "battle/Monster.h"\n'},
     ["game/data/Table.h:1:", "game/data includes only game/core and game/records"]),
]


def main():
    failures = []
    code, out = run(CLEAN)
    if code != 0:
        failures.append(f"the clean tree fails:\n{out}")
    for added, expected in CASES:
        code, out = run({**CLEAN, **added})
        if code == 0:
            failures.append(f"not caught: {added}")
            continue
        for line in expected:
            if line not in out:
                failures.append(f"for {added} the report lacks {line!r}:\n{out}")
    if failures:
        print("\n\n".join(failures))
        return 1
    print(f"check-includes: the clean tree and {len(CASES)} kinds of break behave")
    return 0


if __name__ == "__main__":
    sys.exit(main())
