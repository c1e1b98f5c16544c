#!/usr/bin/env python3
"""The Kattis package, checked the way problemtools and DOMjudge use it,
from a copy of the package alone. Neither system is on this machine, so
each class reproduces one system's own code (problemtools' execute.py,
interactive.cc, languages.yaml and its choice of a main file; DOMjudge's
ImportProblemService.php, judgedaemon and compile scripts):

  JUDGE=<judge> FIXTURES=<tools/export/test_programs> EXAMPLES=<examples> \\
    python3 kattis_export_test.py
"""

import concurrent.futures
import fnmatch
import math
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
import zipfile

import yaml

from export_test import (EXAMPLE_TEST, EXAMPLES, FIXTURES, GXX, JUDGE, KATTIS_NAME, LINKED_BUILDS,
                         MESSAGES, RUN_TIMEOUT, Run, compile_program, endings, export, grader_files,
                         linked_run, poppler, read_files)

# problemtools' config/languages.yaml: each language's source files, its
# compile and its run command ({files} the sources in name order). Python
# runs with pypy3 there; python3 stands in where pypy3 is missing.
PYTHON = shutil.which("pypy3") or "python3"
LANGUAGES = {
    "cpp": (["*.cc", "*.C", "*.cpp", "*.cxx", "*.c++"],
            [GXX, "-g", "-O2", "-std=gnu++23", "-static", "-o", "{binary}", "{files}", "-lrt",
             "-Wl,--whole-archive", "-lpthread", "-Wl,--no-whole-archive"], ["{binary}"]),
    "c": (["*.c"], ["gcc", "-g", "-O2", "-std=gnu17", "-static", "-o", "{binary}", "{files}", "-lm"],
          ["{binary}"]),
    "pascal": (["*.pas"], ["fpc", "-o{mainfile}.out", "-O2", "-XS", "-Xt", "{mainfile}"],
               ["{mainfile}.out"]),
    "python3": (["*.py", "*.py3"], [PYTHON, "-m", "py_compile", "{files}"], [PYTHON, "{mainfile}"]),
}
MAINFILE = re.compile(r"^main\.", re.IGNORECASE)

# DOMjudge's C++ compile script (sql/files/defaultdata/cpp/run) and the
# extensions of its C++ language, the files it hands to it.
DOMJUDGE_COMPILE = [GXX, "-x", "c++", "-Wall", "-O2", "-static", "-pipe", "-o", "program"]
DOMJUDGE_CPP = ("cpp", "cc", "cxx", "c++")

# Verdicts as the two systems name them, in the words of the .desc notes.
ACCEPTED, WRONG, TIME, CRASH, JUDGE_ERROR = (
    "accepted", "wrong answer", "time limit exceeded", "run time error", "judge error")


def sources_of(language, files):
    globs = LANGUAGES[language][0]
    return sorted(f for f in files if any(fnmatch.fnmatch(f, g) for g in globs))


def problemtools_program(language, files, include, work):
    """A submission as problemtools' SourceCode makes it: its files, the
    files of include/<language>/ over them, the sources in name order, the
    main file (an include file named main.*, else a source named main.*,
    else the first source), compiled by the language's command. Returns
    the run command."""
    folder = tempfile.mkdtemp(prefix=language + "-", dir=work)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    included = sorted(os.listdir(include)) if include else []
    for name in included:
        shutil.copy(os.path.join(include, name), folder)
    src = [os.path.join(folder, f) for f in sources_of(language, os.listdir(folder))]
    main_included = [f for f in sources_of(language, included) if MAINFILE.match(f)]
    candidates = [f for f in src if MAINFILE.match(os.path.basename(f))]
    mainfile = (os.path.join(folder, main_included[0]) if main_included else
                candidates[0] if candidates else src[0])

    def substituted(command):
        out = []
        for part in command:
            if part == "{files}":
                out += src
            else:
                out.append(part.replace("{binary}", os.path.join(folder, "run"))
                           .replace("{mainfile}", mainfile))
        return out
    compile_program(substituted(LANGUAGES[language][1]), folder)
    return substituted(LANGUAGES[language][2])


