#!/usr/bin/env python3
"""Checks that two builds of quillary-cli write the same bytes.

  same_outputs.py BEFORE_CLI AFTER_CLI SHOW_DIR [SHOW_DIR ...]

SHOW_DIR holds show.alq, show.csv and, within what a show file holds,
show.ksf (the work folders of run_bench.py: build-bench/work/S, ...). Each
build converts every input it finds to the other two formats and to the
same format, into a folder of its own; the two folders must be equal file
by file, and a conversion one build refuses the other must refuse with the
same exit status. Exits 1 on the first difference.
"""
import filecmp
import os
import subprocess
import sys
import tempfile

FORMATS = {"alq": "-oa", "csv": "-oc", "ksf": "-os"}


def convert_all(cli, show_dir, out_dir):
    """The exit status of each conversion, by its name."""
    statuses = {}
    for src in FORMATS:
        path = os.path.join(show_dir, "show." + src)
        if not os.path.exists(path):
            continue
        for dst, flag in FORMATS.items():
            if src == "ksf" and dst == "ksf":
                continue
            name = "%s-%s.%s" % (src, dst, dst)
            done = subprocess.run([cli, "-q", flag, path, os.path.join(out_dir, name)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            statuses[name] = done.returncode
    return statuses


def differences(a, b):
    """Paths below a and b that differ or exist on one side only."""
    cmp = filecmp.dircmp(a, b)
    found = [os.path.join(a, n) for n in cmp.left_only + cmp.right_only + cmp.funny_files]
    _, mismatch, errors = filecmp.cmpfiles(a, b, cmp.common_files, shallow=False)
    found += [os.path.join(a, n) for n in mismatch + errors]
    for sub in cmp.common_dirs:
        found += differences(os.path.join(a, sub), os.path.join(b, sub))
    return found


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    before, after = (os.path.abspath(p) for p in sys.argv[1:3])
    for show_dir in sys.argv[3:]:
        with tempfile.TemporaryDirectory() as work:
            sides = [os.path.join(work, side) for side in ("before", "after")]
            statuses = []
            for cli, out in zip((before, after), sides):
                os.mkdir(out)
                statuses.append(convert_all(cli, os.path.abspath(show_dir), out))
            found = ["%s (exit %d, then %d)" % (name, code, statuses[1].get(name, -1))
                     for name, code in statuses[0].items() if statuses[1].get(name) != code]
            found += differences(*sides)
            if found:
                sys.exit("%s: outputs differ: %s" % (show_dir, ", ".join(found)))
            print("%s: the same bytes" % show_dir)


if __name__ == "__main__":
    main()
