"""The grader stub for Python solutions.

A solution is a script that does `import grader`, calls init() once, first,
then test(i, j) for the pairs it wants to ask about, then result(i) for each
robber. Each call is a one-line request to the interactor, which referees
the run in its own process: replies come on file descriptor 3, requests go
out on 4 (in contest packages, where CMS and Kattis put them: see
_CHANNEL). A call the interactor refuses ends the program inside the
call.

The end of the script is reported too: a normal end as "end 0",
sys.exit(n) (or exit(n)) as "end n", an uncaught exception as run-time error 217
("stop 217", its traceback on standard error), a user break as "end 255".
The interactor's last reply, "exit CODE [HEX]", says what the program
prints and the code it ends with.
"""
import atexit
import builtins
import os
import re
import sys

# Where the channel is; judge export sets it in the copies it ships. The
# kit's judge gives it on file descriptors 3 and 4 ("kit"). In a CMS package
# ("cms"), two arguments name the FIFOs, replies from the first and requests
# to the second, opened in that order; without them, and always in a Kattis
# or DOMjudge package ("standard", whatever arguments the judgehost adds),
# standard input and output carry it, and the script's own standard output
# goes to standard error.
_CHANNEL = "kit"
_FATAL_ERROR_CODE = 217
_USER_BREAK_CODE = 255
_STUB_FAILURE_CODE = 99
_EXIT_TEXT_MAX = 192  # the most bytes that the final reply's HEX carries
_REPLY_MAX = 9 + 2 * _EXIT_TEXT_MAX + 1  # "exit 255 ", that HEX and LF


def _fail(what):
    sys.stderr.write("grader stub: %s\n" % what)
    sys.stderr.flush()
    os._exit(_STUB_FAILURE_CODE)


if __name__ == "__main__":
    # A judge that starts the first file by name may start this one.
    _fail("grader.py was started as the program: start your own file, which imports grader"
          " (on Kattis, name it main.py)")


def _open_channel():
    """The descriptors of the replies and of the requests."""
    if _CHANNEL == "kit":
        try:
            os.fstat(3)
            os.fstat(4)
        except OSError:
            _fail("no interactor on file descriptors 3 and 4 (run it with judge --isolate)")
        return 3, 4
    if _CHANNEL == "cms" and len(sys.argv) >= 3:
        try:
            replies = os.open(sys.argv[1], os.O_RDONLY)
        except OSError:
            _fail("cannot open the interactor's reply channel")
        try:
            return replies, os.open(sys.argv[2], os.O_WRONLY)
        except OSError:
            _fail("cannot open the interactor's request channel")
    try:
        replies, requests = os.dup(0), os.dup(1)
        null = os.open(os.devnull, os.O_RDONLY)
        os.dup2(null, 0)
        os.dup2(2, 1)
        os.close(null)
    except OSError:
        _fail("no interactor on standard input and output")
    return replies, requests


_REPLY_FD, _REQUEST_FD = _open_channel()
_replies = os.fdopen(_REPLY_FD, "rb", buffering=4096)
_readline = _replies.readline
_write = os.write
_ending = b"end 0\n"  # what to report when the script ends
_stop_message = b""  # what the script prints for its own run-time stop
# The check of the reply a request still waits for, None when none: a
# break can end the script meanwhile, and that reply then comes first.
_due = None


def _send(request):
    try:
        _write(_REQUEST_FD, request)
    except OSError:
        _fail("the interactor closed the request channel")


_decimal = re.compile(rb"-?[0-9]+").fullmatch
_exit_line = re.compile(rb"exit (-?[0-9]+)(?: ((?:[0-9a-f]{2})+))?\n").fullmatch


def _number(text):
    """The decimal 32-bit integer that text is, or None."""
    if _decimal(text) is None:
        return None
    try:
        value = int(text)
    except ValueError:  # more digits than Python converts
        return None
    return value if -2**31 <= value < 2**31 else None


def _final_reply(line):
    """(CODE, the bytes of HEX) of an exit line, or None."""
    match = _exit_line(line)
    if match is None:
        return None
    code = _number(match.group(1))
    if code is None or not 0 <= code <= 255 or len(match.group(2) or b"") > 2 * _EXIT_TEXT_MAX:
        return None
    return code, bytes.fromhex(match.group(2).decode("ascii")) if match.group(2) else b""


