"""Times the page's Poster button in headless Chromium against native
kalmeron-render --scale N for the same numbers: the threaded build (served
with the isolation headers) and the one-thread build, from the click to the
download, at each scale given; medians of a few runs. Native runs on as many
threads as the page's build: the machine's cores for the threaded one, one
for the other.
Usage: /usr/bin/python3 bench/webPosterBench.py WEBDIR KALMERON-RENDER [RUNS [SCALE...]]"""
import asyncio
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'tests', 'web'))
from browser import Browser, Session, serve, typeLine, waitFor  # noqa: E402

ENTRIES = ['1', '2', '4', '2', '4']


async def posterSeconds(browser, url, scales, runs):
    """{scale: [seconds]} and the page's thread count."""
    page = await Session.open(browser.pageUrl())
    await page.call('Page.enable')
    with tempfile.TemporaryDirectory() as downloads:
        await page.call('Page.setDownloadBehavior', behavior='allow', downloadPath=downloads)
        await page.call('Page.navigate', url=url)
        await waitFor('the program', lambda: page.evaluate("typeof kalmeronPage !== 'undefined' && kalmeronPage.ready()"),
                      60)
        threads = await page.evaluate('kalmeronPage.threads ? navigator.hardwareConcurrency : 1')
        await page.evaluate("document.getElementById('screen').focus()")
        for entry in ENTRIES:
            await typeLine(page, entry)
        await waitFor('the picture', lambda: page.evaluate("document.title === 'KALMERON - done'"), 300)
        times = {}
        for scale in scales:
            for _ in range(runs):
                await page.evaluate(f"document.getElementById('posterScale').value = '{scale}'")
                await page.evaluate("window.posterBefore = kalmeronPoster.last(); "
                                    "document.getElementById('poster').click()")
                await waitFor('the poster', lambda: page.evaluate(
                    '!kalmeronPoster.drawing() && kalmeronPoster.last() !== posterBefore'), 900)
                last = await page.evaluate('kalmeronPoster.last()')
                if last['status'] != 0:
                    raise SystemExit(f'the poster at scale {scale} failed: {last}')
                times.setdefault(scale, []).append(last['seconds'])
    await page.close()
    return times, threads


def nativeSeconds(render, threads, scale, runs):
    samples = []
    with tempfile.TemporaryDirectory() as work:
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run([render, '--scale', str(scale), '--threads', str(threads), '-q', '-o',
                            os.path.join(work, 'p.png'), *ENTRIES], check=True, capture_output=True)
            samples.append(time.perf_counter() - start)
    return statistics.median(samples)


async def main(webDir, render, runs, scales):
    with tempfile.TemporaryDirectory() as work:
        browser = Browser(work)
        # The machine's load beside: a shared machine's other work slows the page and native alike.
        print('load average %.1f %.1f %.1f' % os.getloadavg())
        try:
            for name, isolated in (('threads', True), ('one thread', False)):
                # The one-thread page: no service worker on this host to isolate it.
                server = serve(webDir, isolated, missing=() if isolated else ('isolationWorker.js',))
                times, threads = await posterSeconds(browser, f'http://127.0.0.1:{server.server_address[1]}/index.html',
                                                     scales, runs)
                server.shutdown()
                for scale in scales:
                    page = statistics.median(times[scale])
                    native = nativeSeconds(render, threads, scale, runs)
                    print(f'{name} ({threads}): poster at scale {scale} {page:.2f} s, native kalmeron-render '
                          f'--scale {scale} --threads {threads} {native:.2f} s ({page / native:.1f}x)', flush=True)
        finally:
            browser.close()
            print('load average %.1f %.1f %.1f' % os.getloadavg())


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    asyncio.run(main(sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 3,
                     [int(s) for s in sys.argv[4:]] or [3, 8]))
