#!/usr/bin/env python3
"""Runs the layering check on a small tree and passes when it reports exactly the
lines of the tree's expected.txt (none: the tree is sound and the check passes).

The check reads a tree through the compiler, so no two headers of a tree may be the
same bytes: GCC takes two files with the same contents and times for one under
#pragma once and opens the second not at all. A header with nothing else in it
carries a comment naming it.

    expect_report.py TREE
"""
import subprocess
import sys
from pathlib import Path

tree = Path(sys.argv[1])
expected = (tree / "expected.txt").read_text(encoding="utf-8").splitlines()
run = subprocess.run([sys.executable, str(Path(__file__).with_name("check_layers.py")), str(tree)],
                     capture_output=True, text=True)
reported = run.stdout.splitlines()
want_status = 1 if expected else 0
if reported != expected or run.returncode != want_status:
    print(f"expected status {want_status} and:", *expected, sep="\n  ")
    print(f"got status {run.returncode} and:", *reported, sep="\n  ")
    print(run.stderr, end="")
    sys.exit(1)
