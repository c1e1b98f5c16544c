#!/bin/sh
# Builds your solution, suspects.cpp, with the local grader (grader.cpp)
# into ./suspects. Run it on the sample with: ./suspects < sample.txt
set -e
g++ -std=gnu++17 -O2 -pipe -o suspects grader.cpp suspects.cpp
