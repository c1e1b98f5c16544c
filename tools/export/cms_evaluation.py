"""One evaluation of a Communication task with one user process, set up
the way CMS 1.5.1 sets it up with isolate v2.0, for export_test.py.

The manager runs in a box folder that it can read but not write: it holds
the manager, input.txt (also the manager's standard input) and output.txt,
stdout.txt and stderr.txt, which it can write but not read. The FIFOs are
u0_to_m and m_to_u0, mode 0666, in a folder of their own, mode 0755. The
user process runs in a box of the same kind, with the FIFO paths as its
arguments. Each program is allowed one process (one thread) and isolate's
file-size, memory and CPU limits, set with prlimit before it starts.

As root, the folders and files are root's with CMS's modes and both
programs run as nobody, as isolate runs them as its unprivileged user. As
an ordinary user, they run as the owner of the folders, so the owner's
bits carry what CMS gives everyone else: folders 0555, input.txt 0444, the
three writable files 0222. Either way a program can create no file in its
box and read none of the three.

The outcome is read as CMS reads it: the first line of stdout.txt and of
stderr.txt, each file opened as UTF-8 text.
"""

import collections
import os
import shutil
import stat
import subprocess
import tempfile

AS_ROOT = os.geteuid() == 0
NOBODY = 65534  # user nobody, group nogroup

BOX_MODE = 0o755 if AS_ROOT else 0o555
READABLE_MODE = 0o644 if AS_ROOT else 0o444
WRITE_ONLY_MODE = 0o722 if AS_ROOT else 0o222
WRITABLE_FILES = ["output.txt", "stdout.txt", "stderr.txt"]
PROGRAMS = ["manager", "solution"]  # the names of the programs in their boxes

# isolate's limits for the manager: --mem=4194304 --fsize=1048576 (KiB)
# --time=10 --processes=1. A manager built with the sanitizers (which the
# kit builds but never ships) maps far more than 4 GiB of shadow memory,
# so it runs without the memory limit, and without the leak check, whose
# thread one process cannot have.
MANAGER_LIMITS = ["--nproc=1", "--fsize=%d" % (1 << 30), "--cpu=10"]
MANAGER_MEMORY_LIMIT = "--as=%d" % (4 << 30)
SANITIZED_MANAGER_ENV = {"ASAN_OPTIONS": "detect_leaks=0"}

# The outcome (None when the manager failed), the contestant's message,
# how each program ended, what the manager's box holds afterwards, and
# the manager's standard error as bytes.
Evaluation = collections.namedtuple(
    "Evaluation", "outcome message manager_exit user_exit user_timed_out box_files stderr")


def scratch_folder():
    """A new folder that the programs' user can reach: in the temporary
    folder when every folder on its path lets others through, else in
    /tmp."""
    root = tempfile.gettempdir()
    path = root
    while True:
        if not os.stat(path).st_mode & stat.S_IXOTH:
            root = "/tmp"
            break
        if path == os.path.dirname(path):
            break
        path = os.path.dirname(path)
    folder = tempfile.mkdtemp(dir=root)
    reachable(folder)
    return folder


def reachable(folder):
    """Lets the programs' user into a folder of the test's (a temporary
    folder is made 0700)."""
    if AS_ROOT:
        os.chmod(folder, 0o755)


def _make_box(folder, program, program_name):
    os.makedirs(folder)
    os.link(program, os.path.join(folder, program_name))
    for name in WRITABLE_FILES:
        open(os.path.join(folder, name), "wb").close()
        os.chmod(os.path.join(folder, name), WRITE_ONLY_MODE)


def _seal(folder):
    os.chmod(folder, BOX_MODE)


def _unseal(folder):
    """Back to the test's own use: readable, removable."""
    os.chmod(folder, 0o755)
    for name in os.listdir(folder):
        os.chmod(os.path.join(folder, name), 0o755 if name in PROGRAMS else 0o644)