def interactive_run(validator, test, feedback, solution, cwd, wall_limit):
    """One run as problemtools' interactive.cc makes it: validator and
    solution cross-connected by two pipes whose other ends it keeps open
    (the write end from the solution until the solution has ended, the read
    end from it until a validator that did not accept has ended), the
    order in which the two ended, and a wall-time limit that kills both.
    Returns (validator status, solution status, solution CPU seconds,
    whether the validator ended first); a killed solution's status is
    SIGUSR1, a killed validator's 43, as interactive.cc reports them."""
    from_validator = os.pipe()
    from_solution = os.pipe()
    val = subprocess.Popen([validator, test + ".in", test + ".ans", feedback],
                           stdin=from_solution[0], stdout=from_validator[1], stderr=subprocess.DEVNULL)
    user = subprocess.Popen(solution, stdin=from_validator[0], stdout=from_solution[1],
                            stderr=subprocess.DEVNULL, cwd=cwd)
    pidfds = {os.pidfd_open(val.pid): val, os.pidfd_open(user.pid): user}
    status, cpu = {}, {}
    validator_first = False
    deadline = time.monotonic() + wall_limit
    poller = select.poll()
    for fd in pidfds:
        poller.register(fd, select.POLLIN)
    try:
        while len(status) < 2:
            ready = poller.poll(max(0, deadline - time.monotonic()) * 1000)
            if not ready:
                break
            # Both at once: the validator first, as only it can end before
            # the solution has (until then no end of the pipe reaches it).
            for fd, _ in sorted(ready, key=lambda r: pidfds[r[0]] is not val):
                process = pidfds[fd]
                _, code, usage = os.wait4(process.pid, 0)
                process.returncode = code
                poller.unregister(fd)
                status[process] = code
                if process is val:
                    validator_first = user not in status
                    if validator_first and not (os.WIFEXITED(code) and os.WEXITSTATUS(code) == 42):
                        os.close(from_solution[0])
                        from_solution = (-1, from_solution[1])
                    os.close(from_validator[1])
                    from_validator = (from_validator[0], -1)
                else:
                    cpu[user] = usage.ru_utime + usage.ru_stime
                    os.close(from_solution[1])
                    from_solution = (from_solution[0], -1)
        # Past the wall-time limit: the validator's verdict taken as 43, the
        # solution's end as a SIGUSR1 after the whole limit.
        for process, killed in ((val, 43 << 8), (user, int(signal.SIGUSR1))):
            if process not in status:
                process.send_signal(signal.SIGTERM if process is val else signal.SIGKILL)
                process.wait()
                status[process] = killed
                cpu.setdefault(process, wall_limit)
    finally:
        for fd in list(pidfds) + [*from_validator, *from_solution]:
            if fd >= 0:
                os.close(fd)
    return status[val], status[user], cpu[user], validator_first


def verdict_of(val_status, sub_status, sub_cpu, validator_first, time_limit):
    """The order that problemtools (judge/execute.py) and DOMjudge
    (judgedaemon's determineVerdict) share: a validator exit other than 42
    or 43 is a judge error; a validator that ended first with 43 wins;
    then the solution's time limit (killed, or CPU over the limit), then
    its run-time error (a signal or a code other than 0); then the
    validator's verdict."""
    val_code = os.WEXITSTATUS(val_status) if os.WIFEXITED(val_status) else None
    if val_code not in (42, 43):
        return JUDGE_ERROR
    if val_code == 43 and validator_first:
        return WRONG
    if (os.WIFSIGNALED(sub_status) and os.WTERMSIG(sub_status) in (signal.SIGXCPU, signal.SIGUSR1)) \
            or sub_cpu > time_limit:
        return TIME
    if not os.WIFEXITED(sub_status) or os.WEXITSTATUS(sub_status) != 0:
        return CRASH
    return ACCEPTED if val_code == 42 else WRONG


