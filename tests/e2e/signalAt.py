#!/usr/bin/env python3
"""Runs a command and sends it a signal at a defined point of its run.

usage: signalAt.py WHEN SIGNAL DIR [--ignore SIG]... -- COMMAND...

WHEN is 'write': as soon as a hidden file (a write's temporary file)
appears in DIR, so that the signal lands during the write; or 'fifo': once
the command waits in open() for a FIFO's reader. The command runs in DIR,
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

    process = subprocess.Popen(command, cwd=folder, preexec_fn=setUp, stderr=subprocess.DEVNULL)
    outcome = 'missed'
    deadline = time.monotonic() + 60
    while process.poll() is None and time.monotonic() < deadline:
        if when == 'write':
            ready = any(entry.startswith('.') for entry in os.listdir(folder))
        else:
            try:
                with open(f'/proc/{process.pid}/wchan') as wchan:
                    ready = wchan.read().strip() == 'wait_for_partner'
            except OSError:
                ready = False
            if not ready:
                time.sleep(0.01)
        if ready:
            process.send_signal(sent)
            outcome = 'sent'
            break
    try:
        status = process.wait(timeout=20)
        print(128 - status if status < 0 else status, outcome)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        print('hung', outcome)


main()
