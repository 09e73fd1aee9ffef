"""Times a link to a picture on the web page in headless Chromium, both
builds, against native kalmeron-render with the same number of threads:
from the navigation to index.html#1,2,4,2,4 (a fresh tab each run) to
"KALMERON - done", the link's typing included; medians of a few runs. And
what each build's page downloads, before and after compression (gzip -9,
file by file, as a compressing host would send it).
Usage: /usr/bin/python3 bench/webLinkBench.py WEBDIR KALMERON-RENDER [RUNS]"""
import asyncio
import gzip
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'tests', 'web'))
from browser import Browser, Session, serve, waitFor  # noqa: E402

sys.path.insert(0, os.path.dirname(__file__))
from webPageBench import nativeSeconds  # noqa: E402  (the same entries: 1, 2, 4, 2, 4)

ENTRIES = ['1', '2', '4', '2', '4']

# The moment the title turns to done, from the navigation's start.
WATCH = '''
new MutationObserver(() => {
  if (document.title === 'KALMERON - done' && !window.doneAt) window.doneAt = performance.now();
}).observe(document, { subtree: true, childList: true, characterData: true });
'''

PAGE = ['index.html', 'page.css', 'page.js', 'layout.js', 'plane.js', 'keypad.js', 'runStatus.js', 'zoom.js',
        'links.js', 'favicon.png']
BUILDS = {True: ['kalmeron.js', 'kalmeron.wasm', 'kalmeron.worker.js'],
          False: ['kalmeron-single.js', 'kalmeron-single.wasm']}


async def linkOnce(browser, url):
    page = await Session.open(browser.pageUrl())
    await page.call('Page.enable')
    script = await page.call('Page.addScriptToEvaluateOnNewDocument', source=WATCH)
    await page.call('Page.navigate', url=url + '#' + ','.join(ENTRIES))

    async def done():
        try:
            return await page.evaluate('window.doneAt')
        except Exception:
            return None  # between documents
    seconds = await waitFor('the picture', done, 300) / 1000
    threads = await page.evaluate('kalmeronPage.threads ? navigator.hardwareConcurrency : 1')
    await page.call('Page.removeScriptToEvaluateOnNewDocument', identifier=script['identifier'])
    await page.call('Page.navigate', url='about:blank')
    await page.close()
    return seconds, threads


def pageBytes(webDir, threads):
    paths = [os.path.join(webDir, name) for name in PAGE + BUILDS[threads]]
    raw = sum(os.path.getsize(path) for path in paths)
    packed = 0
    for path in paths:
        with open(path, 'rb') as f:
            packed += len(gzip.compress(f.read(), 9))
    return raw, packed


async def main(webDir, render, runs):
    with tempfile.TemporaryDirectory() as work:
        browser = Browser(work)
        # The machine's load beside: a shared machine's other work slows the page and native alike.
        print('load average %.1f %.1f %.1f' % os.getloadavg())
        try:
            for name, isolated in (('threads', True), ('one thread', False)):
                server = serve(webDir, isolated)
                url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
                results = [await linkOnce(browser, url) for _ in range(runs)]
                server.shutdown()
                threads = results[0][1]
                page = statistics.median(r[0] for r in results)
                native = nativeSeconds(render, threads, runs)
                raw, packed = pageBytes(webDir, isolated)
                print(f'{name} ({threads}): link to done {page:.3f} s, native kalmeron-render --threads {threads} '
                      f'{native:.3f} s ({page / native:.1f}x); page {raw} bytes, {packed} gzipped')
        finally:
            browser.close()
            print('load average %.1f %.1f %.1f' % os.getloadavg())


if __name__ == '__main__':
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    asyncio.run(main(sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) == 4 else 5))