class KattisRuns:
    """What both systems' classes share: the package exported and copied,
    its tests, the limits it states, the run of a solution on a test with
    the verdict by the shared order, and the tests of the verdicts, with
    each class's own build_submission(files) for a contestant's C++
    submission."""

    # What the system passes a submission after its program.
    extra_arguments = []

    @classmethod
    def export_package(cls):
        cls.work = tempfile.mkdtemp()
        cls.package = export("kattis", cls.work, "suspects")
        secret = os.path.join(cls.package, "data", "secret")
        cls.tests = sorted(os.path.join(secret, name[:-3])
                           for name in os.listdir(secret) if name.endswith(".in"))
        sample = os.path.join(cls.package, "data", "sample")
        cls.samples = sorted(os.path.join(sample, name[:-3])
                             for name in os.listdir(sample) if name.endswith(".in"))
        with open(os.path.join(cls.package, "domjudge-problem.ini")) as f:
            cls.time_limit = float(re.search(r"^timelimit\s*=\s*([0-9.]+)$", f.read(), re.M).group(1))
        (cls.example,) = [t for t in cls.tests if os.path.basename(t) == EXAMPLE_TEST]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def judge_run(self, solution, test, cwd=None):
        """One run, its message judgemessage.txt. problemtools' wall-time
        limit is ceil(2 TL); here it is longer, a guard against a hang
        only, so that a loaded machine cannot make a slow run a time limit:
        the verdict's time limit is the solution's CPU time over TL."""
        feedback = tempfile.mkdtemp(dir=self.work) + "/"
        try:
            val, sub, cpu, first = interactive_run(
                self.output_validator, test, feedback, solution + self.extra_arguments,
                cwd or feedback + "..",
                max(math.ceil(2 * self.time_limit), RUN_TIMEOUT))
            message = b""
            if os.path.exists(feedback + "judgemessage.txt"):
                with open(feedback + "judgemessage.txt", "rb") as f:
                    message = f.read()
            return Run(verdict_of(val, sub, cpu, first, self.time_limit), message, first,
                       grader_files(feedback), cpu)
        finally:
            shutil.rmtree(feedback)

    def runs(self, solution, tests=None):
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            return list(pool.map(lambda t: self.judge_run(solution, t), tests or self.tests))

    def verdicts(self, solution, tests=None):
        return [run.verdict for run in self.runs(solution, tests)]

    def refused_test(self, name, data):
        path = os.path.join(self.work, name)
        with open(path + ".in", "wb") as f:
            f.write(data)
        open(path + ".ans", "w").close()
        return path

    def test_failing_solutions(self):
        """Each failing solution gets its own verdict on every test: a run
        that breaks the grader's rules is a wrong answer, one that crashes
        or ends with a code other than 0 a run-time error, even after it
        has named every robber, and even when the grader has already
        refused a call of it."""
        linear = self.package_submission("suspects_linear")["suspects_linear.cpp"]
        with open(os.path.join(FIXTURES, "stops_after_naming_all.cpp"), "rb") as f:
            stops = {"stops_after_naming_all.cpp": f.read(), "suspects_linear_source.h": linear}
        cases = [("names_honest", WRONG), ("asks_too_often.cpp", WRONG), ("never_inits.cpp", WRONG),
                 ("crashes.cpp", CRASH), (stops, CRASH)]
        for solution, expected in cases:
            with self.subTest(solution=solution if isinstance(solution, str) else "stops_after_naming_all"):
                if isinstance(solution, str) and solution in self.programs:
                    program = self.programs[solution]
                else:
                    program = self.build_submission(self.fixture_files(solution))
                self.assertEqual(set(self.verdicts(program)), {expected})
        # It speaks the channel itself: a refused request, then exit 1 after
        # a while. The validator waits for its end and the exit is told.
        raw = os.path.join(self.work, "lingers")
        compile_program([GXX, "-O2", "-o", raw, os.path.join(FIXTURES, "lingers_after_refusal.cpp")],
                        self.work)
        verdict, message, first, _, _ = self.judge_run([raw], self.example)
        self.assertEqual((verdict, first), (CRASH, False))
        self.assertIn(b"Test or Result before Init", message)

    def test_endings_get_the_judges_verdicts(self):
        """Each ending of the judge's verdict table gets its verdict, in the
        judge's words, on the first tests."""
        in_judge_words = {ACCEPTED: "passed", WRONG: "not passed", CRASH: "run-time error",
                          TIME: "time limit"}
        for name, source, verdict in endings():
            with self.subTest(ending=name):
                program = self.build_submission({"ending_" + name + ".cpp": source})
                got = [in_judge_words.get(v, v) for v in self.verdicts(program, self.tests[:4])]
                self.assertEqual(set(got), {verdict})

    def test_a_test_the_grader_refuses_is_a_judge_error(self):
        solution = self.programs["suspects_linear"]
        cases = [("too-many-robbers", b"4\r\n0\r\n0\r\n1\r\n1\r\n", "too many robbers"),
                 ("lf-only", b"3\n1\n0\n1\n", "LF"),
                 ("n-out-of-range", b"10001\r\n", "N")]
        for name, data, reason in cases:
            with self.subTest(test=name):
                verdict, message, _, _, _ = self.judge_run(solution, self.refused_test(name, data))
                self.assertEqual(verdict, JUDGE_ERROR)
                self.assertIn(b"the grader refuses this test", message)
                self.assertIn(reason.encode(), message)

    def check_other_languages(self):
        """The kit's examples in C, Pascal and Python, named as the
        statement asks and built as problemtools builds them with
        include/<language>/ (on DOMjudge, the contestant submits those
        files beside the solution), whose main file is then the example's own:
        suspects_linear is accepted on every test, the reference suspects
        gets its verdicts."""
        with open(os.path.join(self.package, "problem_statement", "problem.en.tex")) as f:
            statement = f.read()
        for name in ["main.py", "main.pas"]:
            self.assertIn(name, statement)
        expected = self.desc_verdicts()["suspects"]
        cases = [("c", "c/suspects_linear.c", "suspects_linear.c", [ACCEPTED] * len(self.tests)),
                 ("pascal", "pascal/suspects.pas", "main.pas", expected),
                 ("python3", "python/suspects_linear.py", "main.py", [ACCEPTED] * len(self.tests))]
        for language, source, named, verdicts in cases:
            with self.subTest(language=language):
                with open(os.path.join(EXAMPLES, source), "rb") as f:
                    files = {named: f.read()}
                command = problemtools_program(language, files,
                                               os.path.join(self.package, "include", language), self.work)
                self.assertEqual(self.verdicts(command), verdicts)

    def desc_verdicts(self):
        """Each solution's verdicts on the tests, as the .desc files state
        them, by its name without .cpp."""
        expected = {}
        for test in self.tests:
            with open(test + ".desc") as f:
                line = [l for l in f if l.startswith("expected:")][0]
            for part in line[len("expected:"):].split(","):
                name, verdict = part.strip().split(" ", 1)
                expected.setdefault(name[:-len(".cpp")], []).append(verdict)
        return expected

    def fixture_files(self, solution):
        """A fixture's files: the one named, or the files given."""
        if not isinstance(solution, str):
            return solution
        with open(os.path.join(FIXTURES, solution), "rb") as f:
            return {solution: f.read()}

    def package_submission(self, name):
        submissions = os.path.join(self.package, "submissions")
        for verdict in os.listdir(submissions):
            if name in os.listdir(os.path.join(submissions, verdict)):
                return read_files(os.path.join(submissions, verdict, name))
        raise AssertionError("no submission " + name)


