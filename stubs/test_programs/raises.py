#!/usr/bin/env python3
"""Asks one question, then raises an exception nobody catches."""
import grader

grader.init()
grader.test(1, 2)
raise RuntimeError("no robber in sight")
