#!/usr/bin/env python3
"""Times every conversion on generated shows and prints one table.

  run_bench.py CLI IO_FLOOR WORKDIR [--repeats N] [--scales R,S,2S,4S,L]
               [--baseline OTHER_CLI]

For each show (S, 2S, 4S and L, see gen_show.py) and each conversion, in one
run: the median wall time of N conversions, the input's MB/s, the time above
start-up as a multiple of the I/O floor (a process that reads the same input
with buffered reads and writes as many bytes as the conversion wrote), the
peak resident memory, the system calls of one conversion (strace -c) and the
growth from S to 4S (for L: its time per input byte over S's). Start-up is
`quillary-cli -h`, beside `/bin/true` and a static program that does nothing
(`no_op`, built next to IO_FLOOR) for what starting any program costs.
R, a show of about 200 KB standing in for a real export, is converted ALQ ->
ALQ only, and a line under the table gives its time and MB/s above start-up.
Inputs are warm in the page cache; outputs go to WORKDIR, which must be on
the file system to measure.

This machine's speed drifts by up to two times between minutes, so every
figure that compares two timings takes them in the same round: each round
runs the conversion, `quillary-cli -h`, the floor and, for 4S and L, the
same conversion of S, one after the other, and each ratio is the median of
the ratios of the rounds.

With --baseline, another build of the program (the one before a change) is
timed in each round too; the table then also gives the baseline's seconds
and the median of the ratios CLI / baseline.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FORMATS = {"alq": "-oa", "csv": "-oc", "ksf": "-os"}
SHOW_FILE_PAIRS = [("alq", "alq"), ("alq", "csv"), ("alq", "ksf"), ("ksf", "csv"),
                   ("ksf", "alq"), ("csv", "alq"), ("csv", "ksf")]
TEXT_PAIRS = [("alq", "alq"), ("alq", "csv"), ("csv", "alq")]
REAL_SIZE_PAIRS = [("alq", "alq")]


def size_of(path):
    if os.path.isdir(path):
        return sum(os.path.getsize(os.path.join(path, f)) for f in os.listdir(path))
    return os.path.getsize(path)


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def run_once(argv):
    """Wall seconds of one run."""
    quiet = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_WRONLY, 0) for fd in (1, 2)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=quiet)
    _, status = os.waitpid(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("failed: %s" % " ".join(argv))
    return wall


def median_run(argv, repeats):
    walls = []
    for _ in range(repeats + 1):  # the first run warms the caches
        walls.append(run_once(argv))
    return statistics.median(walls[1:])


def peak_kb(argv, before):
    """Peak resident kilobytes of one run, as GNU time measures it (a child
    of this interpreter would count the interpreter's memory too)."""
    before()
    out = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True, check=True)
    return int(out.stderr.strip().splitlines()[-1])


