#!/usr/bin/python3
"""Runs the generator twice into fresh folders and compares every file it
writes with the other run and with the committed copy.

    check_reproducible.py REPO_ROOT
"""
import filecmp
import os
import subprocess
import sys
import tempfile


def files_under(root):
    out = []
    for d, _, names in os.walk(root):
        for n in names:
            out.append(os.path.relpath(os.path.join(d, n), root))
    return sorted(out)


def main():
    repo = os.path.abspath(sys.argv[1])
    gen = os.path.join(repo, "tools", "gen_assets.py")
    problems = []
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        for out in (a, b):
            r = subprocess.run([sys.executable, gen, "--out", out], capture_output=True, text=True)
            if r.returncode != 0:
                print(r.stdout, r.stderr)
                print("FAIL: the generator failed")
                return 1
        made = files_under(a)
        if made != files_under(b):
            problems.append("the two runs wrote different sets of files")
        for rel in made:
            if not filecmp.cmp(os.path.join(a, rel), os.path.join(b, rel), shallow=False):
                problems.append(f"{rel}: differs between two runs")
            committed = os.path.join(repo, rel)
            if not os.path.exists(committed):
                problems.append(f"{rel}: generated but not in the repository")
            elif not filecmp.cmp(os.path.join(a, rel), committed, shallow=False):
                problems.append(f"{rel}: the committed file differs from what the generator makes")
        # Nothing stale: every picture and sound in data/ comes from the generator.
        for sub in ("data/cgrp", "data/csnd"):
            for n in sorted(os.listdir(os.path.join(repo, sub))):
                if os.path.join(sub, n) not in made:
                    problems.append(f"{sub}/{n}: committed but not made by the generator")
        count = len(made)
    for p in problems:
        print("FAIL:", p)
    print(f"reproducible: {count} files,", "ok" if not problems else f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
