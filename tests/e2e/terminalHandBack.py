"""The terminal the program starts in, and how it gets it back.

Runs the program on a fresh pseudo-terminal (its controlling terminal, so
that it is the foreground job there) under the X server named by DISPLAY,
once for each way a run can end, and checks what the terminal sees: no echo
and no line editing while it runs, the cursor hidden and the screen cleared,
and at the end the settings exactly as found, the cursor shown again and
the keys typed into it dropped.

Usage: python3 terminalHandBack.py KALMERON
"""

import fcntl
import os
import resource
import select
import signal
import subprocess
import sys
import termios
import threading
import time

from closeButton import Failure, press_close_button

HIDE_CURSOR = b"\x1b[?25l"
SHOW_CURSOR = b"\x1b[?25h"
CLEAR = b"\x1b[H\x1b[2J"

CLOSE_BUTTON = "close"
SECOND_INTERRUPT = "second interrupt"
BREAK_THEN_CLOSE = "break, then close"
NO_DISPLAY = "no display"
DISPLAY_LOST = "display lost"

# name, what is done once the window is up (a signal, or the window's close
# button), how the process must end: ("exit", status) or ("signal", number)
ENDINGS = [
    ("SIGTERM", signal.SIGTERM, ("exit", 128 + signal.SIGTERM)),
    ("SIGHUP", signal.SIGHUP, ("exit", 128 + signal.SIGHUP)),
    ("SIGSEGV", signal.SIGSEGV, ("signal", signal.SIGSEGV)),
    ("SIGABRT", signal.SIGABRT, ("signal", signal.SIGABRT)),
    ("SIGQUIT", signal.SIGQUIT, ("signal", signal.SIGQUIT)),
    # Ctrl+C in the terminal is the break key: "*Break*", then a key in the
    # window ends the run normally.
    ("SIGINT", signal.SIGINT, ("exit", 0)),
    # The close button is the break plus the key: it ends the run at once.
    ("close button", CLOSE_BUTTON, ("exit", 0)),
    # A second Ctrl+C, with the first one's "Hit any key" showing, ends it
    # at once too; so does the close button there.
    ("SIGINT twice", SECOND_INTERRUPT, ("exit", 0)),
    ("SIGINT, then the close button", BREAK_THEN_CLOSE, ("exit", 0)),
    # Without a display the graphics screen cannot be selected: the report
    # stands on the terminal, whose keys then end the wait; the run failed.
    ("no display", NO_DISPLAY, ("exit", 1)),
    # The display going away mid-run: the X library ends the process itself.
    ("display lost", DISPLAY_LOST, ("exit", 1)),
] + [
    # Every other signal whose default ends the process ends it the same way,
    # the terminal given back first.
    (sig.name, sig, ("signal", sig))
    # (SIGXFSZ is ignored: a file size limit fails a write instead.)
    for sig in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGPROF, signal.SIGPWR,
                signal.SIGXCPU, signal.SIGSYS, signal.SIGTRAP, signal.SIGIO)
] + [("SIGRTMIN+3", signal.SIGRTMIN + 3, ("signal", signal.SIGRTMIN + 3))]


def xdotool(*args, timeout=30):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=timeout)


def find_window():
    found = xdotool("search", "--sync", "--onlyvisible", "--name", "^KALMERON( - (paused|done))?$")
    ids = found.stdout.split()
    if not ids:
        raise Failure("no window titled KALMERON appeared")
    return ids[0]


def window_gone():
    return not xdotool("search", "--name", "^KALMERON( - (paused|done))?$").stdout.split()


def start(kalmeron, work, name, display):
    """The program on a fresh terminal, and that terminal's settings as
    found: read before the fork, since the child may take the terminal
    over before the parent runs again."""
    master, slave = os.openpty()
    found = termios.tcgetattr(slave)
    stderr = open(os.path.join(work, f"stderr-{name}.txt"), "wb")
    pid = os.fork()
    if pid == 0:
        try:
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # crashes on purpose
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1):
                os.dup2(slave, fd)
            os.dup2(stderr.fileno(), 2)
            os.close(master)
            default_signals()
            env = dict(os.environ)
            if not display:
                env.pop("DISPLAY", None)
                env.pop("WAYLAND_DISPLAY", None)
            os.execve(kalmeron, [kalmeron], env)
        finally:
            os._exit(127)
    stderr.close()
    return pid, master, slave, found


