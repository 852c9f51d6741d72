#!/usr/bin/env python3
"""The menu left alone in a window: processor time, wake-ups and resident memory.

Starts a private Xvfb, then the staged menu (a copy of build/stage in a scratch folder, with HOME
and the XDG folders there too) and an idle xterm beside it, lets both settle, and measures both
over the same stretch of time:

  cpu %      processor time of every thread over the stretch, from /proc/PID/task/*/schedstat
  wake/s     voluntary + involuntary context switches of every thread, from /proc/PID/task/*/status
  RSS MB     VmRSS at the end of the stretch (the whole tree for `zk`: the batch and the menu)
  threads    threads at the end

Nothing is typed or moved: the menu shows its main screen with the clock and waits. Run it by
hand after a build:

  python3 bench/idle/idle_bench.py                  # 60 s, the staged zk_prog
  python3 bench/idle/idle_bench.py --program zk     # through the start batch
  python3 bench/idle/idle_bench.py --seconds 20 --reps 3
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def start_xvfb(size):
    r, w = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp"],
        pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while True:
        c = os.read(r, 1)
        if not c or c == b"\n":
            break
        number += c
    os.close(r)
    if not number:
        proc.kill()
        sys.exit("Xvfb did not start")
    return proc, ":" + number.decode()


def tree(pid):
    """pid and its descendants."""
    found = [pid]
    i = 0
    while i < len(found):
        p = found[i]
        i += 1
        try:
            for task in os.listdir(f"/proc/{p}/task"):
                with open(f"/proc/{p}/task/{task}/children") as f:
                    found += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return found


def sample(pid):
    """(processor ns, context switches, rss kB, threads) over the tree of pid."""
    cpu = switches = rss = threads = 0
    for p in tree(pid):
        try:
            tasks = os.listdir(f"/proc/{p}/task")
        except OSError:
            continue
        for t in tasks:
            try:
                with open(f"/proc/{p}/task/{t}/schedstat") as f:
                    cpu += int(f.read().split()[0])
                with open(f"/proc/{p}/task/{t}/status") as f:
                    for line in f:
                        if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                            switches += int(line.split()[1])
            except OSError:
                continue
            threads += 1
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        rss += int(line.split()[1])
        except OSError:
            pass
    return cpu, switches, rss, threads


def wait_window(display, pid, name, timeout=20.0):
    """Seconds from now until a visible window of pid's tree shows (None: it never did)."""
    env = dict(os.environ, DISPLAY=display)
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=env,
                             capture_output=True, text=True).stdout.split()
        if out:
            return time.monotonic() - start
        time.sleep(0.02)
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build", help="build folder whose stage/ is run (default build)")
    ap.add_argument("--program", default="zk_prog", choices=["zk_prog", "zk"])
    ap.add_argument("--seconds", type=float, default=60.0, help="length of the measured stretch")
    ap.add_argument("--settle", type=float, default=5.0, help="wait before measuring")
    ap.add_argument("--reps", type=int, default=1)
    ap.add_argument("--screen", default="1280x1024x24", help="Xvfb screen")
    args = ap.parse_args()

    stage = os.path.join(args.build, "stage")
    if not os.path.isfile(os.path.join(stage, "zk_prog")):
        sys.exit(f"no staged menu in {stage}: build first")
    for tool in ("Xvfb", "xdotool", "xterm"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed")

    scratch = tempfile.mkdtemp(prefix="zk-idle-")
    procs = []
    xvfb = None
    try:
        xvfb, display = start_xvfb(args.screen)
        env = dict(os.environ, DISPLAY=display, HOME=scratch, TMPDIR=scratch,
                   XDG_CONFIG_HOME=os.path.join(scratch, "config"),
                   XDG_DATA_HOME=os.path.join(scratch, "data"),
                   XDG_CACHE_HOME=os.path.join(scratch, "cache"),
                   XDG_STATE_HOME=os.path.join(scratch, "state"),
                   XDG_RUNTIME_DIR=os.path.join(scratch, "runtime"))
        env.pop("ZK", None)
        env.pop("WAYLAND_DISPLAY", None)
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        rows = []
        for rep in range(args.reps):
            menu_dir = os.path.join(scratch, f"menu{rep}")
            shutil.copytree(stage, menu_dir)
            t0 = time.monotonic()
            menu = subprocess.Popen([f"./{args.program}"], cwd=menu_dir, env=env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    start_new_session=True)
            procs.append(menu)
            shown = wait_window(display, menu.pid, "Iconara")
            menu_start = None if shown is None else time.monotonic() - t0
            t0 = time.monotonic()
            term = subprocess.Popen(["xterm", "-title", "idle-xterm", "-e", "sleep", "100000"], env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, start_new_session=True)
            procs.append(term)
            shown = wait_window(display, term.pid, "idle-xterm")
            term_start = None if shown is None else time.monotonic() - t0
            if menu_start is None:
                sys.exit("the menu's window never showed")
            time.sleep(args.settle)
            before = {p.pid: sample(p.pid) for p in (menu, term)}
            t1 = time.monotonic()
            time.sleep(args.seconds)
            after = {p.pid: sample(p.pid) for p in (menu, term)}
            span = time.monotonic() - t1
            for label, p, started in ((args.program, menu, menu_start), ("xterm", term, term_start)):
                b, a = before[p.pid], after[p.pid]
                rows.append((rep + 1, label, (a[0] - b[0]) / 1e9 / span * 100, (a[1] - b[1]) / span,
                             a[2] / 1024, a[3], started))
            for p in (menu, term):
                os.killpg(p.pid, signal.SIGTERM)
                p.wait(10)
            procs.clear()

        print(f"idle {args.seconds:.0f} s in a window under Xvfb ({args.screen}), after {args.settle:.0f} s to settle")
        print(f"{'run':>3}  {'program':<8} {'cpu %':>7} {'wake/s':>8} {'RSS MB':>7} {'threads':>7} {'window ms':>9}")
        for rep, label, cpu, wake, rss, threads, started in rows:
            shown = "-" if started is None else f"{started * 1000:.0f}"
            print(f"{rep:>3}  {label:<8} {cpu:>7.3f} {wake:>8.2f} {rss:>7.1f} {threads:>7} {shown:>9}")
    finally:
        for p in procs:
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except OSError:
                pass
        if xvfb:
            xvfb.terminate()
            xvfb.wait(10)
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
