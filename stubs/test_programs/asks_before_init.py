#!/usr/bin/env python3
"""Asks a question before init, which the grader refuses."""
import grader

grader.test(1, 2)