def default_signals():
    """What a shell hands its commands: Python itself ignores these."""
    for sig in (signal.SIGPIPE, signal.SIGXFSZ):
        signal.signal(sig, signal.SIG_DFL)


def reader(master, sink):
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:
            return
        if not chunk:
            return
        sink.extend(chunk)


def pending_input(slave):
    count = fcntl.ioctl(slave, termios.FIONREAD, b"\0\0\0\0")
    return int.from_bytes(count, sys.byteorder)


def wait_for_end(pid, seconds, poke=None):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return status
        if poke:
            poke()
        time.sleep(0.5)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    raise Failure(f"the program did not end within {seconds} s")


def wait_for_output(output, text, seconds):
    deadline = time.monotonic() + seconds
    while text not in output:
        if time.monotonic() > deadline:
            raise Failure(f"{text!r} never reached the terminal: {bytes(output)!r}")
        time.sleep(0.1)


def check_taken_over(slave, output):
    lflag = termios.tcgetattr(slave)[3]
    if lflag & termios.ECHO or lflag & termios.ICANON:
        raise Failure("echo or line editing is still on while the program runs")
    if not lflag & termios.ISIG:
        raise Failure("the terminal's interrupt key was switched off")
    time.sleep(0.3)
    if HIDE_CURSOR not in output or CLEAR not in output:
        raise Failure(f"no hidden cursor and cleared screen on the terminal: {bytes(output)!r}")


def end_without_display(pid, master, output):
    wait_for_output(output, b"Hit any key to return to system", 10)
    if b"Illegal function call" not in output:
        raise Failure(f"no report of the missing graphics screen: {bytes(output)!r}")
    time.sleep(0.5)
    if os.waitpid(pid, os.WNOHANG)[0]:
        raise Failure("the program ended without waiting for a key")
    return wait_for_end(pid, 10, lambda: os.write(master, b"x"))


def end_in_window(pid, master, output, sig, server):
    window = find_window()
    os.write(master, b"typed\n")
    time.sleep(0.3)
    if b"typed" in output:
        raise Failure("keys typed into the terminal were echoed")

    if sig in (SECOND_INTERRUPT, BREAK_THEN_CLOSE):
        os.kill(pid, signal.SIGINT)
        time.sleep(0.5)
        if os.waitpid(pid, os.WNOHANG)[0]:
            raise Failure("one interrupt ended the program without waiting for a key")
    if sig in (CLOSE_BUTTON, BREAK_THEN_CLOSE):
        press_close_button(window)
    elif sig == SECOND_INTERRUPT:
        os.kill(pid, signal.SIGINT)
    elif sig == DISPLAY_LOST:
        server.terminate()
        server.wait()
        return wait_for_end(pid, 20)
    else:
        os.kill(pid, sig)
    poke = None
    if sig == signal.SIGINT:
        time.sleep(0.5)
        if os.waitpid(pid, os.WNOHANG)[0]:
            raise Failure("the break ended the program without waiting for a key")
        # Until the break is reported and the program waits, a key is
        # only taken into the entry or thrown away: press until it ends.
        poke = lambda: xdotool("windowfocus", "--sync", window, "key", "space")
    return wait_for_end(pid, 20, poke)


