#!/usr/bin/env python3
"""Checks Google Benchmark results against benchmarks/targets.txt.

Each target line is "<benchmark name> <counter> <unit> <op> <value>"; '#' starts a comment.
The counter is real_time, cpu_time, iterations or a user counter of the benchmark. Time counters
are converted to the unit given (ns, us, ms, s); other units are labels. Prints one line per
figure and exits 1 when a figure misses its target or a listed benchmark did not run.
"""
import argparse
import json
import operator
import statistics
import sys

OPS = {"<": operator.lt, "<=": operator.le, ">": operator.gt, ">=": operator.ge,
       "==": operator.eq}
TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def read_targets(path):
    targets, errors = [], []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 5 or parts[3] not in OPS:
                errors.append(f"{path}:{number}: expected '<name> <counter> <unit> <op> <value>'")
                continue
            try:
                value = float(parts[4])
            except ValueError:
                errors.append(f"{path}:{number}: '{parts[4]}' is not a number")
                continue
            targets.append((parts[0], parts[1], parts[2], parts[3], value, parts[4]))
    return targets, errors


def figure(runs, counter, unit):
    """The median over repetitions of one counter, in the target's unit; None when absent."""
    values = []
    for run in runs:
        if counter not in run:
            return None
        v = float(run[counter])
        if counter in ("real_time", "cpu_time") and unit in TIME_UNITS:
            v *= TIME_UNITS.get(run.get("time_unit", "ns"), 1e-9) / TIME_UNITS[unit]
        values.append(v)
    return statistics.median(values) if values else None


def text(v):
    return f"{v:.4g}" if abs(v) < 1e15 else f"{v:.3e}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("results")
    ap.add_argument("targets")
    ap.add_argument("--only-ran", action="store_true",
                    help="skip targets whose benchmark did not run (a filtered run)")
    args = ap.parse_args()

    with open(args.results, encoding="utf-8") as f:
        results = json.load(f)
    runs = {}
    for b in results.get("benchmarks", []):
        if b.get("run_type", "iteration") == "iteration" and not b.get("error_occurred"):
            runs.setdefault(b["name"], []).append(b)

    targets, errors = read_targets(args.targets)
    for e in errors:
        print(e)
    misses = len(errors)
    for name, counter, unit, op, want, want_text in targets:
        if name not in runs:
            if args.only_ran:
                continue
            print(f"{name} missing {unit} target {op} {want_text}  MISSING (no such benchmark ran)")
            misses += 1
            continue
        got = figure(runs[name], counter, unit)
        if got is None:
            print(f"{name} missing {unit} target {op} {want_text}  MISSING (no counter {counter})")
            misses += 1
            continue
        ok = OPS[op](got, want)
        print(f"{name} {text(got)} {unit} target {op} {want_text}  {'ok' if ok else 'MISSED'}")
        misses += 0 if ok else 1
    if misses:
        print(f"bench: {misses} of {len(targets)} targets missed")
        return 1
    print(f"bench: all {len(targets)} targets met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
