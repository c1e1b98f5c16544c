#!/usr/bin/env python3
"""judge export, and the CMS package it writes, checked the way CMS uses
it. CMS is not on this machine, so the class reproduces its documented
contract from a copy of the package alone: its layout and its YAML, its
compile command, and how it starts and wires the grader and the solution.
The Kattis package has its own test, kattis_export_test.py, which takes
its helpers from here.

  JUDGE=<judge> FIXTURES=<tools/export/test_programs> EXAMPLES=<examples> \
    python3 export_test.py
"""

import collections
import concurrent.futures
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

import yaml

import cms_evaluation
from cms_evaluation import reachable

JUDGE = os.environ.get("JUDGE", "")
FIXTURES = os.environ.get("FIXTURES", "")
EXAMPLES = os.environ.get("EXAMPLES", "")  # the kit's solutions in C, Pascal and Python
ENDINGS = os.environ.get("ENDINGS", "")  # ending.cpp and verdicts.txt, the judge's verdict table
GXX = "/usr/bin/g++" if os.path.exists("/usr/bin/g++") else "g++"

# How each system compiles a C++ submission, exactly as it documents it.
CMS_COMPILE = [GXX, "-DEVAL", "-std=gnu++17", "-O2", "-pipe", "-static", "-s", "-o", "suspects",
               "stub.cpp", "suspects.cpp"]
CMS_COMPILE_C = ["/usr/bin/gcc" if os.path.exists("/usr/bin/gcc") else "gcc", "-DEVAL", "-std=gnu11",
                 "-O2", "-pipe", "-static", "-s", "-o", "suspects", "stub.c", "suspects.c", "-lm"]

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
# grader's side gave, whether the Kattis validator ended first, the
# grader's files as the run left them and, for Kattis, the solution's CPU
# seconds.
Run = collections.namedtuple("Run", "verdict message validator_first files cpu", defaults=(None,))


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


