"""Runs `scripts/perf --quick` on a build folder and checks its table and JSON rows."""
import json
import os
import subprocess
import sys
import tempfile

script, build = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as folder:
    rows_file = os.path.join(folder, "rows.json")
    run = subprocess.run([sys.executable, script, "--quick", "--no-build", "--build-dir", build, "--json", rows_file],
                         capture_output=True, text=True, timeout=110)
    if run.returncode != 0:
        sys.exit("scripts/perf failed:\n" + run.stdout + run.stderr)
    rows = json.load(open(rows_file))
    problems = []
    if len(rows) < 10:
        problems.append("only %d rows" % len(rows))
    for row in rows:
        if set(row) - {"ours_kib", "allocations_per_frame"} != {"workload", "ours_us", "peer_us", "ratio"} or \
                len(set(row) & {"ours_kib", "allocations_per_frame"}) > 1:
            problems.append("keys of " + json.dumps(row))
        if "allocations_per_frame" in row:
            # A difference of two runs' counts: a number, at or near nothing in steady state.
            if not isinstance(row["allocations_per_frame"], (int, float)) or row["ours_us"] is not None:
                problems.append("no allocation figure: " + json.dumps(row))
        elif row["workload"].startswith("whole game:"):
            # Two short runs differenced: on a loaded machine the difference may even come out
            # below zero; the round only shows that both runs happened.
            if not isinstance(row["ours_us"], (int, float)):
                problems.append("no figure: " + json.dumps(row))
        else:
            measured = row["ours_us"] if "ours_kib" not in row else row["ours_kib"]
            if not isinstance(measured, (int, float)) or measured <= 0:
                problems.append("no figure: " + json.dumps(row))
        if row["peer_us"] is not None or row["ratio"] is not None:
            problems.append("a peer figure without the peer: " + json.dumps(row))
        if row["workload"] not in run.stdout:
            problems.append("not in the table: " + row["workload"])
    for needed in ("whole game: menu: a frame", "whole game: level1: a frame", "whole game: level3: a frame",
                   "heap allocations a frame, level1", "engine only: level1", "plain loop",
                   "boot without the JVM: exec to the menu's first frame", "peak resident memory", "objects moving by a velocity"):
        if not any(needed in r["workload"] for r in rows):
            problems.append("missing row: " + needed)
    if problems:
        sys.exit("\n".join(problems) + "\n" + run.stdout)
