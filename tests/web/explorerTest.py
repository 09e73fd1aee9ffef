"""The page's explorer in headless Chromium, in both builds: the wheel in
and out about the pointer, a drag that pans, Shift+drag for a box, a pinch
and a double tap of two fingers (touch events), Back, Forward and Start
over, and a gesture while a picture is being drawn. For every view: a new
history entry whose five numbers are the shortest decimals within a
quarter of a pixel of the gesture's edges (an exact model here), and a
picture that equals kalmeron-render's for those numbers.
Usage: python3 explorerTest.py WEBDIR KALMERON-RENDER"""
import asyncio
import os
import sys
import tempfile

from browser import Browser, Failure, serve, waitFor
from webPageTest import WORKER, entryValue, expectPicture, openPage, planeOf, rate, renderedRgb

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'explore'))
import shortestDecimal as rules  # noqa: E402

START = ['1', '2', '4', '2', '4']
SHIFT = 8  # the DevTools protocol's modifier bit


def expectedView(texts, box):
    """The five numbers of the view a box (left, top, right, bottom in
    columns and rows of the view `texts`) becomes, by the independent model
    of the rules: the shortest decimals within a quarter of a new pixel."""
    left, top, right, bottom = box
    view = rules.zoomToBox(texts, (left, top, right - left, bottom - top))
    if view is None:
        raise Failure(f'the model has no view for {box} of {texts}')
    return [entryValue(text) for text in view]


class Explorer:
    def __init__(self, page, work, tools):
        self.page, self.session, self.work, self.tools = page, page.session, work, tools
        self.runs = 0  # the runs started before the last gesture

    async def runsStarted(self):
        return await self.session.evaluate('''(() => {
            if (window.runsStarted === undefined) {
                window.runsStarted = 0;
                kalmeronPage.on('started', () => { window.runsStarted += 1; });
            }
            return window.runsStarted;
        })()''')

    async def gesture(self):
        self.runs = await self.runsStarted()

    async def screenBox(self):
        return await self.session.evaluate('''(() => {
            const r = document.getElementById('screen').getBoundingClientRect();
            return [r.left, r.top, r.width / 640];
        })()''')

    async def at(self, column, row):
        left, top, scale = await self.screenBox()
        return left + column * scale, top + row * scale

    async def texts(self):
        return (await self.session.evaluate('decodeURIComponent(location.hash.slice(1))')).split(',')

    async def viewDone(self, expected, what):
        """The new view: its link holds `expected`'s numbers (by value, in
        their shortest texts), and its picture is kalmeron-render's."""
        async def linked():
            texts = await self.texts()
            return texts if len(texts) == 5 and [entryValue(t) for t in texts] == expected else None
        try:
            texts = await waitFor(f'{what}: the link of the new view', linked, 30)
        except Failure:
            raise Failure(f'{what}: the link is {await self.texts()}, not {[float(v) for v in expected]}')
        async def newRun():
            return await self.runsStarted() > self.runs
        await waitFor(f'{what}: a new run', newRun, 30)
        await expectPicture(self.page, renderedRgb(self.work, self.tools, texts), f'{what} ({",".join(texts)})')
        return texts

    async def wheel(self, column, row, deltaY):
        await self.gesture()
        x, y = await self.at(column, row)
        await self.session.call('Input.dispatchMouseEvent', type='mouseWheel', x=x, y=y, deltaX=0, deltaY=deltaY)

    async def mouseDrag(self, start, end, modifiers=0, steps=6):
        await self.gesture()
        (x0, y0), (x1, y1) = await self.at(*start), await self.at(*end)
        call = self.session.call
        await call('Input.dispatchMouseEvent', type='mouseMoved', x=x0, y=y0, modifiers=modifiers)
        await call('Input.dispatchMouseEvent', type='mousePressed', x=x0, y=y0, button='left', buttons=1,
                   clickCount=1, modifiers=modifiers)
        for step in range(1, steps + 1):
            await call('Input.dispatchMouseEvent', type='mouseMoved', x=x0 + (x1 - x0) * step / steps,
                       y=y0 + (y1 - y0) * step / steps, button='left', buttons=1, modifiers=modifiers)
        await call('Input.dispatchMouseEvent', type='mouseReleased', x=x1, y=y1, button='left', buttons=0,
                   clickCount=1, modifiers=modifiers)

    async def touches(self, kind, places):
        if kind == 'touchStart':
            await self.gesture()
        points = [{'x': x, 'y': y, 'id': i} for i, (x, y) in enumerate(places)]
        await self.session.call('Input.dispatchTouchEvent', type=kind, touchPoints=points)


