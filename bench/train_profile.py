#!/usr/bin/env python3
"""Trains a build of quillary-cli that records where its time goes (make
release, make bench): converts the generated show T (gen_show.py) into a
show file and a CSV set, then each of the three forms into the others, as
the benchmarks do.

  train_profile.py CLI WORKDIR
"""
import os
import shutil
import subprocess
import sys

from run_bench import FORMATS, SHOW_FILE_PAIRS, Bench


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    cli, work = sys.argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    inputs = Bench(cli, None, work, 1).prepare("T")
    out = os.path.join(work, "T", "out")
    os.makedirs(out, exist_ok=True)
    for src, dst in SHOW_FILE_PAIRS:
        subprocess.run([cli, "-q", FORMATS[dst], inputs[src],
                        os.path.join(out, "%s-from-%s.%s" % (dst, src, dst))],
                       check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
