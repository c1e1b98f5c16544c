#!/usr/bin/env python3
"""judge export, and the packages it writes, checked the way CMS and the
Kattis tools use them. None of those systems is on this machine, so each
class reproduces one system's documented contract from a copy of the
package alone: its layout and its YAML, its compile commands, and how it
starts and wires the grader and the solution.

  JUDGE=<judge> FIXTURES=<tools/export/test_programs> EXAMPLES=<examples> \
    python3 export_test.py
"""

import collections
import concurrent.futures
import math
import os
import re
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import unittest

import yaml

import cms_evaluation
from cms_evaluation import reachable

JUDGE = os.environ.get("JUDGE", "")
FIXTURES = os.environ.get("FIXTURES", "")
EXAMPLES = os.environ.get("EXAMPLES", "")  # the kit's solutions in C, Pascal and Python
GXX = "/usr/bin/g++" if os.path.exists("/usr/bin/g++") else "g++"

# How each system compiles a C++ submission, exactly as it documents it.
CMS_COMPILE = [GXX, "-DEVAL", "-std=gnu++17", "-O2", "-pipe", "-static", "-s", "-o", "suspects",
               "stub.cpp", "suspects.cpp"]
KATTIS_COMPILE = [GXX, "-g", "-O2", "-std=gnu++23", "-static", "-o", "solution"]  # + the files
VALIDATOR_FLAGS = "-O2 -std=gnu++17 -static"  # what the package's build script uses
PROBLEMTOOLS_FLAGS = "-g -O2 -std=gnu++23 -static"

RUN_TIMEOUT = 60  # seconds; a validator that takes longer hangs
# The legacy format's rule for file and folder names (one character is
# enough: include/c/ is the C language's folder).
KATTIS_NAME = re.compile(r"^[a-zA-Z0-9_][a-zA-Z0-9_.-]{0,254}$")

# Solutions that must fail on every test, from FIXTURES, and the package's own.
REJECTED_FIXTURES = ["crashes.cpp", "asks_too_often.cpp", "never_inits.cpp"]
# And every solution from FIXTURES that a run class builds.
FIXTURE_SOLUTIONS = REJECTED_FIXTURES + ["names_nobody.cpp"]

# The package's copies of the kit's solutions, and the kit's linked builds
# of them beside the judge.
LINKED_BUILDS = {"suspects_linear.cpp": "suspects_linear", "suspects.cpp": "suspects"}
GRADER_FILES = ["Output.Txt", "Result.Txt"]

# What the grader's side says of each solution on the worked example (N = 3,
# suspect 1 the robber), shown to contestants by CMS and to judges by
# Kattis and DOMjudge.
MESSAGES = {
    "suspects_linear.cpp": "Test is passed!",
    "names_honest.cpp": "Test is not passed... (Result(2): suspect 2 is honest)",
    "asks_too_often.cpp": "Test is not passed... (more than 20000 Test calls)",
    "never_inits.cpp": "Test is not passed... (the solution never called Init)",
    "crashes.cpp": "Test is not passed... (the solution failed: ",
    "names_nobody.cpp": "Test is not passed... (the run ended with a robber not named, or in a run-time error)",
}
EXAMPLE_TEST = "03-n3-example"

# One run: the system's verdict (an outcome for CMS), the message the
# grader's side gave, whether the Kattis validator ended first, and the
# grader's files as the run left them.
Run = collections.namedtuple("Run", "verdict message validator_first files")


def run_judge(*args, env=None):
    return subprocess.run([JUDGE, *args], stdin=subprocess.DEVNULL, env=env,
                          capture_output=True, timeout=300)


def export(system, parent, name):
    """Exports into parent/name, then copies the package to a fresh folder
    and removes the original, so that nothing but the package is used."""
    written = os.path.join(parent, "written", name)
    os.makedirs(os.path.dirname(written))
    result = run_judge("export", system, written)
    if result.returncode != 0:
        raise AssertionError("export failed: " + result.stderr.decode())
    copy = os.path.join(parent, "copy", name)
    shutil.copytree(written, copy, symlinks=True)
    shutil.rmtree(os.path.dirname(written))
    return copy


def compile_program(command, folder):
    result = subprocess.run(command, cwd=folder, capture_output=True, timeout=300)
    if result.returncode != 0:
        raise AssertionError(" ".join(command) + " failed:\n" + result.stderr.decode())


