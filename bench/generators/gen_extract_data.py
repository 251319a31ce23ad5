#!/usr/bin/env python3
"""Writes the files of the extraction benchmark from fixed seeds: OUTDIR/big holds about 100 MB
of mixed data in 100 files (text, records of numbers, repeated binary blocks and random bytes,
so that every compression method has work of each kind), OUTDIR/small 10,000 small text files
in 100 directories (D00 to D99, 100 files each).
bench/run archives them with arj at run time; nothing of it is kept in the repository.

    gen_extract_data.py [--megabytes N] [--small N] OUTDIR"""
import argparse
import os
import random

WORDS = ("merok archive window jor table decode script module value record screen report "
         "query device picture heap member extract compile session thread").split()


def text(rng, n):
    out = []
    size = 0
    while size < n:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(4, 14))) + "\r\n"
        out.append(line)
        size += len(line)
    return "".join(out).encode("ascii")[:n]


def records(rng, n):
    out = []
    size = 0
    k = 0
    while size < n:
        line = "%08d;%s;%d;%.3f;%s\r\n" % (k, rng.choice(WORDS), rng.randint(0, 99999), rng.random() * 1000,
                                          rng.choice(("A", "B", "C")))
        out.append(line)
        size += len(line)
        k += 1
    return "".join(out).encode("ascii")[:n]


def blocks(rng, n):
    pieces = [rng.randbytes(rng.randint(16, 512)) for _ in range(32)]
    out = bytearray()
    while len(out) < n:
        out += rng.choice(pieces)
    return bytes(out[:n])


def noise(rng, n):
    return rng.randbytes(n)


KINDS = (text, records, blocks, noise)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--megabytes", type=int, default=100)
    ap.add_argument("--small", type=int, default=10000)
    ap.add_argument("outdir")
    args = ap.parse_args()
    rng = random.Random(15)
    big = os.path.join(args.outdir, "big")
    small = os.path.join(args.outdir, "small")
    os.makedirs(big, exist_ok=True)
    os.makedirs(small, exist_ok=True)
    files = 100
    per_file = args.megabytes * 1024 * 1024 // files
    for i in range(files):
        kind = KINDS[i % len(KINDS)]
        with open(os.path.join(big, "DATA%03d.%s" % (i, kind.__name__[:3].upper())), "wb") as f:
            f.write(kind(rng, per_file))
    dirs = 100
    for d in range(dirs):
        os.makedirs(os.path.join(small, "D%02d" % d), exist_ok=True)
    for i in range(args.small):
        with open(os.path.join(small, "D%02d" % (i % dirs), "S%05d.TXT" % i), "wb") as f:
            f.write(text(rng, rng.randint(64, 4096)))


if __name__ == "__main__":
    main()
