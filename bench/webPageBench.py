"""Times the web page in headless Chromium against native kalmeron-render
with the same number of threads: the threaded build served with the
isolation headers, the threaded build isolated by its service worker on a
server without them (its first prompt after the worker's reload), and the
one-thread build (no worker to be had): from navigation to the first prompt
on the screen, and from the last entry's Enter to "KALMERON - done", medians
of a few runs; and the bytes each build's page downloads. With a second
build's WEBDIR, the two builds' pages in turn, run for run, with and
without threads (isolated by the headers), each against native and the
second over the first pair by pair: which of two builds is the faster.
Usage: /usr/bin/python3 bench/webPageBench.py WEBDIR KALMERON-RENDER [RUNS [OTHER-WEBDIR]]"""
import asyncio
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'tests', 'web'))
from browser import Browser, Session, serve, typeLine, waitFor  # noqa: E402

ENTRIES = ['1', '2', '4', '2', '4']

# Watches, from the page's first moment: the first lit pixel of the first text
# row (the first prompt), the last Enter, and the title turning to done.
WATCH = '''
window.benchTimes = {};
(function watch() {
  const canvas = document.getElementById('screen');
  if (canvas && !benchTimes.prompt) {
    const rgba = canvas.getContext('2d').getImageData(0, 0, 640, 16).data;
    for (let i = 0; i < rgba.length; i += 4) {
      if (rgba[i] | rgba[i + 1] | rgba[i + 2]) { benchTimes.prompt = performance.now(); break; }
    }
  }
  if (document.title === 'KALMERON - done' && !benchTimes.done) benchTimes.done = performance.now();
  requestAnimationFrame(watch);
})();
addEventListener('keydown', (e) => { if (e.code === 'Enter') benchTimes.enter = performance.now(); }, true);
'''


async def runOnce(browser, url):
    page = await Session.open(browser.pageUrl())
    await page.call('Page.enable')
    script = await page.call('Page.addScriptToEvaluateOnNewDocument', source=WATCH)
    await page.call('Page.navigate', url=url)

    async def ready():
        return await page.evaluate("typeof kalmeronPage !== 'undefined' && kalmeronPage.ready() && !!benchTimes.prompt")
    await waitFor('the first prompt', ready, 60)
    threads = await page.evaluate('kalmeronPage.threads ? navigator.hardwareConcurrency : 1')
    for entry in ENTRIES:
        await typeLine(page, entry)

    async def done():
        return await page.evaluate('benchTimes.done')
    await waitFor('the picture', done, 300)
    times = await page.evaluate('benchTimes')
    await page.call('Page.removeScriptToEvaluateOnNewDocument', identifier=script['identifier'])
    await page.call('Page.navigate', url='about:blank')
    await page.close()
    return times['prompt'] / 1000, (times['done'] - times['enter']) / 1000, threads


def nativeSeconds(render, threads, runs):
    samples = []
    with tempfile.TemporaryDirectory() as work:
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run([render, '--threads', str(threads), '-o', os.path.join(work, 'p.png'), *ENTRIES],
                           check=True, capture_output=True)
            samples.append(time.perf_counter() - start)
    return statistics.median(samples)


def pageBytes(webDir, threads):
    names = ['index.html', 'page.js'] + (['kalmeron.js', 'kalmeron.wasm', 'kalmeron.worker.js'] if threads
                                         else ['kalmeron-single.js', 'kalmeron-single.wasm'])
    return sum(os.path.getsize(os.path.join(webDir, name)) for name in names)


async def main(webDir, render, runs):
    with tempfile.TemporaryDirectory() as work:
        # The page with the service worker its bundle adds; without it, and
        # without the headers, the page runs the one-thread build.
        withWorker = os.path.join(work, 'withWorker')
        shutil.copytree(webDir, withWorker)
        shutil.copy(os.path.join(os.path.dirname(__file__), '..', 'platform', 'web', 'isolationWorker.js'), withWorker)
        browser = Browser(work)
        # The machine's load beside: a shared machine's other work slows the page and native alike.
        print('load average %.1f %.1f %.1f' % os.getloadavg())
        try:
            for name, folder, isolated in (('threads, headers', webDir, True),
                                           ('threads, service worker', withWorker, False),
                                           ('one thread', webDir, False)):
                server = serve(folder, isolated)
                url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
                results = [await runOnce(browser, url) for _ in range(runs)]
                server.shutdown()
                threads = results[0][2]
                if (threads > 1) != name.startswith('threads'):
                    raise SystemExit(f'{name}: the page ran the {"threaded" if threads > 1 else "one-thread"} build')
                prompt = statistics.median(r[0] for r in results)
                picture = statistics.median(r[1] for r in results)
                native = nativeSeconds(render, threads, runs)
                print(f'{name} ({threads}): first prompt {prompt:.3f} s, '
                      f'last entry to done {picture:.3f} s, native kalmeron-render --threads {threads} '
                      f'{native:.3f} s ({picture / native:.1f}x), page {pageBytes(folder, threads > 1)} bytes')
        finally:
            browser.close()
            print('load average %.1f %.1f %.1f' % os.getloadavg())


async def paired(webDirs, render, runs):
    with tempfile.TemporaryDirectory() as work:
        browser = Browser(work)
        print('load average %.1f %.1f %.1f' % os.getloadavg())
        try:
            for name, isolated in (('threads', True), ('one thread', False)):
                servers = [serve(folder, isolated) for folder in webDirs]
                urls = [f'http://127.0.0.1:{server.server_address[1]}/index.html' for server in servers]
                results = [[], []]
                for _ in range(runs):
                    for build in (0, 1):
                        results[build].append(await runOnce(browser, urls[build]))
                for server in servers:
                    server.shutdown()
                threads = results[0][0][2]
                native = nativeSeconds(render, threads, runs)
                for build in (0, 1):
                    picture = statistics.median(r[1] for r in results[build])
                    print(f'{name} ({threads}), {webDirs[build]}: last entry to done {picture:.3f} s '
                          f'({picture / native:.1f}x native kalmeron-render --threads {threads}, {native:.3f} s)')
                ratios = [b[1] / a[1] for a, b in zip(*results)]
                print(f'{name}: the second over the first, median of pairs {statistics.median(ratios):.2f} '
                      f'({min(ratios):.2f} to {max(ratios):.2f})')
        finally:
            browser.close()
            print('load average %.1f %.1f %.1f' % os.getloadavg())


if __name__ == '__main__':
    if len(sys.argv) not in (3, 4, 5):
        sys.exit(__doc__)
    runs = int(sys.argv[3]) if len(sys.argv) >= 4 else 5
    if len(sys.argv) == 5:
        asyncio.run(paired([sys.argv[1], sys.argv[4]], sys.argv[2], runs))
    else:
        asyncio.run(main(sys.argv[1], sys.argv[2], runs))