def zoomBox(column, row, factor):
    left, top = column * (1 - 1 / factor), row * (1 - 1 / factor)
    return left, top, left + 640 / factor, top + 480 / factor


async def openStart(page):
    await page.session.call('Page.navigate', url=page.url + '#' + ','.join(START))
    await page.waitForRun()


async def mouseCase(page, work, tools):
    explorer = Explorer(page, work, tools)
    await openStart(page)
    await expectPicture(page, renderedRgb(work, tools, START), 'the start')
    history = await page.session.evaluate('history.length')

    await readoutCase(explorer, START)
    await explorer.wheel(160, 120, -100)  # one notch in, about a quarter of the way across and down
    texts = await explorer.viewDone(expectedView(START, zoomBox(160, 120, 2)), 'a notch in')
    previewMs, viewMs = await page.session.evaluate(
        '[document.documentElement.dataset.previewMs, document.documentElement.dataset.viewMs]')
    await explorer.wheel(480, 360, 100)
    texts = await explorer.viewDone(expectedView(texts, zoomBox(480, 360, 0.5)), 'a notch out')
    await explorer.mouseDrag((320, 240), (400, 300))  # the picture slides 80 right and 60 down
    texts = await explorer.viewDone(expectedView(texts, (-80, -60, 560, 420)), 'a drag')
    await explorer.mouseDrag((100, 100), (260, 220), modifiers=SHIFT)  # a box of 160 by 120
    boxed = await explorer.viewDone(expectedView(texts, (100, 100, 260, 220)), 'a Shift+drag box')
    if await page.session.evaluate('history.length') != history + 4:
        raise Failure('each view is not a history entry of its own')

    await explorer.gesture()
    await page.session.evaluate("document.getElementById('back').click()")
    await explorer.viewDone([entryValue(t) for t in texts], 'Back')
    await explorer.gesture()
    await page.session.evaluate("document.getElementById('forward').click()")
    await explorer.viewDone([entryValue(t) for t in boxed], 'Forward')
    await explorer.gesture()
    await page.session.evaluate("document.getElementById('startOver').click()")
    await explorer.viewDone([entryValue(t) for t in START], 'Start over')
    print(f'     a wheel notch to the preview on the screen: {previewMs} ms; to the whole picture: {viewMs} ms',
          flush=True)


async def readoutCase(explorer, texts):
    """The view's ranges as people say them, and the rates of the pixel under the pointer."""
    ranges = await explorer.session.evaluate("document.getElementById('ranges').textContent")
    across = (-entryValue(texts[1]), entryValue(texts[2]))
    down = (-entryValue(texts[3]), entryValue(texts[4]))
    numbers = [entryValue(word) for word in ranges.replace(',', '').split() if word not in ('across', 'to', 'down')]
    if not ranges.startswith('across') or numbers != [*across, *down]:
        raise Failure(f'the ranges read "{ranges}"')
    x, y = await explorer.at(100.5, 50.5)
    await explorer.session.call('Input.dispatchMouseEvent', type='mouseMoved', x=x, y=y)
    readout = await explorer.session.evaluate("document.getElementById('readout').textContent")
    plane = planeOf(texts)
    wanted = [rate(100, plane['xStep'], plane['xMin']), rate(50, plane['yStep'], plane['yMin'])]
    got = [entryValue(word) for word in readout.replace(',', ' ').split() if word[0] in '-0123456789']
    if got != wanted:
        raise Failure(f'under column 100, row 50 the readout says "{readout}", not {[float(v) for v in wanted]}')


async def midRunCase(page, work, tools):
    """A gesture while the picture is drawn ends that run; the newest view is drawn."""
    explorer = Explorer(page, work, tools)
    await openStart(page)
    async def drawing():
        return await page.session.evaluate("kalmeronPage.ready() && document.title === 'KALMERON' && "
                                           "!!document.getElementById('ranges').textContent")
    await waitFor('the scan of the start', drawing, 30)
    await explorer.wheel(320, 240, -100)
    texts = await explorer.viewDone(expectedView(START, zoomBox(320, 240, 2)), 'a notch while drawing')
    # Three quick gestures: only the last view stays.
    await explorer.mouseDrag((320, 240), (330, 240))
    await explorer.mouseDrag((320, 240), (330, 240))
    await explorer.mouseDrag((320, 240), (330, 240))
    await explorer.viewDone(expectedView(texts, (-30, 0, 610, 480)), 'three drags in a row')


