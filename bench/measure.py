#!/usr/bin/env python3
"""Measures the program against its floors in one run and prints one table.

Usage: measure.py BUILD_DIR  (the folder of a build; its bench/ holds the drivers)
"""
import atexit
import fcntl
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import termios
import time

build = os.path.abspath(sys.argv[1])
bench = os.path.join(build, "bench")
work = tempfile.mkdtemp(prefix="marvane-bench-")
base_env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(work, "run"))
os.makedirs(base_env["XDG_RUNTIME_DIR"], mode=0o700)
atexit.register(shutil.rmtree, work, ignore_errors=True)
offscreen = dict(base_env, QT_QPA_PLATFORM="offscreen")


def driver(name):
    return os.path.join(bench, name)


def run(command, **options):
    """subprocess.run, its output captured; a program that fails or is missing ends the
    benchmark with what it said."""
    try:
        return subprocess.run(command, capture_output=True, text=True, check=True, **options)
    except FileNotFoundError as error:
        sys.exit(f"measure.py: {error}")
    except subprocess.CalledProcessError as error:
        sys.exit(f"measure.py: {' '.join(command)} ended with status {error.returncode}:\n"
                 f"{error.stderr}{error.stdout}")


def callgrind(program):
    out = run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", driver(program)],
              env=offscreen, cwd=work).stderr
    for line in out.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1])
    raise RuntimeError(out)


def start(command):
    """Starts a server that prints its address on its first line."""
    log = os.path.join(work, os.path.basename(command[0]) + ".log")
    try:
        with open(log, "w") as messages:
            server = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=messages,
                                      text=True)
    except FileNotFoundError as error:
        sys.exit(f"measure.py: {error}")
    address = server.stdout.readline().strip()
    if not address:
        server.kill()
        server.wait()
        with open(log) as messages:
            sys.exit(f"measure.py: {command[0]} did not start:\n{messages.read()}")
    return server, address


def to_first_window(program, env):
    """ns from just before the start to the window mapped, and to it painted with the
    event loop idle; peak RSS KiB."""
    started = time.monotonic_ns()
    out = run([driver(program)], env=env, cwd=work).stdout.split()
    return int(out[0]) - started, int(out[1]) - started, int(out[2])


def from_terminal(command, env):
    """Runs the driver as from a terminal, whatever runs this: with a controlling
    terminal of its own, its streams captured. Without one a press would open a terminal
    window for the tool. Its standard output."""
    master, slave = os.openpty()
    try:
        return run(command, env=env, cwd=work, start_new_session=True,
                              preexec_fn=lambda: fcntl.ioctl(slave, termios.TIOCSCTTY, 0)).stdout
    finally:
        os.close(master)
        os.close(slave)


def tool_folder(sleep=None):
    folder = tempfile.mkdtemp(dir=work)
    shutil.copy(driver("stamp_tool"), os.path.join(folder, "pyinstaller"))
    return folder


rows = []


def row(name, ours, floor, unit, target, holds, bare="-", bare_ratio="-", note=""):
    rows.append((name, ours, floor, unit, target, holds, bare, bare_ratio, note))


# 1. Start-up instructions, offscreen. The floor shows the window's texts on one label:
# a window with Chinese text cannot do without the fonts; the bare widget is for reference.
ours_ir, floor_ir, text_ir = (callgrind(p) for p in
                              ("startup_marvane", "startup_floor", "startup_textfloor"))
row("start-up instructions", f"{ours_ir / 1e6:.1f} M", f"{text_ir / 1e6:.1f} M",
    f"{ours_ir / text_ir:.2f} x", "<= 1.05 x floor", ours_ir <= 1.05 * text_ir,
    f"{floor_ir / 1e6:.1f} M", f"{ours_ir / floor_ir:.2f} x")

# 2. Hand-over, offscreen, median of 60.
stamps = os.path.join(work, "stamp")
tools = tool_folder()
env = dict(offscreen, STAMP_FILE=stamps, PATH=tools + ":/usr/local/bin:/usr/bin:/bin")
runs = 60
ours = [int(x) for x in from_terminal([driver("handover"), "handover", str(runs)], env).split()]
floor = [int(x) for x in run([driver("spawn_floor"), os.path.join(tools, "pyinstaller"),
                              str(runs)], env=env, cwd=work).stdout.split()]
