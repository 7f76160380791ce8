#!/usr/bin/env python3
"""Tells what a run did, from its trace: how a demo file played.

    velmora --headless --replay DEMO --frames N --trace T.jsonl
    demo_stats.py T.jsonl

Prints the frames spent in each scene and match phase and in the command
menu, and counts the rounds, the menu openings, the confirmations, the
returns to the title and the records cleared.
"""
import collections
import json
import sys

SCENES = {0: "title", 1: "start", 2: "intro", 3: "match", 5: "quit", 6: "options"}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: demo_stats.py TRACE.jsonl")
    scenes = collections.Counter()
    phases = collections.Counter()
    modes = collections.Counter()
    events = collections.Counter()
    prev = None
    frames = 0
    with open(sys.argv[1]) as fh:
        for line in fh:
            o = json.loads(line)
            if o.get("k") != "frame":
                continue
            frames += 1
            s, p, m = o["scene"], o["phase"], o["mode"]
            scenes[SCENES.get(s, str(s))] += 1
            if s == 3:
                phases[p] += 1
                modes[m] += 1
            if prev:
                ps, pp, pm = prev["scene"], prev["phase"], prev["mode"]
                if s == 3 and p == 5 and pp != 5:
                    events["rounds"] += 1
                if m == 1 and pm == 0:
                    events["menu opened"] += 1
                if m in (2, 3) and pm != m:
                    events["confirmation %s" % ("title" if m == 2 else "clear")] += 1
                if s == 0 and ps == 3:
                    events["returns to title"] += 1
                if s == 1 and ps == 0:
                    events["matches entered"] += 1
                if sum(o["total"]) == 0 and sum(prev["total"]) > 0:
                    events["records cleared"] += 1
                if ps == 3 and pp == 3 and p == 4 and max(prev["counts"]) > 0:
                    events["rounds with a combo"] += 1
            prev = o
    print("%d frames" % frames)
    print("scenes: " + ", ".join("%s %d" % kv for kv in sorted(scenes.items())))
    print("match phases: " + ", ".join("%d: %d" % kv for kv in sorted(phases.items())))
    print("turn modes in the match: " + ", ".join("%d: %d" % kv for kv in sorted(modes.items())))
    for k in sorted(events):
        print("%s: %d" % (k, events[k]))
    if prev:
        print("final totals won/lost/drawn %s, combos %s" % (prev["total"], prev["combo"]))


if __name__ == "__main__":
    main()
