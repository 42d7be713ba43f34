#!/usr/bin/env python3
"""One table of the whole benchmark, printed and written as Markdown.

    bench/report.py RAW_DIR RESULTS_MD

RAW_DIR holds what the parts of `make bench` wrote: startup.tsv (bench/startup.sh),
whole_program.tsv (bench/whole_program.py) and core.json (core_bench's JSON output with
repetitions). A part that is missing leaves its rows out. Every figure is the median and the range
over the recorded runs; "client ÷ bare" is the quotient of the medians, and in brackets the range
of the quotients of runs made one after the other.
"""
import json
import math
import statistics
import sys
from pathlib import Path


def cell(values, digits=1):
    if not values:
        return "–"
    return f"{statistics.median(values):.{digits}f} ({min(values):.{digits}f}–{max(values):.{digits}f})"


def quotient(client, bare):
    if not client or not bare or statistics.median(bare) == 0:
        return "–"
    pairs = [c / b for c, b in zip(client, bare) if b]
    text = f"{statistics.median(client) / statistics.median(bare):.2f}×"
    if len(pairs) > 1:
        text += f" ({min(pairs):.2f}–{max(pairs):.2f})"
    return text


def startup_rows(path):
    if not path.exists():
        return []
    runs = [line.rstrip("\n").split("\t") for line in path.read_text().splitlines() if line]

    def values(name, index, scale=1.0):
        return [float(r[index]) / scale for r in runs if r[0] == name and r[index] != "-"]

    rows = []
    for label, index, scale, goal in (("Start-up: to the mapped window, ms", 1, 1, "≤ 1.0×"),
                                      ("Start-up: to the loaded page, ms", 2, 1, "≤ 1.0×"),
                                      ("Start-up: PSS, MiB", 3, 1024, ""),
                                      ("Start-up: private, MiB", 4, 1024, "")):
        client, bare = values("client", index, scale), values("bare", index, scale)
        rows.append((label, cell(client), cell(bare), quotient(client, bare), goal))
    return rows


def whole_program_rows(path):
    if not path.exists():
        return []
    found = {}
    for line in path.read_text().splitlines():
        program, figure, value = line.split("\t")
        found.setdefault((program, figure), []).append(float(value))

    def values(program, figure, scale=1.0):
        return [v / scale for v in found.get((program, figure), [])]

    def marginal(program, kind):
        # Windows two and three: the client has closed its selection window by then, as a user's
        # first opened profile does, so both programs differ only by the server windows.
        first, last = values(program, f"{kind}-1"), values(program, f"{kind}-3")
        return [(b - a) / 2 / 1024 for a, b in zip(first, last)]

    rows = []
    for count in range(4):
        for kind, unit in (("pss", "PSS"), ("private", "private")):
            client = values("client", f"{kind}-{count}", 1024)
            bare = values("bare", f"{kind}-{count}", 1024)
            rows.append((f"{count} server windows: {unit}, MiB", cell(client), cell(bare),
                         quotient(client, bare), ""))
    for kind, unit in (("pss", "PSS"), ("private", "private")):
        client, bare = marginal("client", kind), marginal("bare", kind)
        rows.append((f"Each further server window: {unit}, MiB", cell(client), cell(bare),
                     quotient(client, bare), "≤ 0.6×"))
    for scenario, label, goal in (("idle", "UI lateness, idle", ""),
                                  ("checks", "UI lateness, 8 checks hang", "p99 < 16 ms"),
                                  ("heavy", "UI lateness, heavy page (+ 8 checks in the client)",
                                   "p99 < 16 ms")):
        for share in ("p50", "p99", "max"):
            client = values("client", f"{scenario}-{share}")
            bare = values("bare", f"{scenario}-{share}")
            rows.append((f"{label}: {share}, ms", cell(client, 2), cell(bare, 2),
                         quotient(client, bare) if bare else "–", goal if share == "p99" else ""))
    waited = values("client", "checks-state")
    if waited:
        rows.append(("`state` while 8 checks hang, ms", cell(waited, 2), "", "", ""))
    for count in (10, 1000, 10000):
        timed = values("client", f"state-{count}")
        if timed:
            rows.append((f"`state` in the running client, {count:,} profiles, ms", cell(timed, 2),
                         "", "", "≤ 5 ms at 1,000" if count == 1000 else ""))
    return rows


def core_rows(path):
    if not path.exists():
        return []
    times = {}
    for run in json.loads(path.read_text())["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
        times.setdefault(run["run_name"], []).append(run["cpu_time"] * scale)
    rows = []
    for name, label, goal in (("LoadProfilesFile", "Profiles file, load", ""),
                              ("SaveProfilesFile", "Profiles file, save", ""),
                              ("StateCommand", "`state`", "≤ 5 ms at 1,000, linear")):
        for count in (10, 1000, 10000):
            found = times.get(f"{name}/{count}", [])
            growth = "–"
            smaller = times.get(f"{name}/{count // 10 if count == 10000 else count // 100}", [])
            if found and smaller and count > 10:
                ratio = statistics.median(found) / statistics.median(smaller)
                step = 10 if count == 10000 else 100
                growth = f"×{ratio:.1f} for ×{step} (n^{math.log(ratio) / math.log(step):.2f})"
            rows.append((f"{label}, {count:,} profiles, CPU ms", cell(found, 3), "", growth,
                         goal if count == 1000 else ""))
    return rows


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    raw, output = Path(sys.argv[1]), Path(sys.argv[2])
    rows = (startup_rows(raw / "startup.tsv") + whole_program_rows(raw / "whole_program.tsv") +
            core_rows(raw / "core.json"))
    header = ("figure", "client", "bare window", "client ÷ bare (or growth)", "goal")
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(row) + " |" for row in rows]
    text = "\n".join(lines) + "\n\nMedian (min–max) over the recorded runs.\n"
    print()
    print(text)
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text(text)
    print(f"written to {output}")


if __name__ == "__main__":
    main()
