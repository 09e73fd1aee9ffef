"""Runs a command on a fresh pseudo-terminal, as a person would from a
terminal: its standard input and output are that terminal, it is the
foreground job there. What it writes to the terminal goes to OUT; the
signals that end a run are passed on; the exit status is the command's
(128 + signal when a signal ended it). With PTY_INPUT naming a file (a
named pipe), whatever is written to it is typed into the terminal.

Usage: python3 ptyRun.py OUT COMMAND [ARG...]
"""

import os
import pty
import signal
import sys
import threading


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


def main():
    out_path, command = sys.argv[1], sys.argv[2:]
    pid, master = pty.fork()
    if pid == 0:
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
