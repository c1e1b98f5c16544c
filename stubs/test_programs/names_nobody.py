#!/usr/bin/env python3
"""Asks nothing, names nobody and ends normally."""
import grader

grader.init()