def endings():
    """(name, source, verdict) of each ending of the judge's verdict table
    (verdicts.txt): ending.cpp built as that ending, and the verdict every
    judge gives it, in the judge's words."""
    with open(os.path.join(ENDINGS, "ending.cpp"), "rb") as f:
        source = f.read()
    with open(os.path.join(ENDINGS, "verdicts.txt")) as f:
        rows = [[field.strip() for field in line.split("|")] for line in f if line[:1].islower()]
    return [(row[0], b"#define ENDING %d\n" % number + source, row[1])
            for number, row in enumerate(rows, 1)]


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
            (["export", "--time-limit", "0", "cms", self.path("out")], "--time-limit needs seconds"),
            (["export", "--time-limit=1.5", "kattis", self.path("out")], "whole seconds"),
            (["export", "--memory-limit", "lots", "cms", self.path("out")], "--memory-limit needs"),
            (["export", "cms", self.path("out"), "--memory-limit"], "needs a value"),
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
        os.remove(os.path.join(prefix, "share/suspects-kit/export/stubs/kattis/cpp/grader.h"))
        os.makedirs(self.path("out"))
        result = subprocess.run([os.path.join(prefix, "bin", "judge"), "export", "kattis",
                                 self.path("out", "suspects")], capture_output=True, timeout=300)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"grader.h", result.stderr)
        self.assertEqual(os.listdir(self.path("out")), [])

    def test_limits_given_on_the_command_line(self):
        result = run_judge("export", "--time-limit", "3", "--memory-limit=512", "kattis",
                           self.path("kattis"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("kattis", "problem.yaml")) as f:
            self.assertEqual(yaml.safe_load(f)["limits"]["memory"], 512)
        with open(self.path("kattis", "domjudge-problem.ini")) as f:
            self.assertEqual(f.read(), "timelimit = 3.0\n")
        with open(self.path("kattis", "problem_statement", "problem.en.tex")) as f:
            latex = f.read()
        self.assertIn("\\textbf{Time limit} & 3 s", latex)
        self.assertIn("\\textbf{Memory limit} & 512 MiB", latex)
        with open(self.path("kattis", "submissions", "accepted", "paced_to_time_limit",
                            "paced_to_time_limit.cpp")) as f:
            self.assertIn("PaceCpuSeconds = 1.25;", f.read())  # (3 - 0.5) / 2
        result = run_judge("export", "--time-limit", "0.5", "--memory-limit", "64", "cms", self.path("cms"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(self.path("cms", "task.yaml")) as f:
            task = yaml.safe_load(f)
        self.assertEqual((task["time_limit"], task["memory_limit"]), (0.5, 64))

    def test_help(self):
        result = run_judge("export", "--help")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"judge export [options] cms|kattis DIR [TESTS|TASK]", result.stdout)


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
            self.time_limit, self.memory_limit,
            manager_sanitized=os.environ.get("MANAGER_STATIC") != "1")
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
            text = f.read()
        task = yaml.safe_load(text)
        # The languages with a stub in sol/, which the administrator must allow alone.
        self.assertIn("Allow only C++ and C", text)
        stubs = sorted(name for name in os.listdir(os.path.join(self.package, "sol"))
                       if name.startswith("stub."))
        self.assertEqual(stubs, ["stub.c", "stub.cpp"])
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
        for path in ["sol/stub.cpp", "sol/stub.c", "sol/grader.h", "att/grader.h", "att/grader.cpp",
                     "att/compile_cpp.sh", "att/sample.txt", "statement/statement.pdf"]:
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

    def test_endings_get_the_judges_verdicts(self):
        """CMS's verdict in the judge's words: a user process that timed out
        is a time limit, one that crashed or ended with a code other than 0
        a run-time error (CMS scores it 0, whatever the manager says), and
        otherwise the manager's outcome."""
        manager = os.path.join(self.package, "check", "manager")
        for name, source, verdict in endings():
            program = self.build(("ending_" + name + ".cpp", {"ending_" + name + ".cpp": source}))
            for index, _ in self.tests[:4]:
                with self.subTest(ending=name, test=index):
                    sandbox = tempfile.mkdtemp(dir=self.work)
                    try:
                        reachable(sandbox)
                        run = cms_evaluation.evaluate(
                            sandbox, manager, os.path.join(self.package, "input", "input%d.txt" % index),
                            program, self.time_limit, self.memory_limit,
                            manager_sanitized=os.environ.get("MANAGER_STATIC") != "1")
                    finally:
                        shutil.rmtree(sandbox)
                    cms = ("time limit" if run.user_timed_out else
                           "run-time error" if run.user_exit != 0 else
                           "passed" if run.outcome == 1.0 else "not passed")
                    self.assertEqual(cms, verdict, run.message)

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

    def test_judge_isolate_judges_a_build_from_the_attachments(self):
        """A contestant's build from att/ (a stub and grader.h) judged by
        the kit, the channel on its standard input and output."""
        c_example = os.path.join(EXAMPLES, "c", "suspects_linear.c")
        cases = [("suspects.cpp", os.path.join(self.package, "sol", "suspects_linear.cpp"), CMS_COMPILE,
                  0, "20 passed, 0 failed"),
                 ("suspects.cpp", os.path.join(self.package, "sol", "names_honest.cpp"), CMS_COMPILE,
                  1, "0 passed, 20 failed (20 not passed)"),
                 ("suspects.c", c_example, CMS_COMPILE_C, 0, "20 passed, 0 failed")]
        for submission, source, command, code, summary in cases:
            with self.subTest(solution=source):
                folder = tempfile.mkdtemp(dir=self.work, prefix="att-")
                for file in ["stub.cpp", "stub.c", "grader.h"]:
                    shutil.copy(os.path.join(self.package, "att", file), folder)
                shutil.copy(source, os.path.join(folder, submission))
                compile_program(command, folder)
                result = run_judge("--isolate", "--stdio", os.path.join(folder, "suspects"))
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                self.assertIn(summary, result.stdout.decode().splitlines()[-1])

    def test_c_submissions_compiled_as_cms_compiles_c(self):
        """The kit's C example as suspects.c with sol/stub.c and the one
        grader.h: accepted on every test; a C++ submission still builds
        against the same header (the other tests)."""
        folder = tempfile.mkdtemp(dir=self.work, prefix="c-")
        sol = os.path.join(self.package, "sol")
        for file in ["stub.c", "grader.h"]:
            shutil.copy(os.path.join(sol, file), folder)
        shutil.copy(os.path.join(EXAMPLES, "c", "suspects_linear.c"), os.path.join(folder, "suspects.c"))
        compile_program(CMS_COMPILE_C, folder)
        sandboxes = [tempfile.mkdtemp(dir=self.work) for _ in self.tests]
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            runs = list(pool.map(lambda t: self.evaluate(os.path.join(folder, "suspects"), t[0][0], t[1]),
                                 zip(self.tests, sandboxes)))
        self.assertEqual([run.verdict for run in runs], self.expected["suspects_linear.cpp"])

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


# The kit's own task folder, beside the judge's bundled tests.
KIT_TASK = os.path.normpath(os.path.join(os.path.dirname(JUDGE), "..", "share", "suspects-kit", "task"))


# How DOMjudge compiles a jury's C++ submission.
DOMJUDGE_COMPILE = [GXX, "-x", "c++", "-Wall", "-O2", "-static", "-pipe", "-o", "solution"]


class TaskFolderExport(unittest.TestCase):
    """A task folder given instead of a test folder: its solutions, each
    judged first, under their folders in Kattis's submissions/ with their
    language's stub, and the C++ ones in CMS's sol/ with their outcomes on
    every test; a solution that does not get what its folder expects stops
    the export."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        for system in ("cms", "kattis"):
            result = run_judge("export", system, os.path.join(cls.dir, system), KIT_TASK)
            if result.returncode != 0:
                raise AssertionError("export failed: " + result.stderr.decode())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def test_kattis_submissions_under_their_folders_with_their_stubs(self):
        cpp = {"stub.cpp", "grader.h"}
        expected = {
            "accepted": {"suspects_linear_cpp": {"suspects_linear.cpp"} | cpp,
                         "paced_to_time_limit": {"paced_to_time_limit.cpp"} | cpp,
                         "suspects_linear_c": {"suspects_linear.c", "grader.c", "grader.h"},
                         "suspects_linear_pas": {"main.pas", "grader.pas"},
                         "suspects_linear_py": {"main.py", "grader.py"}},
            "wrong_answer": {"asks_every_pair_cpp": {"asks_every_pair.cpp"} | cpp,
                             "names_honest_cpp": {"names_honest.cpp"} | cpp,
                             "suspects_cpp": {"suspects.cpp"} | cpp},
            "time_limit_exceeded": {"checks_every_pair_met_cpp": {"checks_every_pair_met.cpp"} | cpp},
            "run_time_error": {"divides_by_zero_cpp": {"divides_by_zero.cpp"} | cpp},
        }
        submissions = os.path.join(self.dir, "kattis", "submissions")
        found = {verdict: {name: set(os.listdir(os.path.join(submissions, verdict, name)))
                           for name in os.listdir(os.path.join(submissions, verdict))}
                 for verdict in os.listdir(submissions)}
        self.assertEqual(found, expected)
        # Each builds from its folder alone, as on DOMjudge: the kit's C++
        # source made a contestant's one.
        for verdict, names in expected.items():
            for name, files in names.items():
                folder = os.path.join(submissions, verdict, name)
                with self.subTest(submission=name):
                    if name.endswith("_cpp") or name == "paced_to_time_limit":
                        compile_program(DOMJUDGE_COMPILE + sorted(f for f in files if f.endswith(".cpp")),
                                        folder)
                    elif name.endswith("_c"):
                        compile_program(["gcc", "-O2", "-std=gnu11", "-static", "-o", "solution",
                                         "suspects_linear.c", "grader.c"], folder)
                    elif name.endswith("_pas"):
                        compile_program(["fpc", "-O2", "-v0", "main.pas"], folder)
        with open(os.path.join(submissions, "accepted", "suspects_linear_cpp", "suspects_linear.cpp")) as f:
            self.assertNotIn('#include "grader/', f.read())
        with open(os.path.join(self.dir, "kattis", "data", "secret", "19-n10000-no-robbers.desc")) as f:
            description = f.read()
        self.assertIn("checks_every_pair_met.cpp time limit exceeded", description)
        self.assertIn("divides_by_zero.cpp run-time error", description)
        self.assertIn("suspects_linear.py accepted", description)

    def test_cms_sol_holds_the_cpp_and_c_solutions_with_their_outcomes(self):
        sol = os.path.join(self.dir, "cms", "sol")
        solutions = ["suspects_linear.c", "suspects_linear.cpp", "asks_every_pair.cpp", "names_honest.cpp",
                     "suspects.cpp", "checks_every_pair_met.cpp", "divides_by_zero.cpp"]
        self.assertEqual(sorted(os.listdir(sol)),
                         sorted(solutions + ["stub.cpp", "stub.c", "grader.h", "expected_outcomes.txt"]))
        with open(os.path.join(sol, "expected_outcomes.txt")) as f:
            rows = [line.split() for line in f if not line.startswith("#")]
        self.assertEqual(rows[0], ["test"] + solutions)
        outcomes = {name: [row[k + 1] for row in rows[1:]] for k, name in enumerate(solutions)}
        self.assertEqual(outcomes["suspects_linear.cpp"], ["1.0"] * 20)
        self.assertEqual(outcomes["names_honest.cpp"], ["0.0"] * 20)
        self.assertEqual(outcomes["checks_every_pair_met.cpp"], ["1.0"] * 18 + ["0.0"] * 2)
        # Each builds as CMS builds a submission in its language.
        for source, stub, command in (("suspects_linear.cpp", "stub.cpp", CMS_COMPILE),
                                      ("suspects_linear.c", "stub.c", CMS_COMPILE_C)):
            build = os.path.join(self.dir, "cms-build-" + stub)
            os.makedirs(build)
            for name in (stub, "grader.h"):
                shutil.copy(os.path.join(sol, name), build)
            shutil.copy(os.path.join(sol, source), os.path.join(build, "suspects" + os.path.splitext(source)[1]))
            compile_program(command, build)

    def test_a_solution_not_as_its_folder_expects_stops_the_export(self):
        task = os.path.join(self.dir, "wrong-task")
        os.makedirs(os.path.join(task, "tests"))
        shutil.copy(os.path.join(KIT_TASK, "tests", "03-n3-example"), os.path.join(task, "tests"))
        os.makedirs(os.path.join(task, "solutions", "accepted"))
        shutil.copy(os.path.join(KIT_TASK, "solutions", "wrong_answer", "names_honest.cpp"),
                    os.path.join(task, "solutions", "accepted"))
        out = os.path.join(self.dir, "out")
        result = run_judge("export", "kattis", out, task)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("solution 'accepted/names_honest.cpp' does not get what its folder expects",
                      result.stderr.decode())
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