async def touchCase(page, work, tools):
    explorer = Explorer(page, work, tools)
    await openStart(page)
    await expectPicture(page, renderedRgb(work, tools, START), 'the start')
    await explorer.gesture()
    # A pinch: two fingers 100 columns apart, about column 320, row 240, spread to 200 apart.
    steps = 5
    await explorer.touches('touchStart', [await explorer.at(270, 240), await explorer.at(370, 240)])
    for step in range(1, steps + 1):
        half = 50 + 50 * step / steps
        await explorer.touches('touchMove', [await explorer.at(320 - half, 240), await explorer.at(320 + half, 240)])
    await explorer.touches('touchEnd', [])
    texts = await explorer.viewDone(expectedView(START, zoomBox(320, 240, 2)), 'a pinch')
    # A double tap: in by two where it lands.
    place = await explorer.at(200, 150)
    await explorer.gesture()
    for _ in range(2):
        await explorer.session.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': place[0], 'y': place[1]}])
        await explorer.touches('touchEnd', [])
        await asyncio.sleep(0.05)
    await explorer.viewDone(expectedView(texts, zoomBox(200, 150, 2)), 'a double tap')


async def deepCase(page, work, tools):
    """Zooming in stops where single precision would repeat columns: first
    as deep as it goes, then no further, and the page says so."""
    explorer = Explorer(page, work, tools)
    start = ['1', '-2', '2.0002', '-2', '2.00015']  # a column about 1.3 singles wide
    await page.session.call('Page.navigate', url=page.url + '#' + ','.join(start))
    await page.waitForRun()
    await expectPicture(page, renderedRgb(work, tools, start), 'a narrow view')
    await explorer.wheel(320, 240, -100)

    async def deeper():
        got = await explorer.texts()
        return got if got != start else None
    texts = await waitFor('a view as deep as it goes', deeper, 30)
    plane = rules.planeOf(rules.valuesOf(texts))
    width = lambda t: entryValue(t[2]) + entryValue(t[1])  # noqa: E731
    if not rules.neighboursDistinct(plane) or not width(texts) < width(start) or width(texts) <= width(start) / 2:
        raise Failure(f'the notch went to {texts}: not a view between the start and twice as deep, with every column its own')
    await explorer.viewDone([entryValue(t) for t in texts], 'as deep as it goes')
    status = await page.session.evaluate("document.getElementById('status').textContent")
    history = await page.session.evaluate('history.length')
    await explorer.wheel(320, 240, -100)
    async def refused():
        return 'No deeper' in await page.session.evaluate("document.getElementById('status').textContent")
    await waitFor('the page to say it goes no deeper', refused, 10)
    if await page.session.evaluate('history.length') != history or await explorer.texts() != texts:
        raise Failure('a zoom past single precision made a view')
    if 'As deep as' not in status and 'done' not in status:
        raise Failure(f'the status after the deepest zoom read "{status}"')


CASES = [('wheel, drag, box, Back, Forward, Start over', mouseCase, False),
         ('a gesture while drawing', midRunCase, False),
         ('no deeper than single precision', deepCase, False),
         ('a pinch and a double tap', touchCase, True)]


async def run(webDir, tools, work):
    failures = []
    for threads in (True, False):
        # A browser of its own for each build: in one shared browser, the
        # second build's pages got none of the touches sent them (every time,
        # whichever build came second; no cause found).
        browser = Browser(work)
        server = serve(webDir, isolated=threads, missing=() if threads else (WORKER,))
        url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
        try:
            for name, case, touch in CASES:
                name = f'{"threads" if threads else "one thread"}: {name}'
                page = None
                try:
                    page = await openPage(browser, url, work, threads, (390, 844, 3, True) if touch else (1366, 768))
                    await case(page, work, tools)
                    print(f'ok   {name}', flush=True)
                except Failure as failure:
                    failures.append(f'{name}: {failure}')
                    print(f'FAIL {name}: {failure}', flush=True)
                finally:
                    if page:
                        await page.session.close()
        finally:
            server.shutdown()
            browser.close()
    return failures


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    webDir, render = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix='kalmeron-explorer-') as work:
        try:
            failures = asyncio.run(run(webDir, {'render': render}, work))
        except Failure as failure:
            failures = [str(failure)]
    for failure in failures:
        print(f'FAIL: {failure}')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