ours_ms, floor_ms = statistics.median(ours) / 1e6, statistics.median(floor) / 1e6
row("hand-over to the tool", f"{ours_ms:.3f} ms", f"{floor_ms:.3f} ms",
    f"+{ours_ms - floor_ms:.3f} ms", "<= floor + 2 ms", ours_ms <= floor_ms + 2,
    note=f"median of {runs}; floor: posix_spawn")

# 3. CPU while the tool sleeps 10 s: the wait runs the event loop, woken by nothing but the
# tool's end.
cpu = float(from_terminal([driver("handover"), "wait"], dict(env, STAMP_SLEEP="10")))
row("CPU while the tool runs 10 s", f"{cpu:.1f} ms", "-", "-", "<= 20 ms", cpu <= 20)

# 4 and 5. Xvfb: first window, interleaved, and peak memory.
# A desktop session has a session bus; without one Qt would start a bus for each run.
# -noreset: each run is the server's only client, and a server that resets when it leaves
# would make the next run wait for the reset, or refuse it.
server, display = start(["Xvfb", "-displayfd", "1", "-screen", "0", "1280x800x24",
                         "-nolisten", "tcp", "-noreset"])
bus, bus_address = start(["dbus-daemon", "--session", "--nofork", "--print-address"])
try:
    xenv = dict(base_env, DISPLAY=":" + display, DBUS_SESSION_BUS_ADDRESS=bus_address)
    xenv.pop("QT_QPA_PLATFORM", None)
    programs = ("startup_marvane", "startup_floor", "startup_textfloor")
    for program in programs:  # warm the file cache
        to_first_window(program, xenv)
    times, painted, rss = ({p: [] for p in programs} for _ in range(3))
    for _ in range(30):
        for program in times:
            mapped_ns, painted_ns, kib = to_first_window(program, xenv)
            times[program].append(mapped_ns)
            painted[program].append(painted_ns)
            rss[program].append(kib)
finally:
    for process in (server, bus):
        process.terminate()
        process.wait()
ours_rss, floor_rss, text_rss = (statistics.median(rss[p]) for p in programs)
row("peak resident memory", f"{ours_rss / 1024:.1f} MiB", f"{text_rss / 1024:.1f} MiB",
    f"{ours_rss / text_rss:.2f} x", "<= 1.05 x floor", ours_rss <= 1.05 * text_rss,
    f"{floor_rss / 1024:.1f} MiB", f"{ours_rss / floor_rss:.2f} x", "on Xvfb")
ours_t, floor_t, text_t = (statistics.median(times[p]) / 1e6 for p in programs)
ours_p, floor_p, text_p = (statistics.median(painted[p]) / 1e6 for p in programs)
row("first mapped window on Xvfb", f"{ours_t:.1f} ms", f"{text_t:.1f} ms",
    f"{ours_t / text_t:.2f} x", "<= 1.10 x floor", ours_t <= 1.10 * text_t,
    f"{floor_t:.1f} ms", f"{ours_t / floor_t:.2f} x",
    f"median of 30, interleaved; painted and idle: {ours_p:.1f} ms against "
    f"{text_p:.1f} ms, {ours_p / text_p:.2f} x")

# 6. Size.
stripped = os.path.join(work, "marvane.stripped")
run(["strip", "-o", stripped, os.path.join(build, "marvane")])
row("program size, stripped", f"{os.path.getsize(stripped) / 1024:.1f} KiB", "-", "-", "-",
    None)

print("floor: the same texts on one label (start-up, memory, first window); "
      "bare: a widget with no text, for reference")
print(f"{'figure':30} {'ours':>12} {'floor':>12} {'ratio':>10}  {'target':18} {'holds':6} "
      f"{'bare':>10} {'ratio':>7}  note")
for name, ours, floor, ratio, target, holds, bare, bare_ratio, note in rows:
    verdict = "-" if holds is None else ("yes" if holds else "NO")
    print(f"{name:30} {ours:>12} {floor:>12} {ratio:>10}  {target:18} {verdict:6} "
          f"{bare:>10} {bare_ratio:>7}  {note}")
judged = [r for r in rows if r[5] is not None]
print(f"{sum(1 for r in judged if r[5])} of {len(judged)} targets hold")
