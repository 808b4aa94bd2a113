#!/usr/bin/env python3
"""Runs a program whose standard output is a pipe nobody reads any more, for
tests/host/zrhost_test.cc.

  run_with_closed_stdout.py PROGRAM [ARGUMENT...]

Exits with the program's exit status.
"""

import os, subprocess, sys
r, w = os.pipe()
os.close(r)
sys.exit(subprocess.call(sys.argv[1:], stdout=w))
