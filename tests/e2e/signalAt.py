#!/usr/bin/env python3
"""Runs a command and sends it a signal at a defined point of its run.

usage: signalAt.py WHEN SIGNAL DIR [--ignore SIG]... -- COMMAND...

WHEN is 'write': during the write of a file in DIR. Once a hidden file (a
write's temporary file) appears there, the command is stopped; if the file
is still there, the command is mid-write, and the signal is sent before it
goes on. Or 'fifo': once the command waits in open() for a FIFO's reader. The command runs in DIR,
without core dumps, with each --ignore signal ignored from the start (as
nohup or a script's background job leave them). Prints the command's exit
status as a shell gives it (128 + N for signal N), then 'sent' or 'missed'
('write' only: the run ended before a temporary file was seen). A command
that is not over 20 seconds after the signal is killed: status 'hung'."""
import os
import resource
import signal
import subprocess
import sys
import time


def main():
    args = sys.argv[1:]
    if '--' not in args or len(args) < 4:
        sys.exit(__doc__)
    split = args.index('--')
    when, name, folder = args[:3]
    command = args[split + 1:]
    options = args[3:split]
    ignored = [signal.Signals['SIG' + options[i + 1]] for i in range(0, len(options), 2) if options[i] == '--ignore']
    sent = signal.Signals['SIG' + name]

    def setUp():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        for number in (signal.SIGINT, signal.SIGHUP, signal.SIGQUIT, signal.SIGTERM):
            signal.signal(number, signal.SIG_DFL)
        for number in ignored:
            signal.signal(number, signal.SIG_IGN)

    def hidden():
        return any(entry.startswith('.') for entry in os.listdir(folder))

    def waiting():
        try:
            with open(f'/proc/{process.pid}/wchan') as wchan:
                return wchan.read().strip() == 'wait_for_partner'
        except OSError:
            return False

    process = subprocess.Popen(command, cwd=folder, preexec_fn=setUp, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    outcome = 'missed'
    deadline = time.monotonic() + 60
    while process.poll() is None and time.monotonic() < deadline:
        if when == 'fifo':
            if waiting():
                process.send_signal(sent)
                outcome = 'sent'
                break
            time.sleep(0.01)
        elif hidden():
            os.kill(process.pid, signal.SIGSTOP)
            _, status = os.waitpid(process.pid, os.WUNTRACED)
            if not os.WIFSTOPPED(status):  # it ended meanwhile
                code = os.waitstatus_to_exitcode(status)
                print(128 - code if code < 0 else code, outcome)
                return
            if hidden():
                os.kill(process.pid, sent)
                outcome = 'sent'
            os.kill(process.pid, signal.SIGCONT)
            break
    try:
        status = process.wait(timeout=20)
        print(128 - status if status < 0 else status, outcome)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        print('hung', outcome)


main()