def private_display():
    """An X server of its own, to be shut down under the program."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=[write_end], stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as number:
        display = number.readline().strip()
    if not display:
        raise Failure("could not start a second Xvfb")
    return server, ":" + display


def run_once(kalmeron, work, name, sig, expected):
    if sig != DISPLAY_LOST:
        return run_in_display(kalmeron, work, name, sig, expected)
    server, display = private_display()
    shared = os.environ["DISPLAY"]
    os.environ["DISPLAY"] = display
    try:
        return run_in_display(kalmeron, work, name, sig, expected, server)
    finally:
        os.environ["DISPLAY"] = shared
        server.kill()
        server.wait()


def run_in_display(kalmeron, work, name, sig, expected, server=None):
    pid, master, slave, before = start(kalmeron, work, name, display=sig != NO_DISPLAY)
    output = bytearray()
    thread = threading.Thread(target=reader, args=(master, output), daemon=True)
    thread.start()
    try:
        if sig == NO_DISPLAY:
            wait_for_output(output, CLEAR, 10)
            check_taken_over(slave, output)
            status = end_without_display(pid, master, output)
        else:
            find_window()
            check_taken_over(slave, output)
            status = end_in_window(pid, master, output, sig, server)
    except BaseException:
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except OSError:
            pass
        raise
    finally:
        time.sleep(0.2)  # let the reader take the last bytes

    kind, value = expected
    if kind == "exit" and not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == value):
        raise Failure(f"expected exit status {value}, got wait status {status:#x}")
    if kind == "signal" and not (os.WIFSIGNALED(status) and os.WTERMSIG(status) == value):
        raise Failure(f"expected death by signal {value}, got wait status {status:#x}")

    after = termios.tcgetattr(slave)
    if after != before:
        raise Failure(f"terminal settings changed:\n before {before}\n after  {after}")
    if output.rfind(SHOW_CURSOR) < output.rfind(HIDE_CURSOR):
        raise Failure(f"the cursor was left hidden: {bytes(output[-80:])!r}")
    if pending_input(slave):
        raise Failure("keys typed into the terminal during the run were left for the shell")
    for _ in range(50):
        if window_gone():
            break
        time.sleep(0.1)
    else:
        raise Failure("the window outlived the program")
    os.close(slave)
    os.close(master)
    thread.join(timeout=2)
    return bytes(output)


def shell_with_job(kalmeron, slave, stderr, in_background, commands, reports):
    """In a forked child: a shell in a session of its own on the terminal,
    running the program as a job, in the foreground or the background. It
    tells `reports` the job's pid, then carries out each line read from
    `commands` and answers it:
      "fg"          the terminal to the job, then SIGCONT (a stopped job's fg)
      "fg running"  the terminal to the job alone: a shell's fg of a job that
                    runs in the background sends no SIGCONT
      "bg"          SIGCONT alone
      "wait"        until the job stops ("stopped", the terminal back to the
                    shell) or ends ("ended STATUS")."""
    try:
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)  # a shell may hand the terminal around
        job = os.fork()
        if job == 0:
            os.setpgid(0, 0)
            if not in_background:
                os.tcsetpgrp(slave, os.getpid())
            signal.signal(signal.SIGTTOU, signal.SIG_DFL)
            default_signals()
            for fd in (0, 1):
                os.dup2(slave, fd)
            os.dup2(stderr, 2)
            os.execv(kalmeron, [kalmeron])
        try:
            os.setpgid(job, job)
        except OSError:
            pass  # the job did it first
        if not in_background:
            os.tcsetpgrp(slave, job)
        commands = os.fdopen(commands)
        reports = os.fdopen(reports, "w", buffering=1)
        reports.write(f"{job}\n")
        for command in commands:
            command = command.strip()
            if command in ("fg", "fg running"):
                os.tcsetpgrp(slave, job)
            if command in ("fg", "bg"):
                os.kill(job, signal.SIGCONT)
            if command == "wait":
                _, status = os.waitpid(job, os.WUNTRACED)
                if os.WIFSTOPPED(status):
                    os.tcsetpgrp(slave, os.getpgrp())
                    reports.write("stopped\n")
                    continue
                reports.write(f"ended {status}\n")
                break
            reports.write("done\n")
    finally:
        os._exit(0)


def read_report(reports, seconds):
    if not select.select([reports], [], [], seconds)[0]:
        raise Failure(f"the shell said nothing within {seconds} s")
    return reports.readline().strip()


def check_handed_back(slave, before, output):
    after = termios.tcgetattr(slave)
    if after != before:
        raise Failure(f"terminal settings changed:\n before {before}\n after  {after}")
    if output.rfind(SHOW_CURSOR) < output.rfind(HIDE_CURSOR):
        raise Failure(f"the cursor was left hidden: {bytes(output[-80:])!r}")


def check_left_alone(slave, before, output, since):
    """While the job runs in the background the terminal is the shell's:
    its settings as found, its cursor and its screen untouched."""
    time.sleep(0.6)  # several of the program's looks at the foreground
    check_handed_back(slave, before, output)
    if HIDE_CURSOR in output[since:] or CLEAR in output[since:]:
        raise Failure(f"a job in the background drew on the terminal: {bytes(output[since:])!r}")


def wait_taken_over(slave, output):
    deadline = time.monotonic() + 10
    while termios.tcgetattr(slave)[3] & termios.ECHO or output.rfind(HIDE_CURSOR) < output.rfind(SHOW_CURSOR):
        if time.monotonic() > deadline:
            raise Failure("the job in the foreground did not take the terminal again")
        time.sleep(0.1)


# Job control, as a shell drives it. Each case: whether the job starts in
# the background, then the steps: a shell command, or "Ctrl+Z" typed into
# the terminal, or "alone" (the terminal must be the shell's now), or
# "taken" (the program's again).
JOB_CONTROL = [
    ("Ctrl+Z and fg", False, ["Ctrl+Z", "alone", "fg", "taken"]),
    ("Ctrl+Z, bg, fg", False, ["Ctrl+Z", "alone", "bg", "alone", "fg running", "taken"]),
    ("started in the background, then fg", True, ["alone", "fg running", "taken"]),
]


def job_control(kalmeron, work, name, in_background, steps):
    master, slave = os.openpty()
    before = termios.tcgetattr(slave)
    commands_read, commands_write = os.pipe()
    reports_read, reports_write = os.pipe()
    with open(os.path.join(work, f"stderr-{name}.txt"), "wb") as stderr:
        shell = os.fork()
        if shell == 0:
            # The lead's ends closed here, or the end of the commands never comes.
            for fd in (master, commands_write, reports_read):
                os.close(fd)
            shell_with_job(kalmeron, slave, stderr.fileno(), in_background, commands_read, reports_write)
    os.close(commands_read)
    os.close(reports_write)
    reports = os.fdopen(reports_read)
    commands = os.fdopen(commands_write, "w", buffering=1)
    output = bytearray()
    thread = threading.Thread(target=reader, args=(master, output), daemon=True)
    thread.start()
    job = int(read_report(reports, 10))
    try:
        find_window()
        if not in_background:
            check_taken_over(slave, output)
        since = 0
        for step in steps:
            if step == "Ctrl+Z":
                os.write(master, b"\x1a")
                commands.write("wait\n")
                if read_report(reports, 10) != "stopped":
                    raise Failure("Ctrl+Z did not stop the job")
                since = len(output)
            elif step == "alone":
                check_left_alone(slave, before, output, since)
            elif step == "taken":
                wait_taken_over(slave, output)
            else:
                commands.write(step + "\n")
                if read_report(reports, 10) != "done":
                    raise Failure(f"the shell could not {step}")
        os.kill(job, signal.SIGTERM)
        commands.write("wait\n")
        if not read_report(reports, 10).startswith("ended"):
            raise Failure("the job did not end on SIGTERM")
        time.sleep(0.2)
        check_handed_back(slave, before, output)
        return bytes(output)
    except BaseException:
        try:
            os.kill(job, signal.SIGKILL)
        except OSError:
            pass
        raise
    finally:
        # A shell still waiting for a command reads the end of them instead,
        # so that a failed case never leaves it waiting forever.
        commands.close()
        try:
            wait_for_end(shell, 10)
        finally:
            os.close(slave)
            os.close(master)


def main():
    kalmeron = sys.argv[1]
    work = os.environ.get("E2E_WORK", "/tmp")
    failed = 0
    checks = [(name, lambda sig=sig, name=name, expected=expected: run_once(kalmeron, work, name, sig, expected))
              for name, sig, expected in ENDINGS]
    checks += [(name, lambda name=name, background=background, steps=steps:
                job_control(kalmeron, work, name, background, steps))
               for name, background, steps in JOB_CONTROL]
    for name, check in checks:
        try:
            output = check()
            if output is not None:
                with open(os.path.join(work, f"terminal-{name}.bin"), "wb") as f:
                    f.write(output)
            print(f"ok   {name}")
        except Failure as failure:
            failed += 1
            print(f"FAIL {name}: {failure}")
    print(f"{len(checks) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
