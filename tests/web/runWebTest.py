"""`./run.sh --web` as a newcomer runs it: it installs and builds what is
missing (nothing, after the web stage's build), serves the page on the port
it is given and says the address; the page there loads its scripts and
WebAssembly, runs threaded (the server isolates it), and the link
#1,2,4,2,4 draws kalmeron-render's picture. Ending run.sh ends the server.
Usage: python3 runWebTest.py KALMERON-RENDER"""
import asyncio
import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import urllib.request

from browser import Browser, Failure
from webPageTest import ENTRIES, expectPicture, openPage, renderedRgb

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')


def startRunSh(work):
    """run.sh --web on a free port, in a session of its own; its address."""
    log = open(os.path.join(work, 'run.sh.out'), 'w+')
    process = subprocess.Popen([os.path.join(TOP, 'run.sh'), '--web', '0'], stdout=subprocess.PIPE, stderr=log,
                               text=True, start_new_session=True)
    found = {}

    def read():
        for line in process.stdout:
            if (address := re.search(r'http://127\.0\.0\.1:\d+/', line)) and 'url' not in found:
                found['url'] = address.group(0)
                ready.set()
        ready.set()
    ready = threading.Event()
    threading.Thread(target=read, daemon=True).start()
    if not ready.wait(600) or 'url' not in found:
        process.kill()
        log.seek(0)
        raise Failure(f'run.sh --web said no address: {log.read()[-2000:]}')
    return process, found['url'], log


def fetch(url):
    with urllib.request.urlopen(url, timeout=30) as answer:
        return answer.headers, answer.read()


async def check(url, work, render):
    headers, page = fetch(url)
    if headers.get('Cross-Origin-Embedder-Policy') != 'require-corp':
        raise Failure('the page is not served cross-origin isolated')
    scripts = re.findall(r'<script[^>]*\ssrc="([^"]+)"', page.decode())
    if not scripts:
        raise Failure('the page names no scripts')
    for name in scripts + ['kalmeron.wasm']:
        _, body = fetch(url + name)
        if not body:
            raise Failure(f'{name} is empty')
    browser = Browser(work)
    try:
        page = await openPage(browser, url + 'index.html', work, threads=True)
        await page.session.call('Page.navigate', url=page.url + '#' + ','.join(ENTRIES))
        await expectPicture(page, renderedRgb(work, {'render': render}, ENTRIES), 'run.sh --web')
        await page.session.close()
    finally:
        browser.close()


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix='kalmeron-runweb-') as work:
        process = None
        try:
            process, url, log = startRunSh(work)
            asyncio.run(check(url, work, sys.argv[1]))
            os.killpg(process.pid, signal.SIGINT)  # as Ctrl+C in its terminal
            process.wait(10)
        except (Failure, OSError) as failure:
            print(f'FAIL: {failure}')
            sys.exit(1)
        except subprocess.TimeoutExpired:
            print('FAIL: run.sh --web did not end at Ctrl+C')
            sys.exit(1)
        finally:
            if process and process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
    print('ok   run.sh --web serves a page that draws 1, 2, 4, 2, 4')


if __name__ == '__main__':
    main()
