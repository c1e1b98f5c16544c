#!/usr/bin/env python3
"""The README's quick starts, run from the README's own text, and the links
between the kit's pages. Every fenced
block marked with `<!-- quick start: NAME -->` on the line before it runs
with bash, as a reader pastes it, in an empty folder of its own, with HOME a
scratch folder in which the kit is installed as the install block installs
it. A block passes when every command in it succeeds (judge exits 0 only
when every test passed, judge task only when every solution got what its
folder expects). When the tests run as root, the blocks run once more as
nobody, from a scratch home nobody owns: the sandbox of judge --isolate runs
differently for root and for an ordinary user.

  README=<README.md> SOURCE_DIR=<the kit's source> KIT_BUILD=<its build tree> \
    SANITIZED=<1 in a sanitizer build> python3 quick_start_test.py
"""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import unittest

README = os.environ.get("README", "")
SOURCE_DIR = os.environ.get("SOURCE_DIR", "")
KIT_BUILD = os.environ.get("KIT_BUILD", "")

NOBODY = 65534  # user nobody, group nogroup
BLOCK_TIMEOUT = 900  # seconds; a block that takes longer hangs

MARKED_BLOCK = re.compile(r"^<!-- quick start: ([a-z-]+) -->\n```sh\n(.*?)^```$", re.M | re.S)
# The quick starts the README must have; a marker lost in an edit would
# otherwise leave its block untested.
EXPECTED = ["install", "contestant-cpp", "contestant-c", "contestant-pascal",
            "contestant-python", "organiser", "developer-package",
            "developer-subdirectory"]
# Blocks that build the kit's source: they need the clone, which nobody may
# not be able to enter, and run as the tests' own user only.
NEEDS_THE_CLONE = {"developer-subdirectory"}
# Blocks that link the kit's libraries with a plain compiler command: the
# libraries of a sanitizer build need the sanitizer's runtime, which such a
# command does not link, so there they are left to the ordinary build.
PLAIN_LINK = {"contestant-cpp"}
SANITIZED = os.environ.get("SANITIZED", "") == "1"
# The install block builds the kit in the clone and installs it from there.
# The build is the one these tests run in; the install runs as written,
# from that build tree.
BUILD_LINE = "cmake --preset default && cmake --build --preset default"
PRESET_TREE = "build/default"


LINK = re.compile(r"\]\(([^)\s]+)\)")
FENCED = re.compile(r"^```.*?^```", re.M | re.S)


def kit_pages():
    """The kit's pages: the README and each folder's README."""
    return [os.path.join(SOURCE_DIR, "README.md")] + \
        sorted(glob.glob(os.path.join(SOURCE_DIR, "*", "README.md")))


def anchors(page):
    """The anchors of a page's headings, as the usual renderers make them."""
    with open(page, encoding="utf-8") as f:
        text = FENCED.sub("", f.read())
    heads = re.findall(r"^#+ (.*)$", text, re.M)
    return {re.sub(r"[^\w\- ]", "", h.strip().lower()).replace(" ", "-") for h in heads}


def quick_starts(text):
    """The marked blocks in the README's order, as (name, text)."""
    return [(m.group(1), m.group(2)) for m in MARKED_BLOCK.finditer(text)]


def is_root():
    return os.geteuid() == 0


def as_nobody():
    os.setgroups([])
    os.setgid(NOBODY)
    os.setuid(NOBODY)