def syscalls(argv, before, workdir):
    if shutil.which("strace") is None:
        return None
    before()
    log = os.path.join(workdir, "strace.txt")
    subprocess.run(["strace", "-f", "-c", "-o", log] + argv, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    with open(log) as f:
        for line in f:
            fields = line.split()
            if fields and fields[-1] == "total":
                # % time, seconds, usecs/call, calls, [errors,] total
                return int(fields[3])
    return None


def runs_in_turn(commands, repeats):
    """The walls of each (argv, before) of commands, run one after the other
    in each of repeats rounds after a first round that warms the caches: a
    list per command, round by round."""
    walls = [[] for _ in commands]
    for i in range(repeats + 1):
        for k, (argv, before) in enumerate(commands):
            if before:
                before()
            wall = run_once(argv)
            if i > 0:
                walls[k].append(wall)
    return walls


def median_ratio(tops, bottoms):
    return statistics.median(t / b for t, b in zip(tops, bottoms))


class Bench:
    def __init__(self, cli, floor, workdir, repeats, baseline=None):
        self.cli, self.floor, self.work, self.repeats = cli, floor, workdir, repeats
        self.baseline = baseline
        self.rows = []
        self.inputs = {}  # scale -> its show in each format

    def prepare(self, scale):
        """The show of a scale in all three formats."""
        d = os.path.join(self.work, scale)
        os.makedirs(d, exist_ok=True)
        alq = os.path.join(d, "show.alq")
        if not os.path.exists(alq):
            subprocess.run([sys.executable, os.path.join(HERE, "gen_show.py"), scale, alq],
                           check=True)
        inputs = {"alq": alq}
        # L is beyond what a show file holds: text and CSV only; R is
        # converted from its text alone.
        for fmt in {"R": (), "L": ("csv",)}.get(scale, ("ksf", "csv")):
            out = os.path.join(d, "show." + fmt)
            if not os.path.exists(out):
                # The set is named after the show's title: move it to show.csv.
                made = os.path.join(d, "Generated show %s.%s" % (scale, fmt))
                remove(made)
                subprocess.run([self.cli, "-q", FORMATS[fmt], alq, out], check=True,
                               stdout=subprocess.DEVNULL)
                if os.path.exists(made) and not os.path.exists(out):
                    os.rename(made, out)
            inputs[fmt] = out
        self.inputs[scale] = inputs
        return inputs

    def outputs(self, scale, dst):
        """The output path of a conversion and a function that removes what
        an earlier run left."""
        d = os.path.join(self.work, scale, "out")
        os.makedirs(d, exist_ok=True)
        out = os.path.join(d, "result." + dst)
        written = os.path.join(d, "Generated show %s.%s" % (scale, dst))

        def clean():
            for p in (out, written, os.path.join(d, "result.BAK"), os.path.join(d, "result.bak")):
                remove(p)

        return d, out, written, clean

    def conversion(self, scale, inputs, src, dst):
        d, out, written, clean = self.outputs(scale, dst)
        argv = [self.cli, "-q", FORMATS[dst], inputs[src], out]
        # One run first, to learn how many bytes the floor must write.
        clean()
        run_once(argv)
        result = written if os.path.exists(written) else out
        out_bytes = size_of(result)
        in_bytes = size_of(inputs[src])
        floor = [self.floor, inputs[src], os.path.join(d, "floor.bin"), str(out_bytes)]
        commands = [(argv, clean), ([self.cli, "-h"], None), (floor, None)]
        if self.baseline:
            commands.append(([self.baseline] + argv[1:], clean))
        small = self.inputs.get("S")
        if scale in ("4S", "L") and small is not None:
            _, s_out, _, s_clean = self.outputs("S", dst)
            commands.append(([self.cli, "-q", FORMATS[dst], small[src], s_out], s_clean))
        walls = runs_in_turn(commands, self.repeats)
        wall, starts, floors = walls[0], walls[1], walls[2]
        above = [max(w - s, 0) / f for w, s, f in zip(wall, starts, floors)]
        # MB/s of input over the time above start-up, round by round.
        above_mbs = [in_bytes / 1e6 / max(w - s, 1e-6) for w, s in zip(wall, starts)]
        row = {
            "scale": scale, "conv": "%s->%s" % (src.upper(), dst.upper()),
            "secs": statistics.median(wall), "mbs": in_bytes / 1e6 / statistics.median(wall),
            "ratio": statistics.median(above), "peak": peak_kb(argv, clean) / 1024,
            "calls": syscalls(argv, clean, d), "base": None, "vs": None, "growth": None,
            "in": in_bytes, "above_mbs": statistics.median(above_mbs),
            "above_ms": statistics.median(w - s for w, s in zip(wall, starts)) * 1e3,
        }
        if self.baseline:
            row["base"] = statistics.median(walls[3])
            row["vs"] = median_ratio(wall, walls[3])
        if len(walls) > (4 if self.baseline else 3):
            growth = median_ratio(wall, walls[-1])
            # L against S: time per input byte.
            if scale == "L":
                growth *= size_of(small[src]) / in_bytes
            row["growth"] = growth
        self.rows.append(row)

    def table(self, startup, empty, nothing):
        print("start-up (quillary-cli -h): %.2f ms; any program (/bin/true): %.2f ms%s"
              % (startup * 1e3, empty * 1e3,
                 "" if nothing is None else
                 "; a static program that does nothing: %.2f ms" % (nothing * 1e3)))
        paired = self.baseline is not None
        extra = " baseline seconds | / baseline |" if paired else ""
        print("| show | conversion | seconds | MB/s in | above start-up / floor | peak MB "
              "| system calls | S->4S, L/S per byte |" + extra)
        print("|---|---|---|---|---|---|---|---|" + ("---|---|" if paired else ""))
        for r in self.rows:
            if r["scale"] == "R":
                continue
            growth = "%.2f" % r["growth"] if r["growth"] is not None else ""
            versus = " %.3f | %.2f |" % (r["base"], r["vs"]) if paired else ""
            print("| %s | %s | %.3f | %.1f | %.1f | %.1f | %s | %s |%s" % (
                r["scale"], r["conv"], r["secs"], r["mbs"], r["ratio"], r["peak"],
                r["calls"] if r["calls"] is not None else "-", growth, versus))


def real_size_lines(rows):
    for r in rows:
        if r["scale"] == "R":
            versus = "" if r["vs"] is None else "; %.2f of the baseline's time" % r["vs"]
            print("\nR (a generated show of %.0f KB, standing in for a real export), %s: "
                  "%.1f ms above start-up, %.1f MB/s of input above start-up%s"
                  % (r["in"] / 1e3, r["conv"], r["above_ms"], r["above_mbs"], versus))


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("cli")
    ap.add_argument("floor")
    ap.add_argument("workdir")
    ap.add_argument("--repeats", type=int, default=5)
    ap.add_argument("--scales", default="R,S,2S,4S,L")
    ap.add_argument("--baseline", help="another build of quillary-cli, timed in turn")
    a = ap.parse_args()
    bench = Bench(os.path.abspath(a.cli), os.path.abspath(a.floor), os.path.abspath(a.workdir),
                  a.repeats, os.path.abspath(a.baseline) if a.baseline else None)
    startup = median_run([bench.cli, "-h"], max(a.repeats, 11))
    # What starting any program costs on this machine, for comparison.
    empty = median_run(["/bin/true"], max(a.repeats, 11))
    no_op = os.path.join(os.path.dirname(os.path.abspath(a.floor)), "no_op")
    nothing = median_run([no_op], max(a.repeats, 11)) if os.path.exists(no_op) else None
    for scale in a.scales.split(","):
        inputs = bench.prepare(scale)
        pairs = {"R": REAL_SIZE_PAIRS, "L": TEXT_PAIRS}.get(scale, SHOW_FILE_PAIRS)
        for src, dst in pairs:
            bench.conversion(scale, inputs, src, dst)
    bench.table(startup, empty, nothing)
    real_size_lines(bench.rows)


if __name__ == "__main__":
    main()
