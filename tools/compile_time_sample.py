#!/usr/bin/env python3
"""Compile time of a sample of a build's files, for finding where a cold build spends its time.

    tools/compile_time_sample.py BUILD_DIR STEP OUT.tsv

Compiles every STEP-th file of BUILD_DIR/compile_commands.json (sorted by path), each alone with
the compiler cache off and its output thrown away, and writes "CPU seconds, exit code, file" per
line. JOBS (default 4) files at a time; FILTER keeps only files whose path contains it; EXTRA
adds compiler options (e.g. EXTRA=-Og to try another level).
"""
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

build, step, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
commands = json.load(open(os.path.join(build, "compile_commands.json")))
commands = [c for c in commands
            if c["file"].endswith((".cpp", ".c")) and "/generated/" not in c["file"]]
commands.sort(key=lambda c: (c["file"], c["command"]))
picked = [c for c in commands[::step] if os.environ.get("FILTER", "") in c["file"]]
env = dict(os.environ, CCACHE_DISABLE="1")


def compile_one(entry):
    args = shlex.split(entry["command"])
    args[args.index("-o") + 1] = "/dev/null"
    kept, skip_next = [], False
    for arg in args:  # no dependency file: the measurement writes nothing into the build
        if skip_next:
            skip_next = False
        elif arg in ("-MT", "-MF"):
            skip_next = True
        elif arg != "-MD":
            kept.append(arg)
    extra = os.environ.get("EXTRA", "").split()
    timed = ["/usr/bin/time", "-f", "%U %S"] + kept[:-2] + extra + kept[-2:]
    done = subprocess.run(timed, cwd=entry["directory"], env=env, capture_output=True, text=True)
    user, system = map(float, done.stderr.strip().splitlines()[-1].split())
    return user + system, done.returncode, entry["file"]


with ThreadPoolExecutor(int(os.environ.get("JOBS", "4"))) as pool:
    results = list(pool.map(compile_one, picked))
with open(out, "w") as table:
    for seconds, code, path in results:
        table.write(f"{seconds:.2f}\t{code}\t{path}\n")
print(f"{len(commands)} files, {len(picked)} compiled, CPU {sum(r[0] for r in results):.1f} s,"
      f" {sum(1 for r in results if r[1])} failed")
