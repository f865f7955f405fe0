#!/usr/bin/env python3
"""Builds a scratch copy of planted/ (one fault of each kind in a file of its own, beside decoys)
with CMake and Ninja, runs the layering check on that build, and passes when it reports exactly
the lines of planted/expected.txt: every fault caught, no decoy taken for one.

The copy sits in a folder named gmock, the test framework's own name: where a checkout lies says
nothing of what its files are.

    planted_faults.py
"""
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

here = Path(__file__).resolve().parent
with tempfile.TemporaryDirectory() as scratch:
    tree = Path(scratch) / "gmock" / "planted"
    shutil.copytree(here / "planted", tree, ignore=shutil.ignore_patterns("expected.txt"))
    build = tree / "build"
    for step in (["cmake", "-S", str(tree), "-B", str(build), "-G", "Ninja"], ["ninja", "-C", str(build)]):
        made = subprocess.run(step, capture_output=True, text=True)
        if made.returncode != 0:
            print("the planted project did not build:", *step, made.stdout, made.stderr, sep="\n")
            sys.exit(1)
    # The release as this project names it, with one program it never builds.
    release = "app,vantrel-invoke,host,embed,manifest,packer,probe,archiver"
    run = subprocess.run([sys.executable, str(here / "check_layers.py"), "--build", str(build), str(tree / "src"),
                          "--release", release],
                         capture_output=True, text=True)
expected = (here / "planted" / "expected.txt").read_text(encoding="utf-8").splitlines()
reported = run.stdout.splitlines()
if reported != expected or run.returncode != 1:
    print("expected status 1 and:", *expected, sep="\n  ")
    print(f"got status {run.returncode} and:", *reported, sep="\n  ")
    missed = [line for line in expected if line not in reported]
    alarms = [line for line in reported if line not in expected]
    print("missed:", *missed, sep="\n  ")
    print("false alarms:", *alarms, sep="\n  ")
    print(run.stderr, end="")
    sys.exit(1)