class Problemtools(KattisRuns, unittest.TestCase):
    """problemtools (verifyproblem): problem.yaml and the layout, the
    validators built by their build scripts, submissions built as
    SourceCode builds them with include/<language>/, the interactive run
    of interactive.cc with execute.py's verdicts, and the time limit it
    sets from the accepted submissions."""

    @classmethod
    def setUpClass(cls):
        cls.export_package()
        cls.output_validator = cls.build_validator("output_validators")
        cls.input_validator = cls.build_validator("input_validators")
        cls.submissions = {}  # name -> (folder verdict, files)
        for verdict in os.listdir(os.path.join(cls.package, "submissions")):
            folder = os.path.join(cls.package, "submissions", verdict)
            for name in os.listdir(folder):
                cls.submissions[name] = (verdict, read_files(os.path.join(folder, name)))
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            built = pool.map(lambda item: cls.build_cpp(item[1][1]), cls.submissions.items())
            cls.programs = dict(zip(cls.submissions, built))

    @classmethod
    def build_validator(cls, kind):
        """A copy of the package's only program of this kind, built as
        problemtools builds a folder with a build script: the script, run
        in the copy, then its run script."""
        (name,) = os.listdir(os.path.join(cls.package, kind))
        folder = os.path.join(cls.work, kind)
        shutil.copytree(os.path.join(cls.package, kind, name), folder)
        compile_program(["./build"], folder)
        assert os.access(os.path.join(folder, "run"), os.X_OK)
        return os.path.join(folder, "run")

    @classmethod
    def build_cpp(cls, files):
        return problemtools_program("cpp", files, os.path.join(cls.package, "include", "cpp"), cls.work)

    def build_submission(self, files):
        """A contestant's C++ submission, built with include/cpp/."""
        return self.build_cpp(files)

    def test_layout(self):
        self.assertRegex(os.path.basename(self.package), r"^[a-z0-9]+$")
        for folder, _, files in os.walk(self.package):
            for name in files + ([] if folder == self.package else [os.path.basename(folder)]):
                self.assertRegex(name, KATTIS_NAME)
            for name in files:
                if name.endswith((".in", ".ans", ".pdf")):
                    continue  # test data, CR LF and all; the binary statement
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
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
        self.assertEqual(problem["problem_format_version"], "legacy")
        self.assertEqual(problem["validation"], "custom interactive")
        self.assertIsInstance(problem.get("type", "pass-fail"), str)
        self.assertRegex(str(problem["uuid"]), r"^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$")
        # verifyproblem warns on 'unknown' and wants an owner for any other
        # but public domain.
        self.assertIn(problem["license"], ["public domain", "cc0", "cc by", "cc by-sa", "educational",
                                           "permission"])
        self.assertTrue(problem["license"] == "public domain" or problem.get("rights_owner"))
        self.assertLessEqual(set(problem["limits"]),
                             {"time_multiplier", "time_safety_margin", "memory", "output", "code",
                              "compilation_time", "compilation_memory", "validation_time",
                              "validation_memory", "validation_output"})
        with open(os.path.join(self.package, "problem_statement", "problem.en.tex")) as f:
            statement = f.read()
        self.assertIn("\\problemname{", statement)
        self.assertIn("\\textbf{Time limit} & %g s" % self.time_limit, statement)
        self.assertIn("\\textbf{Memory limit} & %d MiB \\\\" % problem["limits"]["memory"], statement)
        self.assertEqual(len(self.samples), 1)
        self.assertTrue(os.path.isfile(self.samples[0] + ".interaction"))
        for test in self.tests + self.samples:
            self.assertTrue(os.path.isfile(test + ".ans"))

    def test_the_time_limit_is_the_one_the_package_states(self):
        """problemtools' legacy time limit: the slowest accepted
        submission's CPU time on any test times time_multiplier, rounded up
        to whole seconds, at least 1."""
        with open(os.path.join(self.package, "problem.yaml")) as f:
            multiplier = float(yaml.safe_load(f)["limits"].get("time_multiplier", 5.0))
        slowest = 0.0
        for name, (verdict, _) in self.submissions.items():
            if verdict == "accepted":
                with self.subTest(submission=name):
                    runs = self.runs(self.programs[name], self.tests + self.samples)
                    self.assertEqual({run.verdict for run in runs}, {ACCEPTED})
                    slowest = max([slowest] + [run.cpu for run in runs])
        self.assertEqual(max(1, math.ceil(slowest * multiplier)), self.time_limit,
                         "slowest accepted: %.3f s" % slowest)

    def test_submissions_get_the_verdict_of_their_folder_and_desc(self):
        expected = self.desc_verdicts()
        for name, (folder, _) in self.submissions.items():
            if folder == "accepted":
                continue  # the time limit's test runs them
            with self.subTest(submission=name):
                verdicts = self.verdicts(self.programs[name])
                self.assertEqual(verdicts, expected[name])
                # problemtools' rule: the first verdict other than accepted.
                self.assertEqual([v for v in verdicts if v != ACCEPTED][0], folder.replace("_", " "))
        self.assertEqual(set(expected["suspects_linear"]), {ACCEPTED})

    def test_input_validator(self):
        def validate(data):
            result = subprocess.run([self.input_validator], input=data, capture_output=True,
                                    timeout=RUN_TIMEOUT)
            return result.returncode, result.stdout
        for test in self.tests + self.samples:
            with open(test + ".in", "rb") as f:
                self.assertEqual(validate(f.read())[0], 42, test)
        valid = [b"3\r\n1\r\n0\r\n1\r\n", b"1\r\n1\r\n", b"5\r\n0\r\n1\r\n1\r\n0\r\n1\r\n",
                 b"10000\r\n" + b"1\r\n" * 10000]
        invalid = [
            b"",
            b"3\n1\n0\n1\n",                           # LF only
            b"3\r\n1\r\n0\r\n1\n",                     # the last line LF only
            b"3\r\n1\r\n0\r\n1",                       # no line end at the end
            b"3\r\n1\r\n0\r\n1 \r\n",                  # a trailing blank
            b"3 \r\n1\r\n0\r\n1\r\n",
            b" 3\r\n1\r\n0\r\n1\r\n",                  # a leading blank
            b"\r\n3\r\n1\r\n0\r\n1\r\n",               # a blank line first
            b"3\r\n1\r\n\r\n0\r\n1\r\n",               # a blank line between
            b"3\r\n1\r\n0\r\n1\r\n\r\n",               # a blank line after
            b"3\r\n1\r\n0\r\n1\r\nx",                  # junk after the last line
            b"03\r\n1\r\n0\r\n1\r\n",                  # a leading zero
            b"+3\r\n1\r\n0\r\n1\r\n",
            b"3\r\n+1\r\n0\r\n1\r\n",
            b"3\r\n01\r\n0\r\n1\r\n",
            b"3\r\n1\r\n0\r\n",                        # a kind missing
            b"3\r\n2\r\n0\r\n1\r\n",                   # a kind that is neither
            b"3\r\n257\r\n0\r\n1\r\n",                 # the grader reads it as honest; not canonical
            b"3\r\n1 honest\r\n0\r\n1\r\n",            # the grader ignores text after a blank
            b"3\r\n1\r\r\n0\r\n1\r\n",
            b"0\r\n",
            b"10001\r\n",
            b"4\r\n0\r\n0\r\n1\r\n1\r\n",              # two robbers among four
            b"1\r\n0\r\n",
            b"3\x1a\r\n1\r\n0\r\n1\r\n",
            b"3\r\n1\r\n0\r\n1\r\n" + b"\0",
        ]
        for data, code in [(d, 42) for d in valid] + [(d, 43) for d in invalid]:
            with self.subTest(data=data[:40]):
                returncode, out = validate(data)
                self.assertEqual(returncode, code, out)
                if code == 43:
                    self.assertRegex(out, rb"^[ -~]+\n$", "one line of English saying why")
        self.assertIn(b"too many robbers", validate(b"4\r\n0\r\n0\r\n1\r\n1\r\n")[1])

    def test_sample_interaction_is_what_the_validator_says(self):
        (sample,) = self.samples
        with open(sample + ".interaction") as f:
            lines = f.read().splitlines()
        # The run it shows asks before it names: every call of the log is in it.
        self.assertEqual([line.split()[0] for line in lines if line.startswith(">")][:2],
                         [">init", ">test"])
        requests = "".join(line[1:] + "\n" for line in lines if line.startswith(">"))
        feedback = tempfile.mkdtemp(dir=self.work) + "/"
        try:
            result = subprocess.run([self.output_validator, sample + ".in", sample + ".ans", feedback],
                                    input=requests.encode(), capture_output=True, timeout=RUN_TIMEOUT)
        finally:
            shutil.rmtree(feedback)
        self.assertEqual(result.returncode, 42)
        self.assertEqual(result.stdout.decode().splitlines(),
                         [line[1:] for line in lines if line.startswith("<")])

    def test_messages_say_why(self):
        for name, message in MESSAGES.items():
            with self.subTest(solution=name):
                stem = name[:-len(".cpp")]
                program = self.programs.get(stem) or self.build_cpp(self.fixture_files(name))
                run = self.judge_run(program, self.example)
                self.assertTrue(run.message.decode().startswith(message), run.message)

    def test_printing_on_standard_output_does_not_garble_the_channel(self):
        program = self.build_cpp(self.fixture_files("prints_to_standard_output.cpp"))
        self.assertEqual(set(self.verdicts(program, self.tests[:5])), {ACCEPTED})

    def test_grader_files_are_the_linked_graders(self):
        for name, linked in LINKED_BUILDS.items():
            stem = name[:-len(".cpp")]
            for test, run in zip(self.tests, self.runs(self.programs[stem])):
                with self.subTest(solution=name, test=os.path.basename(test)):
                    with open(test + ".in", "rb") as f:
                        expected = linked_run(os.path.join(os.path.dirname(JUDGE), linked), f.read())
                    self.assertEqual(run.files, expected)

    def test_solutions_in_other_languages_with_their_include(self):
        self.check_other_languages()


