#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Debian's Orca, for a private D-Bus session and accessibility bus (tools/orca/orca_speech.sh,
tools/orca/orca_player.py): takes Orca's own arguments.

- Its --debug-file is written line by line, so a reader sees each phrase as it is logged
  and nothing is lost when Orca is stopped.
- It starts even while another Orca of this user runs on another session (another of these
  runs, or a desktop's): Orca refuses then, although the two never meet.
"""
import builtins
import runpy
import subprocess
import sys

ORCA = "/usr/bin/orca"
log = sys.argv[sys.argv.index("--debug-file") + 1] if "--debug-file" in sys.argv else None
real_open, real_popen = builtins.open, subprocess.Popen


def line_buffered(file, mode="r", *args, **kwargs):
    if file == log and "w" in mode and not args and "buffering" not in kwargs:
        return real_open(file, mode, 1, **kwargs)
    return real_open(file, mode, *args, **kwargs)


def no_other_orcas(command, *args, **kwargs):
    # Orca looks for others of this user with pgrep; the answer here is none.
    if isinstance(command, str) and command.startswith("pgrep "):
        command = "true"
    return real_popen(command, *args, **kwargs)


builtins.open = line_buffered
subprocess.Popen = no_other_orcas
sys.argv[0] = ORCA
runpy.run_path(ORCA, run_name="__main__")