def _start(command, cwd, stdin, limits, env=None):
    """command in cwd under prlimit, as nobody when root."""
    extra = {"user": NOBODY, "group": NOBODY, "extra_groups": []} if AS_ROOT else {}
    if env:
        extra["env"] = dict(os.environ, **env)
    with open(os.path.join(cwd, "stdout.txt"), "wb") as stdout, \
            open(os.path.join(cwd, "stderr.txt"), "wb") as stderr:
        return subprocess.Popen(["prlimit", *limits, "--", *command], cwd=cwd, stdin=stdin,
                                stdout=stdout, stderr=stderr, close_fds=True, **extra)


def _first_line_as_cms_reads_it(path):
    with open(path, "rt", encoding="utf-8") as f:
        return f.readline().strip()


def evaluate(sandbox, manager, test_path, user_program, time_limit_s, memory_limit_mib,
             manager_sanitized=False):
    """One evaluation in the empty folder sandbox (reachable by the
    programs' user). manager and user_program are hard-linked into their
    boxes (a copy being written by one thread cannot be started by
    another thread's child: "text file busy")."""
    fifo_dir = os.path.join(sandbox, "fifo0")
    manager_box = os.path.join(sandbox, "manager")
    user_box = os.path.join(sandbox, "user")
    os.makedirs(fifo_dir)
    to_manager = os.path.join(fifo_dir, "u0_to_m")
    to_user = os.path.join(fifo_dir, "m_to_u0")
    for fifo in (to_manager, to_user):
        os.mkfifo(fifo)
        os.chmod(fifo, 0o666)
    os.chmod(fifo_dir, 0o755)
    _make_box(manager_box, manager, "manager")
    shutil.copyfile(test_path, os.path.join(manager_box, "input.txt"))
    os.chmod(os.path.join(manager_box, "input.txt"), READABLE_MODE)
    _make_box(user_box, user_program, "solution")
    for box in (manager_box, user_box):
        _seal(box)

    # CMS's limits: the user process gets TL of CPU time and 2 TL + 1 s of
    # wall time; the manager max(TL + 1, 10) s of wall time here (CMS
    # gives it 21, but a manager still running after 10 s is hung).
    user_limits = ["--nproc=1", "--as=%d" % (memory_limit_mib << 20), "--fsize=%d" % (1 << 30),
                   "--cpu=%d" % max(1, round(time_limit_s))]
    with open(os.path.join(manager_box, "input.txt"), "rb") as stdin:
        manager_process = _start(
            ["./manager", to_manager, to_user], manager_box, stdin,
            MANAGER_LIMITS + ([] if manager_sanitized else [MANAGER_MEMORY_LIMIT]),
            SANITIZED_MANAGER_ENV if manager_sanitized else None)
    user_process = _start(["./solution", to_user, to_manager], user_box, subprocess.DEVNULL,
                          user_limits)
    user_timed_out = False
    try:
        user_process.wait(timeout=2 * time_limit_s + 1)
    except subprocess.TimeoutExpired:
        user_process.kill()
        user_process.wait()
        user_timed_out = True
    try:
        manager_process.wait(timeout=max(time_limit_s + 1, 10))
    except subprocess.TimeoutExpired:
        manager_process.kill()
        manager_process.wait()
        raise AssertionError("the manager ran past CMS's time limit for it")
    for box in (manager_box, user_box):
        _unseal(box)
    box_files = {name: os.path.getsize(os.path.join(manager_box, name))
                 for name in os.listdir(manager_box)}
    with open(os.path.join(manager_box, "stderr.txt"), "rb") as f:
        stderr = f.read()
    outcome, message = None, ""
    if manager_process.returncode == 0:
        outcome = float(_first_line_as_cms_reads_it(os.path.join(manager_box, "stdout.txt")))
        message = _first_line_as_cms_reads_it(os.path.join(manager_box, "stderr.txt"))
    return Evaluation(outcome, message, manager_process.returncode, user_process.returncode,
                      user_timed_out, box_files, stderr)
