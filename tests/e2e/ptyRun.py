"""Runs a command on a fresh pseudo-terminal, as a person would from a
terminal: its standard input and output are that terminal, it is the
foreground job there. What it writes to the terminal goes to OUT; the
signals that end a run are passed on; the exit status is the command's
(128 + signal when a signal ended it). With PTY_INPUT naming a file (a
named pipe), whatever is written to it is typed into the terminal. With PTY_JOB_CONTROL set, the
command runs as a shell's foreground job: when it stops (Ctrl+Z), the
terminal is the shell's for half a second, then the job's again, and the job
is continued, as "fg" would.

Usage: python3 ptyRun.py OUT COMMAND [ARG...]
"""

import os
import pty
import signal
import sys
import threading
import time


def type_into(master, path):
    with open(path, "rb", buffering=0) as typed:
        while True:
            chunk = typed.read(4096)
            if not chunk:
                return
            try:
                os.write(master, chunk)
            except OSError:
                return


def run_as_job(command):
    """In the terminal's session leader: the command as its foreground job."""
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # handing the terminal around
    job = os.fork()
    if job == 0:
        os.setpgid(0, 0)
        os.tcsetpgrp(0, os.getpid())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        os.execv(command[0], command)
    try:
        os.setpgid(job, job)
    except OSError:
        pass  # the job did it first
    while True:
        _, status = os.waitpid(job, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            os._exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))
        os.tcsetpgrp(0, os.getpgrp())
        time.sleep(0.5)
        os.tcsetpgrp(0, job)
        os.killpg(job, signal.SIGCONT)


def main():
    out_path, command = sys.argv[1], sys.argv[2:]
    pid, master = pty.fork()
    if pid == 0:
        if os.environ.get("PTY_JOB_CONTROL"):
            run_as_job(command)
        os.execv(command[0], command)
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda number, frame: os.kill(pid, number))
    if os.environ.get("PTY_INPUT"):
        threading.Thread(target=type_into, args=(master, os.environ["PTY_INPUT"]), daemon=True).start()
    with open(out_path, "wb") as out:
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:  # the command's side of the terminal is closed
                break
            if not chunk:
                break
            out.write(chunk)
            out.flush()
    _, status = os.waitpid(pid, 0)
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