class ScratchHome:
    """A home folder under the system's temporary folder, with its own
    TMPDIR, owned by the user the blocks run as."""

    def __init__(self, lower_user):
        self.lower_user = lower_user
        self.root = tempfile.mkdtemp(prefix="quick-start-")
        os.chmod(self.root, 0o755)
        self.home = os.path.join(self.root, "home")
        self.tmp = os.path.join(self.root, "tmp")
        os.mkdir(self.home)
        os.mkdir(self.tmp)
        os.chmod(self.tmp, 0o1777)  # the sandbox's copies, which nobody must reach
        if not lower_user:
            os.symlink(SOURCE_DIR, os.path.join(self.home, "suspects"))

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def env(self):
        env = dict(os.environ, HOME=self.home, TMPDIR=self.tmp)
        for name in ("CMAKE_PREFIX_PATH", "CMAKE_BUILD_PARALLEL_LEVEL", "DESTDIR"):
            env.pop(name, None)
        if self.lower_user:
            self.reachable_suppressions(env)
        return env

    def reachable_suppressions(self, env):
        """A sanitizer's suppressions file in the clone, which nobody may
        not be able to enter, copied into the scratch root."""
        for name in ("LSAN_OPTIONS", "ASAN_OPTIONS", "UBSAN_OPTIONS"):
            options = env.get(name, "").split(":")
            for i, option in enumerate(options):
                if option.startswith("suppressions="):
                    copy = os.path.join(self.root, name.lower() + "-suppressions.txt")
                    if not os.path.exists(copy):
                        shutil.copyfile(option[len("suppressions="):], copy)
                        os.chmod(copy, 0o644)
                    options[i] = "suppressions=" + copy
            if name in env:
                env[name] = ":".join(options)

    def give_away(self):
        """Everything in the home to nobody, when the blocks run as nobody."""
        if not self.lower_user:
            return
        for folder, dirs, files in os.walk(self.root):
            for name in [folder] + [os.path.join(folder, n) for n in dirs + files]:
                os.lchown(name, NOBODY, NOBODY)

    def run(self, block, cwd, as_lower_user=False):
        done = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block], cwd=cwd,
                              env=self.env(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              preexec_fn=as_nobody if as_lower_user else None,
                              timeout=BLOCK_TIMEOUT)
        return done.returncode, done.stdout.decode("utf-8", "replace")


class QuickStarts(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(README, encoding="utf-8") as f:
            cls.blocks = quick_starts(f.read())

    def test_every_quick_start_is_marked(self):
        self.assertEqual([name for name, _ in self.blocks], EXPECTED)

    def install(self, scratch, block):
        """The install block: its build is this build; each install line
        runs as written, from this build tree."""
        lines = [line for line in block.splitlines() if line.strip()]
        self.assertEqual(lines[0], BUILD_LINE)
        self.assertTrue(lines[1:], "the install block installs nothing")
        for line in lines[1:]:
            self.assertTrue(line.startswith("cmake --install " + PRESET_TREE + " "), line)
            status, out = scratch.run(line.replace(PRESET_TREE, KIT_BUILD, 1),
                                      SOURCE_DIR)
            self.assertEqual(status, 0, out)

    def run_blocks(self, lower_user):
        scratch = ScratchHome(lower_user)
        try:
            blocks = dict(self.blocks)
            self.install(scratch, blocks["install"])
            for name, block in self.blocks:
                if name == "install" or (lower_user and name in NEEDS_THE_CLONE):
                    continue
                work = os.path.join(scratch.root, "work-" + name)
                os.mkdir(work)
                scratch.give_away()
                with self.subTest(block=name):
                    if SANITIZED and name in PLAIN_LINK:
                        self.skipTest("links the kit's libraries without the sanitizers")
                    status, out = scratch.run(block, work, as_lower_user=lower_user)
                    self.assertEqual(status, 0, "quick start %s:\n%s" % (name, out))
        finally:
            scratch.close()

    def test_as_this_user(self):
        self.run_blocks(lower_user=False)

    @unittest.skipUnless(is_root(), "runs as an ordinary user already")
    def test_as_an_ordinary_user(self):
        self.run_blocks(lower_user=True)


class Links(unittest.TestCase):
    def test_every_link_between_the_pages_leads_somewhere(self):
        for page in kit_pages():
            with open(page, encoding="utf-8") as f:
                text = FENCED.sub("", f.read()).replace("\n", " ")
            for target in LINK.findall(text):
                if re.match(r"[a-z]+:", target):
                    continue  # a web address
                path, _, anchor = target.partition("#")
                linked = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
                with self.subTest(page=os.path.relpath(page, SOURCE_DIR), link=target):
                    self.assertTrue(os.path.exists(linked), "no such file")
                    if anchor:
                        self.assertIn(anchor, anchors(linked), "no such heading")


if __name__ == "__main__":
    unittest.main()