def is_static_elf(path):
    """True when the ELF file has no program interpreter (PT_INTERP)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x7fELF" or data[4] != 2:
        return False
    phoff, = struct.unpack_from("<Q", data, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", data, 0x36)
    return all(struct.unpack_from("<I", data, phoff + i * phentsize)[0] != 3 for i in range(phnum))


def words(text):
    return re.findall(r"[A-Za-z0-9]+", text)


def spaced(text):
    """The text with each run of white space one space."""
    return " ".join(text.split())


def check_statement_pdf(test, path, markdown, limits):
    """The typeset statement, read back with poppler: every word of the
    Markdown in order, every font embedded, the example (the code after
    its heading) on one page, and the limits in the given words."""
    pages = poppler(["pdftotext", "-layout", path, "-"]).split("\f")[:-1]
    test.assertTrue(pages)
    have, at = words("\n".join(pages)), 0
    for word in words(markdown):
        test.assertIn(word, have[at:], "the PDF lacks the Markdown's text from %r on" % word)
        at = have.index(word, at) + 1
    fonts = poppler(["pdffonts", path]).splitlines()[2:]
    test.assertTrue(fonts)
    for font in fonts:
        test.assertEqual(font.split()[-5], "yes", "not embedded: " + font)
    example = markdown.split("## Example\n", 1)[1].split("```\n")[1].splitlines()
    (page,) = [p for p in pages if "Example" in [line.strip() for line in p.splitlines()]]
    for line in example:
        test.assertIn(spaced(line), spaced(page), "the example is not on one page")
    for limit in limits:
        test.assertIn(limit, spaced("\n".join(pages)))


def poppler(command):
    result = subprocess.run(command, capture_output=True, timeout=RUN_TIMEOUT)
    if result.returncode != 0:
        raise AssertionError(" ".join(command) + " failed:\n" + result.stderr.decode())
    return result.stdout.decode()


def grader_files(folder):
    files = {}
    for name in GRADER_FILES:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                files[name] = f.read()
    return files


def linked_run(program, test_bytes):
    """The grader's files after a run of the kit's linked build."""
    folder = tempfile.mkdtemp()
    try:
        with open(os.path.join(folder, "Input.Txt"), "wb") as f:
            f.write(test_bytes)
        subprocess.run([program], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=RUN_TIMEOUT)
        return grader_files(folder)
    finally:
        shutil.rmtree(folder)


def first_line(data):
    return data.split(b"\n", 1)[0].rstrip(b"\r")


def read_files(folder):
    files = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            files[name] = f.read()
    return files


def build_fixture_solutions(package_solutions):
    """Every solution a run class judges: its name (its main file's) and
    its files."""
    solutions = dict(package_solutions)
    for name in FIXTURE_SOLUTIONS:
        with open(os.path.join(FIXTURES, name), "rb") as f:
            solutions[name] = {name: f.read()}
    return solutions


class ExportCommand(unittest.TestCase):
    """The command line: usage errors are exit 2 with one line and nothing
    written; a package is written whole or not at all."""

    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def path(self, *parts):
        return os.path.join(self.dir, *parts)

    def test_usage_errors(self):
        os.makedirs(self.path("full"))
        open(self.path("full", "file"), "w").close()
        open(self.path("plain-file"), "w").close()
        os.makedirs(self.path("tests"))
        with open(self.path("tests", "bad-lf-only"), "wb") as f:
            f.write(b"3\n0\n1\n1\n")
        os.makedirs(self.path("kattis-tests"))
        with open(self.path("kattis-tests", "-n3"), "wb") as f:
            f.write(b"3\r\n0\r\n1\r\n1\r\n")
        cases = [
            (["export"], "usage"),
            (["export", "cms"], "usage"),
            (["export", "icpc", self.path("out")], "unknown judging system"),
            (["export", "cms", self.path("out"), self.path("tests"), "extra"], "unexpected argument"),
            (["export", "--zip", "cms", self.path("out")], "unknown option"),
            (["export", "cms", self.path("full")], "is not empty"),
            (["export", "cms", self.path("plain-file")], "is not a folder"),
            (["export", "cms", self.path("missing", "out")], "cannot write into folder"),
            (["export", "cms", self.path("out"), self.path("no-tests")], "does not exist"),
            (["export", "cms", self.path("out"), self.path("tests")], "bad-lf-only"),
            (["export", "kattis", self.path("Suspects")], "lowercase letters and digits"),
            (["export", "kattis", self.path("out"), self.path("kattis-tests")], "not one the Kattis format allows"),
        ]
        for args, message in cases:
            with self.subTest(args=args[1:]):
                result = run_judge(*args)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(message, result.stderr.decode())
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                self.assertFalse(os.path.exists(self.path("out")))
                self.assertFalse(os.path.exists(self.path("Suspects")))
                self.assertEqual(os.listdir(self.path("full")), ["file"])
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["full", "kattis-tests", "plain-file", "tests"], "nothing left beside DIR")

    def test_a_machine_without_the_statements_fonts(self):
        # fontconfig set to look in no folder: no font at all.
        with open(self.path("fonts.conf"), "w") as f:
            f.write('<?xml version="1.0"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n'
                    % self.path("font-cache"))
        env = dict(os.environ, FONTCONFIG_FILE=self.path("fonts.conf"))
        result = run_judge("export", "cms", self.path("out"), env=env)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("fonts-dejavu-core", result.stderr.decode())
        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
        self.assertFalse(os.path.exists(self.path("out")))

    def test_empty_folder_is_filled_and_nothing_is_left_beside_it(self):
        os.makedirs(self.path("suspects"))
        result = run_judge("export", "kattis", self.path("suspects"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.isfile(self.path("suspects", "problem.yaml")))
        self.assertEqual(os.listdir(self.dir), ["suspects"])

    def test_a_package_that_cannot_be_written_leaves_nothing(self):
        # A kit whose export files lack grader.h: the judge and what it finds
        # beside itself, copied into a scratch prefix.
        kit = os.path.dirname(os.path.dirname(JUDGE))
        prefix = self.path("kit")
        os.makedirs(os.path.join(prefix, "bin"))
        for program in ["judge", "suspects", "suspects_linear"]:
            shutil.copy(os.path.join(kit, "bin", program), os.path.join(prefix, "bin"))
        for folder in ["share/suspects-kit/tests", "share/suspects-kit/export"]:
            shutil.copytree(os.path.join(kit, folder), os.path.join(prefix, folder))
        os.remove(os.path.join(prefix, "share/suspects-kit/export/stubs/cpp/grader.h"))
        os.makedirs(self.path("out"))
        result = subprocess.run([os.path.join(prefix, "bin", "judge"), "export", "kattis",
                                 self.path("out", "suspects")], capture_output=True, timeout=300)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"grader.h", result.stderr)
        self.assertEqual(os.listdir(self.path("out")), [])

    def test_help(self):
        result = run_judge("export", "--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"judge export cms|kattis DIR [TESTS]", result.stdout)


class CmsPackage(unittest.TestCase):
    """CMS: the italy_yaml loader's layout, the C++17 compile of stub and
    solution, and the Communication task type's run: two FIFOs, the manager
    in its own folder with the test on standard input, the user process
    with the FIFO paths, and the outcome taken from the manager."""

    @classmethod
    def setUpClass(cls):
        cls.work = cms_evaluation.scratch_folder()
        cls.package = export("cms", cls.work, "suspects")
        # A user process that ends at once, where the boxes can link it.
        cls.exits_at_once = os.path.join(cls.work, "true")
        shutil.copy("/bin/true", cls.exits_at_once)
        cls.tests = sorted((int(re.match(r"input(\d+)\.txt$", name).group(1)), name)
                           for name in os.listdir(os.path.join(cls.package, "input")))
        cls.expected = cls.read_expected_outcomes()
        with open(os.path.join(cls.package, "task.yaml")) as f:
            task = yaml.safe_load(f)
        cls.time_limit = float(task["time_limit"])
        cls.memory_limit = int(task["memory_limit"])
        package_solutions = {}
        for name in cls.expected:
            with open(os.path.join(cls.package, "sol", name), "rb") as f:
                package_solutions[name] = {name: f.read()}
        cls.programs = {}
        sources = build_fixture_solutions(package_solutions)
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            built = pool.map(cls.build, sources.items())
            cls.programs = dict(zip(sources, built))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    @classmethod
    def read_expected_outcomes(cls):
        with open(os.path.join(cls.package, "sol", "expected_outcomes.txt")) as f:
            rows = [line.split() for line in f if not line.startswith("#")]
        header, rows = rows[0], rows[1:]
        return {name: [float(row[1 + k]) for row in rows] for k, name in enumerate(header[1:])}

    @classmethod
    def build(cls, item):
        """The solution compiled as CMS compiles it: the stub, the headers
        among the managers, and the submission as suspects.cpp."""
        name, files = item
        folder = os.path.join(cls.work, "build-" + name)
        os.makedirs(folder)
        sol = os.path.join(cls.package, "sol")
        shutil.copy(os.path.join(sol, "stub.cpp"), folder)
        for header in os.listdir(sol):
            if header.endswith(".h"):
                shutil.copy(os.path.join(sol, header), folder)
        with open(os.path.join(folder, "suspects.cpp"), "wb") as f:
            f.write(files[name])
        compile_program(CMS_COMPILE, folder)
        return os.path.join(folder, "suspects")

    def evaluate(self, program, index, sandbox):
        """One evaluation as CMS runs it (cms_evaluation), with CMS's
        outcome as the verdict; the manager must have written nothing into
        its box and must have ended as CMS requires."""
        reachable(sandbox)
        run = cms_evaluation.evaluate(
            sandbox, os.path.join(self.package, "check", "manager"),
            os.path.join(self.package, "input", "input%d.txt" % index), program,
            self.time_limit, self.memory_limit)
        self.assertEqual(run.manager_exit, 0, "the manager failed: " + run.stderr.decode("latin-1"))
        self.assertEqual(run.box_files, {"manager": os.path.getsize(os.path.join(
            self.package, "check", "manager")), "input.txt": run.box_files.get("input.txt"),
            "output.txt": 0, "stdout.txt": run.box_files.get("stdout.txt"),
            "stderr.txt": run.box_files.get("stderr.txt")}, "the manager wrote into its box")
        self.assertTrue(0.0 <= run.outcome <= 1.0)
        self.assertTrue(run.message and all(0x20 <= ord(c) < 0x7F for c in run.message),
                        "the manager's message is not one line of ASCII: %r" % run.stderr)
        # CMS scores 0 when the user process fails, whatever the manager says.
        outcome = run.outcome
        if run.user_timed_out or run.user_exit != 0:
            outcome = 0.0
        return Run(outcome, run.message.encode(), None, None)

    def outcomes(self, name):
        def one(index):
            sandbox = tempfile.mkdtemp(dir=self.work)
            try:
                return self.evaluate(self.programs[name], index, sandbox)
            finally:
                shutil.rmtree(sandbox)
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            return list(pool.map(one, [index for index, _ in self.tests]))

    def test_layout(self):
        with open(os.path.join(self.package, "task.yaml")) as f:
            task = yaml.safe_load(f)
        for key in ["name", "title", "n_input", "time_limit", "memory_limit", "public_testcases"]:
            self.assertIn(key, task)
        self.assertEqual(task["name"], "suspects")
        self.assertEqual((task["infile"], task["outfile"]), ("", ""))
        self.assertEqual((task["num_processes"], task["user_io"]), (1, "fifo_io"))
        self.assertIsInstance(task["memory_limit"], int)
        self.assertGreater(float(task["time_limit"]), 0)
        n = task["n_input"]
        self.assertEqual([index for index, _ in self.tests], list(range(n)))
        self.assertEqual(sorted(os.listdir(os.path.join(self.package, "output"))),
                         sorted("output%d.txt" % i for i in range(n)))
        for public in str(task["public_testcases"]).split(","):
            self.assertIn(int(public), range(n))
        # The loader counts a test for every GEN line with text before any '#'.
        with open(os.path.join(self.package, "gen", "GEN")) as f:
            gen_tests = [line for line in f if line.split("#", 1)[0].strip()]
        self.assertEqual(len(gen_tests), n)
        for path in ["sol/stub.cpp", "sol/grader.h", "att/grader.h", "statement/statement.pdf"]:
            self.assertTrue(os.path.isfile(os.path.join(self.package, path)), path)
        with open(os.path.join(self.package, "statement", "statement.md")) as f:
            markdown = f.read()
        check_statement_pdf(self, os.path.join(self.package, "statement", "statement.pdf"), markdown,
                            ["Time limit %g s" % float(task["time_limit"]),
                             "Memory limit %d MiB" % task["memory_limit"]])
        manager = os.path.join(self.package, "check", "manager")
        self.assertTrue(os.access(manager, os.X_OK))
        if os.environ.get("MANAGER_STATIC") == "1":
            self.assertTrue(is_static_elf(manager), "the manager is not statically linked")

    def test_expected_outcomes_of_the_package_solutions(self):
        self.assertEqual(set(self.expected[name][k] for name in ["suspects_linear.cpp"]
                             for k in range(len(self.tests))), {1.0})
        for name, expected in self.expected.items():
            with self.subTest(solution=name):
                self.assertEqual([run.verdict for run in self.outcomes(name)], expected)

    def test_failing_solutions_score_nothing(self):
        for name in REJECTED_FIXTURES:
            with self.subTest(solution=name):
                self.assertEqual(set(run.verdict for run in self.outcomes(name)), {0.0})

    def test_messages_say_why(self):
        with open(os.path.join(self.package, "gen", "GEN")) as f:
            (index,) = [int(re.match(r"input(\d+)", line).group(1)) for line in f
                        if EXAMPLE_TEST in line]
        for name, message in MESSAGES.items():
            with self.subTest(solution=name):
                sandbox = tempfile.mkdtemp(dir=self.work)
                try:
                    run = self.evaluate(self.programs[name], index, sandbox)
                finally:
                    shutil.rmtree(sandbox)
                self.assertTrue(run.message.decode().startswith(message), run.message)

    def test_manager_survives_a_user_that_never_opens_its_fifos(self):
        sandbox = tempfile.mkdtemp(dir=self.work)
        try:
            run = self.evaluate(self.exits_at_once, 0, sandbox)
        finally:
            shutil.rmtree(sandbox)
        self.assertEqual(run.verdict, 0.0)

    def build_with_local_grader(self, name, source):
        """The solution built by att/compile_cpp.sh in a folder holding the
        attachments, as a contestant builds it; the warnings checked too."""
        folder = tempfile.mkdtemp(dir=self.work, prefix="local-" + name + "-")
        shutil.copytree(os.path.join(self.package, "att"), folder, dirs_exist_ok=True)
        with open(os.path.join(folder, "suspects.cpp"), "wb") as f:
            f.write(source)
        compile_program(["sh", "compile_cpp.sh"], folder)
        compile_program([GXX, "-std=gnu++17", "-Wall", "-Wextra", "-Werror", "-fsyntax-only",
                         "grader.cpp"], folder)
        return folder

    def test_local_grader_in_the_attachments(self):
        """It gives each solution of sol/ its outcome on every test, and the
        calls it logs are the linked grader's, answers and all."""
        def run(folder, test):
            calls = os.path.join(folder, "calls-" + test)
            result = subprocess.run(["./suspects", os.path.join(self.package, "input", test), calls],
                                    cwd=folder, capture_output=True, timeout=RUN_TIMEOUT)
            with open(calls, "rb") as f:
                return result, f.read()

        for name in self.expected:
            with open(os.path.join(self.package, "sol", name), "rb") as f:
                folder = self.build_with_local_grader(name, f.read())
            for (index, test), outcome in zip(self.tests, self.expected[name]):
                with self.subTest(solution=name, test=test):
                    result, calls = run(folder, test)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    verdict = first_line(result.stdout)
                    self.assertEqual(verdict == b"Test is passed!", outcome == 1.0, verdict)
                    self.assertRegex(result.stdout.split(b"\n")[1], rb"^Test calls: \d+$")
                    if name in LINKED_BUILDS:
                        with open(os.path.join(self.package, "input", test), "rb") as f:
                            log = linked_run(os.path.join(os.path.dirname(JUDGE), LINKED_BUILDS[name]),
                                             f.read())["Output.Txt"]
                        expected = [line for line in log.decode("cp1251").split("\r\n")
                                    if re.match(r"(Init|Test|Result)\(", line)]
                        self.assertEqual(calls.decode().splitlines(), expected)
            if name == "suspects_linear.cpp":
                with open(os.path.join(folder, "sample.txt"), "rb") as sample:
                    result = subprocess.run(["./suspects"], cwd=folder, stdin=sample,
                                            capture_output=True, timeout=RUN_TIMEOUT)
                self.assertEqual(result.stdout, b"Test is passed!\nTest calls: 3\n")

    def test_local_grader_refuses_what_the_grader_refuses(self):
        """With the manager's messages on the worked example, and a clear
        error for a test that is not valid."""
        example = b"3\r\n0\r\n1\r\n1\r\n"
        for name in ["names_honest.cpp", "never_inits.cpp"]:
            with self.subTest(solution=name):
                source = os.path.join(self.package, "sol", name)
                with open(source if os.path.exists(source) else os.path.join(FIXTURES, name), "rb") as f:
                    folder = self.build_with_local_grader(name, f.read())
                result = subprocess.run(["./suspects"], cwd=folder, input=example,
                                        capture_output=True, timeout=RUN_TIMEOUT)
                self.assertEqual(first_line(result.stdout).decode(), MESSAGES[name])
        with open(os.path.join(FIXTURES, "asks_too_often.cpp"), "rb") as f:
            folder = self.build_with_local_grader("asks_too_often", f.read())
        cases = [
            (b"3\r\n0\r\n1\r\n1\r\n", 0, MESSAGES["asks_too_often.cpp"]),
            (b"3\n0\n1\n1\n", 0, MESSAGES["asks_too_often.cpp"]),
            (b"0\r\n", 1, "grader: the test is not valid: N must come first"),
            (b"4\r\n0\r\n0\r\n1\r\n1\r\n", 1, "grader: the test is not valid: the robbers"),
            (b"3\r\n0\r\n2\r\n1\r\n", 1, "grader: the test is not valid: every suspect"),
        ]
        for test, code, message in cases:
            with self.subTest(test=test):
                result = subprocess.run(["./suspects"], cwd=folder, input=test, capture_output=True,
                                        timeout=RUN_TIMEOUT)
                self.assertEqual(result.returncode, code)
                self.assertTrue((result.stdout if code == 0 else result.stderr).decode()
                                .startswith(message), result)

    def test_failures_of_the_manager_itself_are_a_line_and_a_non_zero_exit(self):
        """What CMS takes for its own failure, so that it retries and
        tells the administrator rather than scoring."""
        folder = tempfile.mkdtemp(dir=self.work)
        fifo = os.path.join(folder, "fifo")
        os.mkfifo(fifo)
        huge = b"3\r\n0\r\n1\r\n1\r\n" + b" " * (1 << 20)
        cases = [
            ([], b"", "usage: manager FROM_USER TO_USER"),
            ([fifo, os.path.join(folder, "missing")], b"3\r\n0\r\n1\r\n1\r\n", "missing: No such file"),
            ([fifo, fifo], huge, "cannot hold the test"),
        ]
        for args, stdin, message in cases:
            with self.subTest(args=args, stdin=stdin[:20]):
                result = subprocess.run([os.path.join(self.package, "check", "manager"), *args],
                                        input=stdin, capture_output=True, timeout=RUN_TIMEOUT)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(message, result.stderr.decode())
                self.assertEqual(result.stderr.count(b"\n"), 1)
        self.assertEqual(os.listdir(folder), ["fifo"])

    def test_outcomes_are_the_linked_graders_verdicts(self):
        for name, linked in LINKED_BUILDS.items():
            for (index, input_name), run in zip(self.tests, self.outcomes(name)):
                with self.subTest(solution=name, test=input_name):
                    with open(os.path.join(self.package, "input", input_name), "rb") as f:
                        result = linked_run(os.path.join(os.path.dirname(JUDGE), linked), f.read())
                    passed = first_line(result["Result.Txt"]) == b"Test is passed!"
                    self.assertEqual(run.verdict, 1.0 if passed else 0.0)


class KattisPackage(unittest.TestCase):
    """The Kattis format, legacy version: the layout and problem.yaml, the
    validators built from their folders, the submissions compiled as
    problemtools compiles C++ with include/cpp/ added, and the interactive
    run: validator and submission cross-connected, verdict by the rules
    that Kattis and DOMjudge share."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        cls.package = export("kattis", cls.work, "suspects")
        secret = os.path.join(cls.package, "data", "secret")
        cls.tests = sorted(os.path.join(secret, name[:-3])
                           for name in os.listdir(secret) if name.endswith(".in"))
        cls.expected = cls.read_expected_verdicts()
        with open(os.path.join(cls.package, "domjudge-problem.ini")) as f:
            cls.time_limit = float(re.search(r"timelimit\s*=\s*([0-9.]+)", f.read()).group(1))
        cls.output_validator = cls.build_validator("output_validators", VALIDATOR_FLAGS)
        cls.input_validator = cls.build_validator("input_validators", PROBLEMTOOLS_FLAGS)
        package_solutions = {}
        for verdict in os.listdir(os.path.join(cls.package, "submissions")):
            folder = os.path.join(cls.package, "submissions", verdict)
            for name in os.listdir(folder):
                package_solutions[name + ".cpp"] = read_files(os.path.join(folder, name))
        sources = build_fixture_solutions(package_solutions)
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            built = pool.map(cls.build_solution, sources.items())
            cls.programs = dict(zip(sources, built))
        raw = os.path.join(cls.work, "raw")
        os.makedirs(raw)
        compile_program([GXX, "-O2", "-o", "lingers", os.path.join(FIXTURES, "lingers_after_refusal.cpp")], raw)
        cls.programs["lingers_after_refusal"] = os.path.join(raw, "lingers")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    @classmethod
    def read_expected_verdicts(cls):
        """solution -> verdict per test, from the tests' .desc notes."""
        expected = {}
        for test in cls.tests:
            with open(test + ".desc") as f:
                line = [l for l in f if l.startswith("expected:")][0]
            for part in line[len("expected:"):].split(","):
                name, verdict = part.strip().split(" ", 1)
                expected.setdefault(name, []).append(verdict)
        return expected

    @classmethod
    def build_validator(cls, kind, flags):
        """A copy of the package's only program of this kind, built by its
        build script; then, to check the other standard, its compile
        command again with flags."""
        programs = os.listdir(os.path.join(cls.package, kind))
        assert len(programs) == 1, programs
        folder = os.path.join(cls.work, kind)
        shutil.copytree(os.path.join(cls.package, kind, programs[0]), folder)
        compile_program(["./build"], folder)
        assert os.access(os.path.join(folder, "run"), os.X_OK)
        with open(os.path.join(folder, "build")) as f:
            script = f.read()
        assert VALIDATOR_FLAGS in script, "the build script's compile command changed"
        other = os.path.join(cls.work, kind + "-other-standard")
        shutil.copytree(os.path.join(cls.package, kind, programs[0]), other)
        with open(os.path.join(other, "build"), "w") as f:
            f.write(script.replace(VALIDATOR_FLAGS, flags))
        compile_program(["./build"], other)
        return os.path.join(other if flags != VALIDATOR_FLAGS else folder, "run")

    @classmethod
    def build_solution(cls, item, with_include=True):
        """The submission's files, with include/cpp/ copied over them as
        Kattis does (DOMjudge adds nothing), compiled as problemtools
        compiles C++."""
        name, files = item
        folder = os.path.join(cls.work, ("build-" if with_include else "bare-") + name)
        os.makedirs(folder)
        for file, data in files.items():
            with open(os.path.join(folder, file), "wb") as f:
                f.write(data)
        include = os.path.join(cls.package, "include", "cpp")
        for file in os.listdir(include) if with_include else []:
            shutil.copy(os.path.join(include, file), folder)
        sources = sorted(f for f in os.listdir(folder) if f.endswith(".cpp"))
        compile_program(KATTIS_COMPILE + sources, folder)
        return os.path.join(folder, "solution")

    def judge_run(self, program, test):
        """One interactive run, with the verdict as Kattis and DOMjudge
        give it."""
        feedback = tempfile.mkdtemp(dir=self.work) + "/"
        try:
            to_validator_r, to_validator_w = os.pipe()
            to_solution_r, to_solution_w = os.pipe()
            validator = subprocess.Popen([self.output_validator, test + ".in", test + ".ans", feedback],
                                         stdin=to_validator_r, stdout=to_solution_w,
                                         stderr=subprocess.DEVNULL)
            solution = subprocess.Popen([program], stdin=to_solution_r, stdout=to_validator_w,
                                        stderr=subprocess.DEVNULL, cwd=feedback + "..")
            for fd in (to_validator_r, to_validator_w, to_solution_r, to_solution_w):
                os.close(fd)
            ended = {}
            timed_out = set()

            def wait(process, name, limit):
                try:
                    process.wait(timeout=limit)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
                    timed_out.add(name)
                ended[name] = time.monotonic()
            # The wall time problemtools gives a submission: 2 TL, rounded up.
            waiters = [threading.Thread(target=wait, args=(p, n, limit))
                       for p, n, limit in ((validator, "validator", RUN_TIMEOUT),
                                           (solution, "solution", math.ceil(2 * self.time_limit)))]
            for w in waiters:
                w.start()
            for w in waiters:
                w.join()
            self.assertNotIn("validator", timed_out, "the validator hung")
            self.assertIn(validator.returncode, (42, 43), "the validator failed")
            with open(feedback + "judgemessage.txt", "rb") as f:
                message = f.read()
            validator_first = ended["validator"] < ended["solution"]
            if validator.returncode == 43 and validator_first:
                verdict = "wrong answer"
            elif "solution" in timed_out:
                verdict = "time limit exceeded"
            elif solution.returncode != 0:
                verdict = "run time error"
            else:
                verdict = "accepted" if validator.returncode == 42 else "wrong answer"
            return Run(verdict, message, validator_first, grader_files(feedback))
        finally:
            shutil.rmtree(feedback)

    def verdicts(self, name):
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            return list(pool.map(lambda t: self.judge_run(self.programs[name], t), self.tests))

    def test_layout(self):
        self.assertRegex(os.path.basename(self.package), r"^[a-z0-9]+$")
        for folder, _, files in os.walk(self.package):
            for name in files + ([] if folder == self.package else [os.path.basename(folder)]):
                self.assertRegex(name, KATTIS_NAME)
            for name in files:
                if name.endswith((".in", ".ans")):
                    continue  # test data: the grader's bytes, CR LF included
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
                if b"\0" in data:
                    continue  # a binary file
                data.decode("utf-8")
                self.assertFalse(data.startswith(b"\xef\xbb\xbf"), name)
                self.assertNotIn(b"\r", data, name)
                self.assertTrue(data == b"" or data.endswith(b"\n"), name)
        with open(os.path.join(self.package, "problem.yaml")) as f:
            problem = yaml.safe_load(f)
        known = {"problem_format_version", "type", "name", "uuid", "author", "source", "source_url",
                 "license", "rights_owner", "limits", "validation", "validator_flags", "grading",
                 "keywords"}
        self.assertLessEqual(set(problem), known)
        self.assertEqual(problem["validation"], "custom interactive")
        self.assertIsInstance(problem.get("type", "pass-fail"), str)
        self.assertLessEqual(set(problem.get("limits", {})),
                             {"time_multiplier", "time_safety_margin", "memory", "output", "code",
                              "compilation_time", "compilation_memory", "validation_time",
                              "validation_memory", "validation_output"})
        with open(os.path.join(self.package, "problem_statement", "problem.en.tex")) as f:
            self.assertIn("\\problemname{", f.read())
        samples = os.listdir(os.path.join(self.package, "data", "sample"))
        self.assertEqual(len([s for s in samples if s.endswith(".interaction")]), 1)
        for test in self.tests:
            self.assertTrue(os.path.isfile(test + ".ans"))
        for program in ["input_validators", "output_validators"]:
            (name,) = os.listdir(os.path.join(self.package, program))
            for script in ["build", "run"]:
                self.assertTrue(os.access(os.path.join(self.package, program, name, script), os.X_OK))
        for path in ["include/cpp/stub.cpp", "include/cpp/grader.h",
                     "submissions/accepted/suspects_linear/suspects_linear.cpp",
                     "submissions/wrong_answer/names_honest/names_honest.cpp"]:
            self.assertTrue(os.path.isfile(os.path.join(self.package, path)), path)
        with open(os.path.join(self.package, "problem_statement", "problem.en.tex")) as f:
            latex = f.read()
        self.assertIn("DOMjudge", latex)
        self.assertIn("\\textbf{Memory limit} & %d MiB \\\\" % problem["limits"]["memory"], latex)
        with open(os.path.join(self.package, "domjudge-problem.ini")) as f:
            seconds = float(re.search(r"^timelimit = (.*)$", f.read(), re.M).group(1))
        self.assertIn("\\textbf{Time limit} & %g s" % seconds, latex)

    def test_input_validator(self):
        def validate(data):
            return subprocess.run([self.input_validator], input=data, capture_output=True,
                                  timeout=RUN_TIMEOUT).returncode
        for test in self.tests:
            with open(test + ".in", "rb") as f:
                self.assertEqual(validate(f.read()), 42, test)
        cases = [
            (b"", 43),
            (b"3\r\n0\r\n1\r\n1\r\n", 42),
            (b"3\n0\n1\n1\n", 43),                     # LF only: every kind reads as a robber
            (b"4\r\n0\r\n0\r\n1\r\n1\r\n", 43),        # two robbers among four
            (b"3\r\n2\r\n1\r\n1\r\n", 43),             # a kind that is neither
            (b"3\r\n0x\r\n1\r\n1\r\n", 43),            # not a number
            (b"10001\r\n", 43),
            (b"3\r\n256\r\n257\r\n1\r\n", 42),         # kinds keep their low 8 bits
        ]
        for data, code in cases:
            with self.subTest(data=data):
                self.assertEqual(validate(data), code)

    def test_sample_interaction_is_what_the_validator_says(self):
        sample = os.path.join(self.package, "data", "sample")
        (name,) = [n[:-len(".interaction")] for n in os.listdir(sample) if n.endswith(".interaction")]
        with open(os.path.join(sample, name + ".interaction")) as f:
            lines = f.read().splitlines()
        requests = "".join(line[1:] + "\n" for line in lines if line.startswith(">"))
        feedback = tempfile.mkdtemp(dir=self.work) + "/"
        try:
            result = subprocess.run([self.output_validator, os.path.join(sample, name + ".in"),
                                     os.path.join(sample, name + ".ans"), feedback],
                                    input=requests.encode(), capture_output=True, timeout=RUN_TIMEOUT)
        finally:
            shutil.rmtree(feedback)
        self.assertEqual(result.returncode, 42)
        self.assertEqual(result.stdout.decode().splitlines(),
                         [line[1:] for line in lines if line.startswith("<")])

    def test_expected_verdicts_of_the_package_solutions(self):
        self.assertEqual(set(self.expected["suspects_linear.cpp"]), {"accepted"})
        for name, expected in self.expected.items():
            with self.subTest(solution=name):
                self.assertEqual([run.verdict for run in self.verdicts(name)], expected)
        reference_folder = "accepted" if set(self.expected["suspects.cpp"]) == {"accepted"} else "wrong_answer"
        self.assertTrue(os.path.isfile(os.path.join(self.package, "submissions", reference_folder,
                                                    "suspects", "suspects.cpp")))

    def test_submissions_build_without_include_as_on_domjudge(self):
        submissions = os.path.join(self.package, "submissions")
        for verdict in os.listdir(submissions):
            for name in os.listdir(os.path.join(submissions, verdict)):
                with self.subTest(submission=name):
                    files = read_files(os.path.join(submissions, verdict, name))
                    self.build_solution((name, files), with_include=False)

    def test_failing_solutions_are_rejected(self):
        for name in REJECTED_FIXTURES:
            with self.subTest(solution=name):
                self.assertNotIn("accepted", [run.verdict for run in self.verdicts(name)])

    def test_solutions_in_other_languages_with_their_include(self):
        """The kit's examples in C, Pascal and Python, each with the files of
        include/<language>/ copied beside it as Kattis does: suspects_linear
        is accepted on every test, the reference suspects gets its verdicts."""
        cases = [("c", "c/suspects_linear.c", ["gcc", "-O2", "-std=gnu11", "-static", "-o", "solution",
                                               "suspects_linear.c", "grader.c", "-lm"],
                  "solution", "suspects_linear.cpp"),
                 ("pascal", "pascal/suspects.pas", ["fpc", "-O2", "-v0", "-l-", "-osolution", "suspects.pas"],
                  "solution", "suspects.cpp"),
                 ("python3", "python/suspects_linear.py", None, "suspects_linear.py", "suspects_linear.cpp")]
        for language, source, command, program, verdicts_of in cases:
            with self.subTest(language=language):
                folder = os.path.join(self.work, "language-" + language)
                os.makedirs(folder)
                shutil.copy(os.path.join(EXAMPLES, source), folder)
                include = os.path.join(self.package, "include", language)
                for file in os.listdir(include):
                    shutil.copy(os.path.join(include, file), folder)
                if command:
                    compile_program(command, folder)
                program = os.path.join(folder, program)
                with concurrent.futures.ThreadPoolExecutor(4) as pool:
                    runs = list(pool.map(lambda t: self.judge_run(program, t), self.tests))
                self.assertEqual([run.verdict for run in runs], self.expected[verdicts_of])

    def test_printing_on_standard_output_does_not_garble_the_channel(self):
        with open(os.path.join(FIXTURES, "prints_to_standard_output.cpp"), "rb") as f:
            program = self.build_solution(("prints_to_standard_output.cpp",
                                           {"prints_to_standard_output.cpp": f.read()}))
        for test in self.tests[:5]:
            self.assertEqual(self.judge_run(program, test).verdict, "accepted", test)

    def test_messages_say_why(self):
        (test,) = [t for t in self.tests if os.path.basename(t) == EXAMPLE_TEST]
        messages = dict(MESSAGES, lingers_after_refusal=
                        "Test is not passed... (Test or Result before Init)")
        for name, message in messages.items():
            with self.subTest(solution=name):
                run = self.judge_run(self.programs[name], test)
                self.assertTrue(run.message.decode().startswith(message), run.message)

    def test_a_validator_that_rejects_first_wins(self):
        run = self.judge_run(self.programs["lingers_after_refusal"], self.tests[0])
        self.assertTrue(run.validator_first, "the validator waited for the submission to end")
        self.assertEqual(run.verdict, "wrong answer")
        self.assertTrue(run.message.strip())

    def test_grader_files_are_the_linked_graders(self):
        for name, linked in LINKED_BUILDS.items():
            for test, run in zip(self.tests, self.verdicts(name)):
                with self.subTest(solution=name, test=os.path.basename(test)):
                    with open(test + ".in", "rb") as f:
                        expected = linked_run(os.path.join(os.path.dirname(JUDGE), linked), f.read())
                    self.assertEqual(run.files, expected)


if __name__ == "__main__":
    unittest.main()
