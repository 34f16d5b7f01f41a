#!/usr/bin/env python3
"""Writes a generated show as ALQ text, for the benchmarks.

  gen_show.py SCALE OUT.alq        SCALE: R, S, 2S, 4S (show-file sized), L or T

S holds 500 cue parts of up to 400 channels (fewer than 4000 distinct
channel keys in all), 200 groups, 6 pages of 9 submasters, 100 effects of
20 steps, 50 profiles and 2000 dimmers on each of the two patch pages; 2S
and 4S hold twice and four times as many of each, within what a show file
holds. R holds an eighth of S, about 200 KB: the size of a real export of a
large console, which it stands in for. L is for the text and CSV paths:
20,000 cue parts of 200 channels. T, a quarter of S from other random
numbers, is what a release build is trained on (train_profile.py), so that
the shows the benchmarks time are not the ones it learnt from.
The same arguments always give the same file.
"""
import random
import sys

CHANNELS = 1800  # intensity channels; with attributes below 4000 keys
ATTR_CHANNELS = 300  # channels that also carry attributes 2..4


def chan_line(prefix, items, out):
    line = prefix
    for item in items:
        if len(line) + len(item) > 78:
            out.append(line)
            line = prefix
        line += item
    if line != prefix:
        out.append(line)


def levels(rng, count, out):
    chans = sorted(rng.sample(range(1, CHANNELS + 1), count))
    chan_line("Chan", [" %d/%d" % (c, rng.randint(0, 100)) for c in chans], out)
    attrs = sorted(rng.sample(range(1, ATTR_CHANNELS + 1), count // 10))
    chan_line("$$Attr", [" %d.%d/H%02X" % (c, rng.randint(2, 4), rng.randint(0, 255))
                         for c in attrs], out)


def cue_number(n):
    return "%d.%d" % (n // 10, n % 10) if n % 10 else "%d" % (n // 10)


def show(scale):
    rng = random.Random(scale)
    out = ["Ident 3:0", "Manufacturer Kelmar", "Console Quellaris",
           "Set $Title Generated show " + scale, "Set Channels 9999", "Clear All"]
    large = scale == "L"
    k = {"R": 1 / 8, "T": 1 / 4, "S": 1, "2S": 2, "4S": 4, "L": 1}[scale]
    parts = 20000 if large else int(500 * k)
    per_cue = 4 if large else 2
    width = 200 if large else 400
    for p in range(parts):
        cue, part = divmod(p, per_cue)
        if part == 0:
            out.append("Cue " + cue_number(cue + 1))
        out += ["Part %d" % (part + 1), "Text Generated cue %d part %d" % (cue + 1, part + 1),
                "Up %d" % rng.randint(1, 30), "Down %d" % rng.randint(1, 30)]
        levels(rng, rng.randint(width // 2, width), out)
    if not large:
        for g in range(1, int(200 * k) + 1):
            out += ["Group " + cue_number(g), "Text Group %d" % g]
            levels(rng, rng.randint(10, 60), out)
        for page in range(1, 7):
            for s in range(1, int(9 * k) + 1):
                out += ["Sub %d %d" % (s, page), "Text Sub %d" % s, "Up 3", "Down 5"]
                levels(rng, rng.randint(5, 40), out)
        for f in range(1, int(100 * k) + 1):
            out += ["$Effect %d" % f, "Text Effect %d" % f, "$$StepTime 1",
                    "$$InDwellOut 0 0.5 0.5"]
            for st in range(1, 21):
                out += ["$$Step %d" % st]
                levels(rng, rng.randint(1, 8), out)
        for pr in range(1, int(50 * k) + 1):
            out += ["$Profile %d" % pr, "$$Curve 0@0 25@%d 50@%d 100@100"
                    % (rng.randint(5, 30), rng.randint(35, 70))]
        for page in (1, 2):
            dims = list(range(1, int(2000 * k) + 1))
            for d in range(0, len(dims), 6):
                chan_line("Patch %d" % page, [" %d<%d@%d" % ((x - 1) % CHANNELS + 1, x,
                                                             rng.choice((100, 100, 90)))
                                              for x in dims[d:d + 6]], out)
    out.append("EndData")
    return "\r\n".join(out) + "\r\n"


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("R", "T", "S", "2S", "4S", "L"):
        sys.exit(__doc__)
    with open(sys.argv[2], "w", newline="") as f:
        f.write(show(sys.argv[1]))


if __name__ == "__main__":
    main()