class Domjudge(KattisRuns, unittest.TestCase):
    """DOMjudge: the package zipped with problem.yaml at its top and
    imported as ImportProblemService does (the output validator's files by
    file name into one folder, refused when they are not all in the first
    one's folder; the statement; the jury submissions, compiled by the C++
    compile script), the validator built as the judgehost builds an
    executable, and the runs judged in DOMjudge's verdict order. DOMjudge
    adds nothing from include/. Its runguard passes the submission two
    arguments of its own after the program, "-U <pid>"."""

    extra_arguments = ["-U", "11706"]

    @classmethod
    def setUpClass(cls):
        cls.export_package()
        cls.zip = os.path.join(cls.work, "suspects.zip")
        with zipfile.ZipFile(cls.zip, "w") as archive:
            for folder, dirs, files in os.walk(cls.package):
                dirs.sort()
                for name in sorted(files) + [d + "/" for d in dirs]:
                    path = os.path.join(folder, name)
                    archive.write(path, os.path.relpath(path, cls.package) + ("/" if name.endswith("/") else ""))
        with zipfile.ZipFile(cls.zip) as archive:
            cls.entries = archive.namelist()
            cls.contents = {name: archive.read(name) for name in cls.entries if not name.endswith("/")}
        cls.output_validator = cls.import_validator()
        cls.jury = cls.import_submissions()
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            built = pool.map(lambda item: cls.compile(item[1][1]), cls.jury.items())
            cls.programs = dict(zip(cls.jury, built))

    @classmethod
    def validator_files(cls):
        return [name for name in cls.entries if not name.endswith("/")
                and (name.startswith("output_validators/") or name.startswith("output_validator"))]

    @classmethod
    def validator_refusal(cls, first):
        """searchAndAddValidator's rule, with `first` as the zip's first
        validator file: every one must be in its folder."""
        folder = first[:first.rindex("/")] + "/"
        if any(not name.startswith(folder) for name in cls.validator_files()):
            return "Found multiple custom output validators."
        return None

    @classmethod
    def import_validator(cls):
        """The validator's files written by file name into one folder, only
        build and run made executable; then the judgehost's build: ./build
        in that folder must leave an executable run, which becomes runjury
        beside run-interactive.sh. Returns runjury."""
        files = cls.validator_files()
        refusal = cls.validator_refusal(files[0])
        if refusal:
            raise AssertionError(refusal)
        folder = os.path.join(cls.work, "executable")
        os.makedirs(folder)
        for name in files:
            base = os.path.basename(name)
            path = os.path.join(folder, base)
            with open(path, "wb") as f:
                f.write(cls.contents[name])
            os.chmod(path, 0o755 if base in ("build", "run") else 0o644)
        cls.validator_names = [os.path.basename(name) for name in files]
        if not os.path.exists(os.path.join(folder, "build")):
            raise AssertionError("no build script among " + ", ".join(cls.validator_names))
        compile_program(["./build"], folder)
        run = os.path.join(folder, "run")
        if not (os.path.isfile(run) and os.access(run, os.X_OK)):
            raise AssertionError("building failed: no executable 'run' was created")
        os.rename(run, os.path.join(folder, "runjury"))
        return os.path.join(folder, "runjury")

    @classmethod
    def import_submissions(cls):
        """submissions/<verdict>/<file>, or the files right inside
        submissions/<verdict>/<folder>/, each one submission in the language
        of its first file with a known extension (C++ here)."""
        jury = {}
        for name in cls.entries:
            parts = name.split("/")
            if parts[0] != "submissions":
                continue
            if len(parts) == 3 and parts[2]:
                files = {parts[2]: cls.contents[name]}
            elif len(parts) == 4 and not parts[3]:
                files = {n[len(name):]: data for n, data in cls.contents.items()
                         if n.startswith(name) and "/" not in n[len(name):]}
            else:
                continue
            if any(f.rsplit(".", 1)[-1] in DOMJUDGE_CPP for f in files if "." in f):
                jury[parts[2]] = (parts[1], files)
        return jury

    @classmethod
    def compile(cls, files):
        """The judgehost's compile: every file of the submission in one
        folder, the C++ ones handed to the compile script."""
        folder = tempfile.mkdtemp(prefix="compile-", dir=cls.work)
        for file, data in files.items():
            with open(os.path.join(folder, file), "wb") as f:
                f.write(data)
        sources = sorted(f for f in files if "." in f and f.rsplit(".", 1)[1] in DOMJUDGE_CPP)
        compile_program(DOMJUDGE_COMPILE + sources, folder)
        return [os.path.join(folder, "program")]

    def build_submission(self, files):
        """A contestant's submission on DOMjudge: the files with the stub
        and grader.h, as the statement asks."""
        stub = self.package_submission("suspects_linear")
        return self.compile(dict(files, **{n: stub[n] for n in ["stub.cpp", "grader.h"]}))

    def test_the_validator_imports_whatever_the_zip_order(self):
        for first in self.validator_files():
            self.assertIsNone(self.validator_refusal(first), first)
        self.assertEqual(len(set(self.validator_names)), len(self.validator_names),
                         "files of the same name overwrite each other")
        self.assertNotIn("runjury", self.validator_names)

    def test_problem_and_statement(self):
        self.assertIn("problem.yaml", self.entries)
        problem = yaml.safe_load(self.contents["problem.yaml"])
        self.assertEqual(problem["validation"], "custom interactive")
        self.assertIsInstance(problem.get("type", "pass-fail"), str)
        self.assertIsInstance(problem["limits"]["memory"], int)
        ini = self.contents["domjudge-problem.ini"].decode()
        self.assertRegex(ini, r"(?m)^timelimit = [0-9.]+$")
        # The first of these that the zip holds is the statement.
        (statement,) = [n for n in ["problem_statement/problem." + t for t in ("pdf", "html", "txt")]
                        if n in self.contents][:1]
        self.assertEqual(statement, "problem_statement/problem.pdf")
        path = os.path.join(self.work, "problem.pdf")
        with open(path, "wb") as f:
            f.write(self.contents[statement])
        text = " ".join(poppler(["pdftotext", path, "-"]).split())
        for words in ["Suspects", "DOMjudge", "main.py", "%g s" % self.time_limit]:
            self.assertIn(words, text)
        for font in poppler(["pdffonts", path]).splitlines()[2:]:
            self.assertEqual(font.split()[-5], "yes", "not embedded: " + font)

    def test_jury_submissions_get_the_verdict_of_their_folder(self):
        submissions = os.path.join(self.package, "submissions")
        self.assertEqual(sorted(self.jury), sorted(name for verdict in os.listdir(submissions)
                                                   for name in os.listdir(os.path.join(submissions, verdict))))
        for name, (folder, _) in self.jury.items():
            with self.subTest(submission=name):
                verdicts = self.verdicts(self.programs[name], self.samples + self.tests)
                outcome = ([v for v in verdicts if v != ACCEPTED] or [ACCEPTED])[0]
                self.assertEqual(outcome, folder.replace("_", " "))

    def test_solutions_in_other_languages_with_their_stub(self):
        self.check_other_languages()


if __name__ == "__main__":
    unittest.main()
