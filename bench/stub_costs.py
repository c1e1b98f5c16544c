#!/usr/bin/env python3
"""The cost of a query through each stub, from hyperfine rounds.

  stub_costs.py ROUND.json... -- PLACEMENT|STUB|QUERIES...

Each ROUND.json holds one hyperfine run of the same commands: for every
PLACEMENT|STUB|QUERIES given, in the same order, the run at N = 1 and then
the run with QUERIES queries. A query costs the difference of the two
divided by the queries, in wall time (medians) and in CPU time (user +
system, means). The factor of a stub is within a round, to the first stub
of the same placement; the median over the rounds is printed with its
lowest and highest.
"""
import json
import statistics
import sys


def median_time(result):
    return result["median"]


def cpu_time(result):
    return result["user"] + result["system"]


def main():
    split = sys.argv.index("--")
    rounds = [json.load(open(path))["results"] for path in sys.argv[1:split]]
    runs = [name.split("|") for name in sys.argv[split + 1:]]

    def per_query(results, k, measure):
        return (measure(results[k + 1]) - measure(results[k])) * 1e6 / int(runs[k + 1][2])

    print(f"  {'placement':<9} {'stub':<20} {'µs/query':>8} {'factor':>18}"
          f" {'CPU µs/query':>12} {'factor':>18}")
    for k in range(0, len(runs), 2):
        placement, stub = runs[k][0], runs[k][1]
        first = next(j for j in range(0, len(runs), 2) if runs[j][0] == placement)
        line = f"  {placement:<9} {stub:<20}"
        for measure in (median_time, cpu_time):
            costs = [per_query(r, k, measure) for r in rounds]
            factors = [per_query(r, k, measure) / per_query(r, first, measure) for r in rounds]
            line += (f" {statistics.median(costs):8.2f} {statistics.median(factors):6.2f}x"
                     f" ({min(factors):.2f}-{max(factors):.2f})")
        print(line)


main()
