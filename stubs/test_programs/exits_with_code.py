#!/usr/bin/env python3
"""Asks nothing and ends with sys.exit(3)."""
import sys

import grader

grader.init()
sys.exit(3)