def _exit(line):
    """The final reply: the bytes of HEX go to standard output after whatever
    the script wrote itself, and the process ends with CODE. When the reply
    lets the script's own run-time stop stand (its code, no bytes), the
    script prints its stop message, as a program linked with the grader
    does."""
    final = _final_reply(line)
    if final is None:
        _fail("a malformed final reply")
    code, message = final
    if not message and code == _FATAL_ERROR_CODE:
        message = _stop_message
    for stream in (sys.stdout, sys.stderr):
        try:
            stream.flush()
        except (OSError, ValueError):
            pass
    os.write(1, message)
    os._exit(code & 0xFF)


def _whole(line):
    """The line read, when it is a whole reply line."""
    if not line.endswith(b"\n"):
        _fail("the interactor closed the reply channel")
    if len(line) > _REPLY_MAX:
        _fail("a reply longer than any the interactor sends")
    return line


def _line():
    """The next line of the replies."""
    return _whole(_readline())


def _receive(line=None):
    """A normal reply (line: one already read); the final one ends."""
    global _due
    line = _whole(_readline() if line is None else line)
    _due = None
    if line.startswith(b"exit "):
        _exit(line)
    return line


def _unexpected(line):
    _fail("unexpected reply: " + line.rstrip(b"\n").decode("ascii", "replace"))


# What a reply of each kind stands for, None when it is none: N, (X, Y)
# (_answer, below) or True.
def _number_reply(line):
    return _number(line[:-1])


def _ok_reply(line):
    return True if line == b"ok\n" else None


def init():
    """Returns the number of suspects."""
    global _due
    _due = _number_reply
    _send(b"init\n")
    line = _receive()
    n = _number_reply(line)
    if n is None:
        _unexpected(line)
    return n


# The replies to test, each with the answer it stands for: a query then
# costs one lookup and makes no new objects of the stub's own.
_answer = {b"%d %d\n" % (x, y): (x, y) for x in (0, 1) for y in (0, 1)}.get


def test(i, j):
    """Returns (x, y): x what suspect i says of suspect j, y what j says of i
    (1 honest, 0 robber)."""
    global _due
    _due = _answer
    try:
        _write(_REQUEST_FD, b"test %d %d\n" % (i, j))
    except OSError:
        _fail("the interactor closed the request channel")
    line = _readline()
    _due = None
    answer = _answer(line)
    if answer is None:
        _unexpected(_receive(line))
    return answer


def result(i):
    """Names suspect i as a robber."""
    global _due
    _due = _ok_reply
    _send(b"result %d\n" % i)
    line = _receive()
    if _ok_reply(line) is None:
        _unexpected(line)


# ---- The end of the script ---------------------------------------------------

_system_exit = sys.exit


def _exit_code(status):
    """The exit code Python gives SystemExit(status)."""
    if status is None:
        return 0
    if isinstance(status, int):
        return status & 0xFF
    return 1


def _record_exit(status=None):
    global _ending
    _ending = b"end %d\n" % _exit_code(status)
    _system_exit(status)


def _record_exception(kind, value, traceback):
    global _ending, _stop_message
    sys.__excepthook__(kind, value, traceback)
    if issubclass(kind, KeyboardInterrupt):
        _ending = b"end %d\n" % _USER_BREAK_CODE
        return
    _ending = b"stop %d\n" % _FATAL_ERROR_CODE
    where = kind.__name__
    if traceback is not None:
        while traceback.tb_next is not None:
            traceback = traceback.tb_next
        name = os.path.basename(traceback.tb_frame.f_code.co_filename)
        where = "%s:%d (%s)" % (name, traceback.tb_lineno, kind.__name__)
    _stop_message = ("Runtime error %03d at %s.\r\n" % (_FATAL_ERROR_CODE, where)).encode(
        "ascii", "replace")


def _report_end():
    due = _due
    try:
        _write(_REQUEST_FD, _ending)
    except OSError:
        pass  # an interactor gone may have left its exit
    line = _line()
    if due is not None and not line.startswith(b"exit "):
        # A break came while a call waited: the call's reply comes first.
        if due(line) is None:
            _unexpected(line)
        line = _line()
    if not line.startswith(b"exit "):
        _unexpected(line)
    _exit(line)


# SystemExit carries its code past atexit unseen, so the ways to raise it
# that a script names record the code first.
sys.exit = builtins.exit = builtins.quit = _record_exit
sys.excepthook = _record_exception
atexit.register(_report_end)
