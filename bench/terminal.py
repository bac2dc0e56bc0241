#!/usr/bin/env python3
"""What a press costs more when the program, started from a menu, opens a terminal window
for the tool: the hand-over (from just before the click to the tool's own first stamp)
with no controlling terminal, through each terminal, against the same press from a
terminal, interleaved in one run on an Xvfb display of its own. Medians in ms.

Usage: terminal.py BUILD_DIR [ROUNDS] [TERMINAL]...  (a build; its bench/ holds the drivers)
"""
import fcntl
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import termios

build = os.path.abspath(sys.argv[1])
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 20
terminals = sys.argv[3:] or ["xterm", "gnome-terminal", "konsole", "xfce4-terminal"]
bench = os.path.join(build, "bench")
work = tempfile.mkdtemp(prefix="marvane-bench-")
tools = os.path.join(work, "tools")
os.makedirs(tools)
shutil.copy(os.path.join(bench, "stamp_tool"), os.path.join(tools, "pyinstaller"))
runtime = os.path.join(work, "run")
os.makedirs(runtime, mode=0o700)


def start(command, env=None):
    """Starts a server that prints its address on its first line."""
    server = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True, env=env)
    return server, server.stdout.readline().strip()


def with_terminal():
    """A controlling terminal for the child, as a program started from one has."""
    master, slave = os.openpty()

    def become():
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    return master, slave, become


def presses(env, terminal):
    """Hand-overs in ns of `rounds` presses, from a terminal or (`terminal` False) from a
    menu."""
    stamps = os.path.join(work, "stamp")
    env = dict(env, STAMP_FILE=stamps)
    if terminal:
        master, slave, become = with_terminal()
        out = subprocess.run([os.path.join(bench, "handover"), "handover", str(rounds)],
                             env=env, cwd=work, capture_output=True, text=True, check=True,
                             start_new_session=True, preexec_fn=become).stdout
        os.close(master)
        os.close(slave)
    else:
        out = subprocess.run([os.path.join(bench, "handover"), "handover", str(rounds)],
                             env=env, cwd=work, capture_output=True, text=True, check=True,
                             start_new_session=True, stdin=subprocess.DEVNULL).stdout
    return [int(x) for x in out.split()]


server, display = start(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24",
                         "-nolisten", "tcp", "-noreset"])
bus, address = start(["dbus-daemon", "--session", "--nofork", "--print-address"],
                     env=dict(os.environ, DISPLAY=":" + display))
try:
    env = dict(os.environ, DISPLAY=":" + display, DBUS_SESSION_BUS_ADDRESS=address,
               XDG_RUNTIME_DIR=runtime, LANG="C.UTF-8",
               PATH=tools + ":/usr/local/bin:/usr/bin:/bin")
    env.pop("QT_QPA_PLATFORM", None)
    print(f"{rounds} presses each, medians; the floor is the same press from a terminal")
    print("| terminal | through it | from a terminal | more |")
    print("|---|---|---|---|")
    for name in terminals:
        if not shutil.which(name):
            print(f"| {name} | not installed | | |")
            continue
        menu_env = dict(env, TERMINAL=name)
        presses(menu_env, False)  # its first start, and the file cache
        through, floor = [], []
        for _ in range(3):
            through += presses(menu_env, False)
            floor += presses(env, True)
        ours, base = statistics.median(through) / 1e6, statistics.median(floor) / 1e6
        print(f"| {name} | {ours:.1f} ms | {base:.2f} ms | +{ours - base:.1f} ms |")
finally:
    bus.terminate()
    server.terminate()
    shutil.rmtree(work, ignore_errors=True)
