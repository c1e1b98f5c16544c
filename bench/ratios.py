#!/usr/bin/env python3
"""Ratios of hyperfine results measured in rounds.

  ratios.py ROUND.json... -- NAME=PROGRAM/FLOOR[/DIVISOR]...

Each ROUND.json holds one hyperfine run of the same commands, given to the
script by their position (0 the first). For every NAME=P/F it prints the
median time of P over the rounds and the ratio P/F: the median of the
per-round ratios of median times, with the lowest and the highest. Runs of
one round of the same commands follow each other closely, so the ratio
within a round is the fair comparison; the spread over rounds shows how
far the load on the machine moves it.
"""
import json
import statistics
import sys


def main():
    split = sys.argv.index("--")
    rounds = [json.load(open(path))["results"] for path in sys.argv[1:split]]
    for pair in sys.argv[split + 1:]:
        name, commands = pair.rsplit("=", 1)
        program, floor, *divisor = (int(k) for k in commands.split("/"))
        share = divisor[0] if divisor else 1
        times = [r[program]["median"] for r in rounds]
        ratios = [r[program]["median"] / (r[floor]["median"] / share) for r in rounds]
        print(f"  {name:<44} {statistics.median(times) * 1e3:8.3f} ms"
              f"  {statistics.median(ratios):5.2f} x  ({min(ratios):.2f}-{max(ratios):.2f})")


if __name__ == "__main__":
    main()
