#!/usr/bin/env python3
"""Asks about the pair (N, N) and names the two answers, so that each
request shows what the stub made of the reply before it."""
import grader

n = grader.init()
x, y = grader.test(n, n)
grader.result(x)
grader.result(y)
