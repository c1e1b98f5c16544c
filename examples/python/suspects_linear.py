#!/usr/bin/env python3
"""suspects_linear in Python: finds one certainly honest suspect with at
most N - 1 questions, asks that suspect about each of the others (N - 1
more) and names the robbers."""
import grader


def find_honest_suspect(n):
    """Keeps a chain of candidates in which each vouched for the one above it
    and was vouched for by it; a newcomer whom the top does not call honest,
    or who does not call the top honest, leaves with the top, as at least
    one of the two is a robber. Neighbours on the chain vouched for each
    other, so it is all honest or all robbers, and the honest stay a strict
    majority of what remains: the chain is honest."""
    chain = []
    for s in range(1, n + 1):
        if not chain:
            chain.append(s)
            continue
        x, y = grader.test(chain[-1], s)
        if x == 1 and y == 1:
            chain.append(s)
        else:
            chain.pop()
    return chain[0]


def main():
    n = grader.init()
    honest = find_honest_suspect(n)
    robbers = []
    for s in range(1, n + 1):
        if s != honest and grader.test(honest, s)[0] == 0:
            robbers.append(s)
    for s in robbers:
        grader.result(s)


main()
