"""The web page in headless Chromium, in both of its builds: the threaded one
(page served cross-origin isolated) and the one-thread one (plain page, its
host without the service worker that would isolate it).
  picture: 1, 2, 4, 2, 4 typed; at "KALMERON - done" the canvas equals
           kalmeron-render's picture pixel for pixel; Print Screen (the key,
           then the button) downloads that picture as kalmeron-0001.png and
           kalmeron-0002.png, 16-colour indexed
  redo:    an entry that is no number gets "Redo from start", and the screen
           at the next prompts equals the native program's
  break:   Ctrl+Break (Ctrl+Pause) or the Break button during the scan ends
           the run before the picture is done, with "*Break*" and "Hit any
           key to return to system" on the screen; a key then ends the program:
           its screen is given up, the page keeps the last one, marked as
           ended, and gives the browser its keys back: F5 reloads the page;
           Run again starts a new run, which draws its picture
  phone:   390x844 with touch and no keyboard: the keypad is there, and taps
           alone type the entries, end the picture's key wait, break, answer
           "Hit any key" and end the run; the picture is kalmeron-render's
  links:   #1,2,4,2,4 in the address types the entries for the visitor (the
           picture is kalmeron-render's, the address stays); a link with a
           refused number types up to it ("Redo from start" on the screen as
           the native program shows it), the visitor types on, and the
           address then holds their picture's link, in place
  runs:    100 runs in a row, each ended by the next one's start (Run again,
           the example link, a new hash) right after its fifth entry, while
           it draws or on its picture: every one starts, the last draws its
           picture, and the renderer's memory (its processes' resident
           memory, after garbage collection) after the last is within a few
           MB of that after the tenth, with one instance's memory alive
  zoom:    a drag over the finished picture, then "Draw this part": a new
           history entry, a run typed as a link whose picture is
           kalmeron-render's for those numbers, and whose columns 0 and 640
           and rows 0 and 480 have the rates of the dragged part's edges in
           the picture before; Back draws the picture before again
  cannot run: a build that fails to load says so and how to serve the page
And once, whatever the build: the canvas's size at 1920x1080, 1366x625 (the
whole canvas and the controls without scrolling) and 390x844; the favicon
is the icon the native build drew (generated/kalmeron.png beside
kalmeron-render); the page's plane (plane.js) gives the rates and steps
that the arithmetic's definition gives, ties, negative steps and
subnormal rates among them, and writes singles with the fewest digits that
read back; the page opened as a file, and in a browser without
WebAssembly, says why it cannot run and how to serve it.
Usage: python3 webPageTest.py WEBDIR KALMERON-RENDER FRAMEDUMP"""
import asyncio
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.request
from fractions import Fraction

from browser import (CTRL, NAMED_KEYS, Browser, Failure, Session, canvasRgb, centreOf, drag, keyOfChar, press,
                     serve, setViewport, tap, typeLine, waitFor)

ENTRIES = ['1', '2', '4', '2', '4']
# The service worker that would isolate a plain page: the one-thread cases'
# host has none, so that the page stays on the one-thread build.
WORKER = 'isolationWorker.js'


def rgbOfPicture(path):
    """A picture file's pixels as RGB bytes (ImageMagick)."""
    return subprocess.run(['convert', path, '-depth', '8', 'rgb:-'], check=True, capture_output=True).stdout


def rgbOfPpm(path):
    with open(path, 'rb') as f:
        data = f.read()
    header = data.split(b'\n', 3)
    if header[0] != b'P6' or header[1] != b'640 480':
        raise Failure(f'{path} is no 640x480 PPM')
    return header[3]


def renderedRgb(work, tools, entries):
    path = os.path.join(work, 'rendered.png')
    subprocess.run([tools['render'], '-o', path, '--', *entries], check=True, capture_output=True)
    return rgbOfPicture(path)


def dumpedRgb(work, tools, entries):
    path = os.path.join(work, 'dumped.ppm')
    subprocess.run([tools['frameDump'], path, *entries], check=True, capture_output=True)
    return rgbOfPpm(path)


def asciiGlyphs():
    """Unifont's 8x16 glyphs of the printable ASCII characters, which the
    screen's text is drawn in: the rows of a glyph as a tuple of bytes."""
    for path in ('/usr/share/unifont/unifont.hex', '/usr/share/fonts/unifont/unifont.hex'):
        if os.path.exists(path):
            break
    else:
        raise Failure('unifont.hex is not installed')
    glyphs = {}
    with open(path) as font:
        for line in font:
            code, bits = line.strip().split(':')
            if 32 <= int(code, 16) < 127 and len(bits) == 32:
                glyphs[tuple(bytes.fromhex(bits))] = chr(int(code, 16))
    return glyphs


def screenText(rgb, glyphs):
    """The 30 text rows of 80 cells the canvas shows, read back through the
    font: lit pixels on black; a cell that is no glyph reads as '~'."""
    rows = []
    for row in range(30):
        text = ''
        for column in range(80):
            cell = []
            for y in range(row * 16, row * 16 + 16):
                start = (y * 640 + column * 8) * 3
                pixels = rgb[start:start + 24]
                cell.append(sum(0x80 >> x for x in range(8) if pixels[3 * x:3 * x + 3] != b'\0\0\0'))
            text += glyphs.get(tuple(cell), '~')
        rows.append(text.rstrip())
    return rows


def differingPixels(a, b):
    if len(a) != len(b):
        return f'sizes {len(a)} and {len(b)}'
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


# The program's plane, from the arithmetic's definition: each operation
# rounded to a 64-bit significand, each store to a single (to nearest, ties
# to even; singles down to 2^-149), exactly in fractions.
def rounded(value, bits, least=None):
    if value == 0:
        return value
    magnitude = abs(value)
    exponent = magnitude.numerator.bit_length() - magnitude.denominator.bit_length()
    if Fraction(2) ** exponent > magnitude:
        exponent -= 1
    ulp = exponent - bits + 1 if least is None else max(exponent - bits + 1, least)
    scaled = magnitude / Fraction(2) ** ulp
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    return (1 if value > 0 else -1) * whole * Fraction(2) ** ulp


def single(value):
    return rounded(rounded(value, 64), 24, -149)


def entryValue(text):
    """What an entry stores for a decimal text: the nearest double, then
    single; None where that overflows (the prompt says "Overflow")."""
    try:
        return Fraction(struct.unpack('<f', struct.pack('<f', float(text)))[0])
    except OverflowError:
        return None


def planeOf(texts):
    firstStep, x1, x2, y1, y2 = (entryValue(t) for t in texts)
    return {'xMin': -x1, 'yMin': -y1, 'xStep': planeStep(x2, -x1, 640), 'yStep': planeStep(y2, -y1, 480)}


def planeStep(high, low, divisor):
    return single(rounded(high - low, 64) / divisor)


def rate(index, step, base):
    return single(index * step + base)


def fewerDigits(text):
    """A text of fewer significant digits that reads back as `text` does, or None."""
    mantissa = text.lstrip('-').upper().split('E')[0].replace('.', '').lstrip('0')
    value = entryValue(text)
    for digits in range(1, len(mantissa.rstrip('0') or '0')):
        shorter = f'{float(value):.{digits - 1}e}'
        if entryValue(shorter) == value:
            return shorter
    return None


class Page:
    def __init__(self, browser, session, url, downloads):
        self.browser, self.session, self.url, self.downloads = browser, session, url, downloads

    async def title(self):
        return await self.session.evaluate('document.title')

    async def waitForTitle(self, title, seconds=120):
        async def check():
            return await self.title() == title
        await waitFor(f'the title "{title}" (it is "{await self.title()}")', check, seconds)

    async def waitForRun(self):
        """The next run's start: the page has left the run before, and the program takes keys."""
        async def started():
            return await self.title() == 'KALMERON' and await self.session.evaluate('kalmeronPage.ready()')
        await waitFor('a new run', started, 60)

    async def ended(self):
        return await self.session.evaluate("!document.getElementById('endedMark').hidden")

    async def shows(self, selector):
        return await self.session.evaluate(f'''(() => {{
            const e = document.querySelector('{selector}');
            const r = e.getBoundingClientRect();
            return !e.closest('[hidden]') && r.width > 0 && r.height > 0;
        }})()''')

    async def screenRows(self, glyphs):
        return screenText(await canvasRgb(self.session), glyphs)


async def openPage(browser, url, downloads, threads, viewport=None):
    session = await Session.open(browser.pageUrl())
    await session.call('Page.enable')
    await session.call('Page.setDownloadBehavior', behavior='allow', downloadPath=downloads)
    await setViewport(session, *(viewport or (800, 600)))
    await session.call('Page.navigate', url=url)

    async def ready():
        return await session.evaluate("typeof kalmeronPage !== 'undefined' && kalmeronPage.ready()")
    await waitFor('the program to start', ready, 60)
    if await session.evaluate('kalmeronPage.threads') != threads:
        raise Failure(f'the page did not load the {"threaded" if threads else "one-thread"} build')
    await session.call('Runtime.evaluate', expression="document.getElementById('screen').focus()")
    return Page(browser, session, url, downloads)


async def checkDownload(page, name, expected):
    path = os.path.join(page.downloads, name)

    async def saved():
        return os.path.exists(path) and os.path.getsize(path) > 0
    await waitFor(f'the download of {name}', saved, 30)
    kind = subprocess.run(['identify', '-format', '%[png:IHDR.color_type] %[png:IHDR.bit_depth]', path],
                          check=True, capture_output=True, text=True).stdout
    if kind != '3 (Indexed) 4':
        raise Failure(f'{name} is not a 16-colour indexed PNG: {kind}')
    if (difference := differingPixels(rgbOfPicture(path), expected)) != 0:
        raise Failure(f'{name} differs from the picture: {difference} pixels')


async def expectPicture(page, expectedRgb, what):
    await page.waitForTitle('KALMERON - done')
    if (difference := differingPixels(await canvasRgb(page.session), expectedRgb)) != 0:
        raise Failure(f'{what}: the canvas differs from kalmeron-render\'s picture in {difference} pixels')


async def expectScreen(page, expectedRgb, what):
    async def shown():
        return await canvasRgb(page.session) == expectedRgb
    try:
        await waitFor(what, shown, 30)
    except Failure:
        difference = differingPixels(await canvasRgb(page.session), expectedRgb)
        raise Failure(f'{what}: the canvas differs from the native frame in {difference} pixels')


async def pictureCase(page, work, tools):
    expectedRgb = renderedRgb(work, tools, ENTRIES)
    for entry in ENTRIES:
        await typeLine(page.session, entry)
    await expectPicture(page, expectedRgb, 'typed')
    await press(page.session, NAMED_KEYS['PrintScreen'])
    await checkDownload(page, 'kalmeron-0001.png', expectedRgb)
    await page.session.evaluate("document.getElementById('printscreen').click()")
    await checkDownload(page, 'kalmeron-0002.png', expectedRgb)
    if await canvasRgb(page.session) != expectedRgb:
        raise Failure('Print Screen changed the screen')
    # While the program runs Tab is its key (on the done picture, one that ends the wait).
    await press(page.session, ('Tab', 'Tab', 9, ''))
    if not await page.session.evaluate("document.activeElement === document.getElementById('screen')"):
        raise Failure('Tab took the focus from the running program')
    # Full screen holds the controls too, the keypad's button and Break among them.
    x, y = await centreOf(page.session, '#fullscreen')
    for kind, buttons in (('mousePressed', 1), ('mouseReleased', 0)):
        await page.session.call('Input.dispatchMouseEvent', type=kind, x=x, y=y, button='left', buttons=buttons,
                                clickCount=1)

    async def fullScreen():
        return await page.session.evaluate('''(() => {
            const full = document.fullscreenElement;
            return !!full && ['#break', '#printscreen', '#keypadToggle', '#screen'].every((s) => full.querySelector(s));
        })()''')
    await waitFor('full screen with the controls', fullScreen, 10)


async def redoCase(page, work, tools):
    entries = ['1', 'x1', '2']
    expectedRgb = dumpedRgb(work, tools, entries)
    for entry in entries:
        await typeLine(page.session, entry)
    await expectScreen(page, expectedRgb, 'the screen after the redo')


async def endRun(page, pressKey):
    """Keys (taps) until the program has returned: keys typed before it
    waits for one are dropped, so `pressKey` is repeated."""
    async def ended():
        await pressKey()
        await asyncio.sleep(0.3)
        return await page.ended()
    await waitFor('the end of the program after a key', ended, 30)


async def waitForReport(page, glyphs):
    async def reported():
        rows = await page.screenRows(glyphs)
        return rows if any('Hit any key to return to system' in row for row in rows) else None
    rows = await waitFor('"Hit any key to return to system" on the screen', reported, 60)
    if not any(row.startswith('*Break*') for row in rows):
        raise Failure('the screen shows no "*Break*" report: ' + ' | '.join(r for r in rows if r.strip('~')))


async def checkEnded(page, keptRgb):
    """The program's screen given up, and what the page keeps in its place:
    the finished picture, or the last screen of a run that ended before it."""
    if await canvasRgb(page.session) != bytes(640 * 480 * 3):
        raise Failure('the screen still shows the picture after the end')
    if not await page.shows('#kept') or not await page.shows('#endedMark'):
        raise Failure('the page does not show the last picture, marked as ended')
    if (difference := differingPixels(await canvasRgb(page.session, 'kept'), keptRgb)) != 0:
        raise Failure(f'the picture kept differs from the one it should be in {difference} pixels')


async def pressF5(page):
    # A native key code too: the browser acts on the key only with one.
    for kind in ('rawKeyDown', 'keyUp'):
        await page.session.call('Input.dispatchKeyEvent', type=kind, code='F5', key='F5', windowsVirtualKeyCode=116,
                                nativeVirtualKeyCode=116)


async def reloaded(page):
    try:
        return await page.session.evaluate("typeof beforeTheReload === 'undefined'")
    except Failure:
        return False  # between documents


async def breakCase(page, work, tools, how):
    # A picture that takes long enough that the break lands in its scan,
    # once the scan has drawn its first text row's height.
    entries = ['1', '-3', '5', '-3', '5']
    firstRows = renderedRgb(work, tools, entries)[:640 * 16 * 3]
    for entry in entries:
        await typeLine(page.session, entry)

    async def scanning():
        return (await canvasRgb(page.session))[:len(firstRows)] == firstRows
    await waitFor('the scan to draw its first rows', scanning, 60)
    await page.session.evaluate('window.beforeTheReload = true')
    if how == 'keys':
        # While the program runs, F5 is its key (one the drawing keeps). The
        # break follows at once, so that it lands in the scan however slow
        # the machine; a reload F5 had set off would be seen by the report.
        await pressF5(page)
        await press(page.session, NAMED_KEYS['Control'], CTRL)
        await press(page.session, NAMED_KEYS['Pause'], CTRL)
    else:
        await page.session.evaluate("document.getElementById('break').click()")
    glyphs = asciiGlyphs()
    await waitForReport(page, glyphs)
    if how == 'keys' and await reloaded(page):
        raise Failure('F5 reloaded the page while the program ran')
    if await page.title() == 'KALMERON - done':
        raise Failure('the picture was done before the break: it did not land in the scan')
    lastScreen = await canvasRgb(page.session)
    # A key returns to the system: the screen is given up, the program ends.
    await endRun(page, lambda: press(page.session, keyOfChar('q')))
    await checkEnded(page, lastScreen)

    if how == 'keys':
        # The browser's keys are its own again: Tab leaves the canvas, F5 reloads.
        await page.session.evaluate("document.getElementById('screen').focus()")
        await press(page.session, ('Tab', 'Tab', 9, ''))
        if await page.session.evaluate("document.activeElement === document.getElementById('screen')"):
            raise Failure('after the end Tab leaves the focus on the canvas')
        await pressF5(page)
        await waitFor('F5 to reload the page', lambda: reloaded(page), 30)
    else:
        await page.session.evaluate("document.getElementById('runAgain').click()")
        await page.waitForRun()
        await expectScreen(page, dumpedRgb(work, tools, []), 'the first prompt of the new run')
        for entry in ENTRIES:
            await typeLine(page.session, entry)
        await expectPicture(page, renderedRgb(work, tools, ENTRIES), 'run again')


async def phoneCase(page, work, tools):
    if not await page.shows('#keypad'):
        raise Failure('the phone shows no keypad')

    async def tapKey(key):
        await tap(page.session, f'#keypad [data-key="{key}"]')
    for entry in ENTRIES:
        for c in entry:
            await tapKey('Digit' + c)
        await tapKey('Enter')
    expectedRgb = renderedRgb(work, tools, ENTRIES)
    await expectPicture(page, expectedRgb, 'tapped')
    await tapKey('PrintScreen')  # the window's key: the program never sees it
    await checkDownload(page, 'kalmeron-0001.png', expectedRgb)
    await tapKey('Enter')  # ends the picture's wait for a key
    await tapKey('Break')
    await waitForReport(page, asciiGlyphs())
    await endRun(page, lambda: tapKey('Digit0'))
    await checkEnded(page, expectedRgb)


async def linkCase(page, work, tools, link, refusedAt, visitorTypes, opened):
    if opened:  # a page opened at the link, not one that was there
        await page.session.call('Page.navigate', url='about:blank')
        await waitFor('the blank page', lambda: page.session.evaluate("location.href === 'about:blank'"), 10)
    history = await page.session.evaluate('history.length')
    # Opened, a new document; else a new fragment of the same one.
    await page.session.call('Page.navigate', url=page.url + link)
    if refusedAt is not None:
        texts = link[1:].split(',')
        await expectScreen(page, dumpedRgb(work, tools, texts[:refusedAt + 1]), 'the redo of the link\'s entry')
    for entry in visitorTypes:
        await typeLine(page.session, entry)
    await expectPicture(page, renderedRgb(work, tools, ENTRIES), link)
    shown = await page.session.evaluate('location.href')
    if shown != page.url + '#1,2,4,2,4':
        raise Failure(f'after the picture the address is {shown}')
    # The link itself is one history entry; the visitor's picture replaced it.
    if await page.session.evaluate('history.length') != history + 1:
        raise Failure('the page added history entries of its own')


async def zoomCase(page, work, tools):
    await page.session.call('Page.navigate', url=page.url + '#' + ','.join(ENTRIES))
    await page.waitForRun()
    before = renderedRgb(work, tools, ENTRIES)
    await expectPicture(page, before, 'the link')
    history = await page.session.evaluate('history.length')
    rect = await page.session.evaluate('''(() => {
        const r = document.getElementById('screen').getBoundingClientRect();
        return [r.left, r.top, r.width / 640];
    })()''')
    at = lambda column, row: (rect[0] + column * rect[2], rect[1] + row * rect[2])  # noqa: E731
    # Columns 160 to 480 and rows 120 to 360: the middle quarter.
    await drag(page.session, at(160, 120), at(480, 360))
    if not await page.shows('#drawPart'):
        raise Failure('no "Draw this part" after the drag')
    x, y = await centreOf(page.session, '#drawPart')
    await page.session.call('Input.dispatchMouseEvent', type='mousePressed', x=x, y=y, button='left', buttons=1,
                            clickCount=1)
    await page.session.call('Input.dispatchMouseEvent', type='mouseReleased', x=x, y=y, button='left', buttons=0,
                            clickCount=1)
    await page.waitForRun()
    if await page.session.evaluate('history.length') != history + 1:
        raise Failure('"Draw this part" added no history entry')
    texts = (await page.session.evaluate('decodeURIComponent(location.hash.slice(1))')).split(',')
    if len(texts) != 5 or texts[0] != ENTRIES[0]:
        raise Failure(f'the zoom\'s link is {texts}')
    await expectPicture(page, renderedRgb(work, tools, texts), f'zoomed to {texts}')

    old, new = planeOf(ENTRIES), planeOf(texts)
    edges = {'column 0': (rate(0, new['xStep'], new['xMin']), rate(160, old['xStep'], old['xMin'])),
             'column 640': (rate(640, new['xStep'], new['xMin']), rate(480, old['xStep'], old['xMin'])),
             'row 0': (rate(0, new['yStep'], new['yMin']), rate(120, old['yStep'], old['yMin'])),
             'row 480': (rate(480, new['yStep'], new['yMin']), rate(360, old['yStep'], old['yMin']))}
    for name, (got, wanted) in edges.items():
        if got != wanted:
            raise Failure(f'{texts}: {name} has the rate {float(got)}, the part\'s edge {float(wanted)}')
    for text in texts:
        if (shorter := fewerDigits(text)) is not None:
            raise Failure(f'{texts}: {text} has more digits than it needs ({shorter} reads back the same)')

    # Back: the address before, and its picture drawn again.
    navigation = await page.session.call('Page.getNavigationHistory')
    entry = navigation['entries'][navigation['currentIndex'] - 1]
    await page.session.call('Page.navigateToHistoryEntry', entryId=entry['id'])
    await page.waitForRun()
    await expectPicture(page, before, 'Back')


# A hundred runs in a row, each ended by the next: Run again (half of
# them), the page's example link, a change of the address's hash, each
# landing right after the fifth entry or while the program draws, and a
# few on the finished picture.
RUNS = 100
TRIGGERS = ['tryLink', 'runAgain', 'hash', 'runAgain']  # the last run's by Run again: the test types it
MOMENTS = [('entry', 0), ('entry', 50), ('entry', 150), ('entry', 300)]
FINISHED = ('done', 0)  # every twentieth run's


def runsPlan():
    return [(TRIGGERS[i % len(TRIGGERS)], *(FINISHED if i % 20 == 19 else MOMENTS[i // len(TRIGGERS) % len(MOMENTS)]))
            for i in range(RUNS)]


# The runs after which the renderer's memory is measured: the first few
# warm the browser's caches (its compiled code, its workers' scripts).
WARM = 10
# What the renderer may hold more after the last run than after the warm
# ones: its allocators' slack; a run left behind holds its instance's
# memory (64 or 128 MB, tens of MB of it touched) and its workers.
MEMORY_SLACK_MB = 16

# The page's side of the runs: it counts their starts and entries, and at
# each run's fifth entry (or finished picture) sets off the next trigger of
# the plan; every instance's WebAssembly memory is counted while it lives.
RUNS_HOOK = '''(() => {
  // started: the runs started since (the one on the page is run 0); fired:
  // the runs whose ending was set off, each once.
  const log = window.runLog = { started: 0, fired: 0, plan: PLAN, made: 0, collected: 0 };
  const alive = new FinalizationRegistry(() => { log.collected += 1; });
  const seen = new WeakSet();
  const note = (memory) => {
    if (!(memory instanceof WebAssembly.Memory) || seen.has(memory)) return;
    seen.add(memory);
    alive.register(memory, 0);
    log.made += 1;
  };
  const Memory = WebAssembly.Memory;
  WebAssembly.Memory = function (...options) {  // the threaded build's, made by its script
    const memory = new Memory(...options);
    note(memory);
    return memory;
  };
  WebAssembly.Memory.prototype = Memory.prototype;
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const original = WebAssembly[name];
    WebAssembly[name] = (...args) => original(...args).then((result) => {
      Object.values((result.instance || result).exports || {}).forEach(note);  // the one-thread build's
      return result;
    });
  }
  const trigger = (how) => {
    if (how === 'runAgain') document.getElementById('runAgain').click();
    else if (how === 'tryLink') document.getElementById('tryLink').click();
    else location.hash = location.hash === '#1,2,2,2,2' ? '#1,2,4,2,4' : '#1,2,2,2,2';
  };
  const next = (at) => {
    const step = log.plan[log.started];
    if (!step || step[1] !== at || log.fired > log.started) return;
    log.fired = log.started + 1;
    setTimeout(() => trigger(step[0]), step[2]);
  };
  kalmeronPage.on('started', () => { log.started += 1; });
  kalmeronPage.on('entry', ({ entries }) => { if (entries.length === 5) next('entry'); });
  kalmeronPage.on('done', () => next('done'));
})()'''


async def settledMemory(page):
    """The renderer's memory once the garbage is collected (the least of a
    few looks), and how many instances' memories are alive, once those
    collected have been counted."""
    async def collected():
        await page.session.call('HeapProfiler.collectGarbage')
        await asyncio.sleep(0.2)  # the registry's callbacks; a worker ended in its start takes seconds
        return await page.session.evaluate('runLog.made - runLog.collected <= 1')
    try:
        await waitFor('the memories of the runs before to be collected', collected, 20)
    except Failure:
        pass  # told below
    looks = []
    for _ in range(3):
        await page.session.call('HeapProfiler.collectGarbage')
        await asyncio.sleep(0.2)
        looks.append(page.browser.rendererMemory())
    return min(looks), await page.session.evaluate('runLog.made - runLog.collected')


async def manyRunsCase(page, work, tools):
    try:
        await manyRuns(page, work, tools)
    finally:
        # Its links fill the tab's history, which the other cases count in.
        await page.session.call('Page.resetNavigationHistory')


async def manyRuns(page, work, tools):
    plan = runsPlan()
    await page.session.evaluate(RUNS_HOOK.replace('PLAN', json.dumps(plan)))
    for entry in ['1', '2', '2', '2', '2']:  # run 0, the one the page opened with
        await typeLine(page.session, entry)
    first = None
    for run in range(1, RUNS + 1):
        async def started():
            return await page.session.evaluate(f'runLog.started >= {run} && kalmeronPage.ready()')
        try:
            await waitFor(f'run {run} to start', started, 30)
        except Failure:
            how, at, delay = plan[run - 1]
            raise Failure(f'run {run - 1}, ended by {how} {delay} ms after its {at}: no new run started '
                          f'(the page says "{await page.title()}")')
        typedByTheVisitor = plan[run - 1][0] == 'runAgain'
        if run == WARM:
            first = await settledMemory(page)
        if run == RUNS:
            memory, alive = await settledMemory(page)
            print(f'     the renderer: {first[0]:.0f} MB after {WARM} runs, {memory:.0f} MB after {RUNS}; '
                  f'instances\' memories alive: {first[1]}, then {alive}', flush=True)
            if memory > first[0] + MEMORY_SLACK_MB or alive > 1:
                raise Failure(f'the renderer holds {memory:.0f} MB after {RUNS} runs, {first[0]:.0f} MB after {WARM}; '
                              f'{alive} instances\' memories are alive')
        if typedByTheVisitor:
            for entry in ['1', '2', '2', '2', '2'] if run < RUNS else ENTRIES:
                await typeLine(page.session, entry)
    await expectPicture(page, renderedRgb(work, tools, ENTRIES), f'the run after {RUNS}')


async def cannotRun(session, why):
    async def said():
        return await session.evaluate('''(() => {
            const box = document.getElementById('cannotRun');
            return box && !box.hidden ? box.textContent : '';
        })()''')
    text = await waitFor('the page to say it cannot run', said, 30)
    if why not in text or 'tools/serve-web.py' not in text:
        raise Failure(f'the page says "{text}", not why ({why}) and how to serve it')


async def missingBuildCase(browser, webDir, work, threads):
    build = 'kalmeron.wasm' if threads else 'kalmeron-single.wasm'
    server = serve(webDir, isolated=threads, missing=(build, WORKER))
    session = await Session.open(browser.pageUrl())
    try:
        await session.call('Page.enable')
        await session.call('Page.navigate', url=f'http://127.0.0.1:{server.server_address[1]}/index.html')
        await cannotRun(session, 'did not load')
    finally:
        await session.close()
        server.shutdown()


CASES = [
    ('picture', pictureCase, {}),
    ('redo', redoCase, {}),
    ('break by Ctrl+Pause, then F5', breakCase, {'how': 'keys'}),
    ('break by the button, then Run again', breakCase, {'how': 'button'}),
    ('phone by taps alone', phoneCase, {'viewport': (390, 844, 3, True)}),
    ('link opened', linkCase, {'link': '#1,2,4,2,4', 'refusedAt': None, 'visitorTypes': [], 'opened': True}),
    ('link with a refused number followed', linkCase,
     {'link': '#1,2,4,two,4', 'refusedAt': 3, 'visitorTypes': ['2', '4'], 'opened': False}),
    ('zoom, then Back', zoomCase, {}),
    (f'{RUNS} runs in a row, memory flat', manyRunsCase, {}),
]

# The canvas's CSS size for a viewport (width, height, device pixels a CSS
# pixel, touch): whole multiples of 640x480 device pixels, or below one the
# largest 4:3 size that fits, a whole number of device pixels high.
SIZES = [((1920, 1080, 1, False), (1280, 960)), ((1366, 625, 1, False), (640, 480)),
         ((390, 844, 3, True), (1168 / 3, 292))]


async def sizeCase(browser, url, work):
    failures = []
    for viewport, expected in SIZES:
        page = await openPage(browser, url, work, True, viewport)
        try:
            facts = await page.session.evaluate('''(() => {
                const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
                const canvas = document.getElementById('screen').getBoundingClientRect();
                const shown = [...document.querySelectorAll('#screen, #bar button, #keypad:not([hidden]) button')];
                const named = (e) => (e.getAttribute('aria-label') || e.textContent).trim() !== '';
                return { size: [canvas.width, canvas.height], boxes: shown.map(box),
                         unnamed: [...document.querySelectorAll('canvas, button')].filter((e) => !named(e)).length,
                         tabbable: shown.every((e) => e.tabIndex >= 0),
                         terminal: document.getElementById('terminal').getBoundingClientRect().height,
                         scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight] };
            })()''')
            width, height = viewport[:2]
            if facts['terminal'] != 0:
                failures.append(f'{width}x{height}: the empty terminal panel takes room')
            if facts['unnamed'] or not facts['tabbable']:
                failures.append(f'{width}x{height}: {facts["unnamed"]} controls have no label, or one is out of '
                                'the Tab order')
            if any(abs(a - b) > 0.01 for a, b in zip(facts['size'], expected)):
                failures.append(f'{width}x{height}: the canvas is {facts["size"]}, not {expected}')
            outside = [b for b in facts['boxes'] if b[0] < 0 or b[1] < 0 or b[2] > width or b[3] > height]
            if outside or facts['scroll'][0] > width or (viewport[3] is False and facts['scroll'][1] > height):
                failures.append(f'{width}x{height}: the canvas or a control is out of view, or the page '
                                f'scrolls ({facts["scroll"]}): {outside}')
        finally:
            await page.session.close()
    if failures:
        raise Failure('; '.join(failures))


async def faviconCase(browser, url, work, render):
    icon = os.path.join(os.path.dirname(render), 'generated', 'kalmeron.png')
    if not os.path.exists(icon):
        raise Failure(f'{icon} is not there: build the native program (its icon) first')
    page = await openPage(browser, url, work, True)
    try:
        address = await page.session.evaluate("document.querySelector('link[rel=icon]').href")
    finally:
        await page.session.close()
    path = os.path.join(work, 'favicon.png')
    with urllib.request.urlopen(address) as answer, open(path, 'wb') as out:
        out.write(answer.read())
    if (difference := differingPixels(rgbOfPicture(path), rgbOfPicture(icon))) != 0:
        raise Failure(f'the favicon differs from the program\'s icon: {difference} pixels')


def planeCases():
    """Rates (index, step, base) and steps (high, low, divisor) of singles:
    a fixed few, and more drawn at random over many binades."""
    def single32(x):
        return struct.unpack('<f', struct.pack('<f', x))[0]
    rates = [(0, -0.5, 0.0), (1, 2.0 ** -24, 1.0), (3, 2.0 ** -24, 1.0), (640, -0.00625, 2.0), (479, single32(1e-44), single32(1e-43)),
             (480, single32(6 / 480), -2.0), (7, single32(0.1), single32(-0.7))]
    steps = [(4.0, -2.0, 640), (-3.0, 5.0, 480), (1.0, 1.0, 640), (single32(1e30), single32(-1e-30), 640),
             (single32(1e-40), 0.0, 480)]
    generator = random.Random(18)
    value = lambda: single32(generator.choice((-1, 1)) * generator.uniform(1, 2) * 2.0 ** generator.randint(-60, 60))  # noqa: E731
    rates += [(generator.randint(0, 640), value(), value()) for _ in range(300)]
    steps += [(value(), value(), generator.choice((640, 480))) for _ in range(300)]
    return rates, steps, [value() for _ in range(300)] + [0.0, 2.0 ** -149, single32(3.4028234e38), single32(0.1)]


async def planeCase(browser, url, work):
    rates, steps, singles = planeCases()
    page = await openPage(browser, url, work, True)
    try:
        got = await page.session.evaluate(f'''(() => ({{
            rates: {json.dumps(rates)}.map(([i, s, b]) => kalmeronPlane.rateAt(i, s, b)),
            steps: {json.dumps(steps)}.map(([h, l, d]) => kalmeronPlane.planeStep(h, l, d)),
            texts: {json.dumps(singles)}.map((x) => kalmeronPlane.entryText(x)),
        }}))()''')
    finally:
        await page.session.close()
    failures = []
    for (index, step, base), value in zip(rates, got['rates']):
        if Fraction(value) != rate(index, Fraction(step), Fraction(base)):
            failures.append(f'rate {index} * {step!r} + {base!r} = {value!r}')
    for (high, low, divisor), value in zip(steps, got['steps']):
        if Fraction(value) != planeStep(Fraction(high), Fraction(low), divisor):
            failures.append(f'step ({high!r} - {low!r}) / {divisor} = {value!r}')
    for x, text in zip(singles, got['texts']):
        if entryValue(text) != Fraction(x) or (shorter := fewerDigits(text)) is not None:
            failures.append(f'{x!r} written {text}')
    if failures:
        raise Failure(f'{len(failures)} wrong: ' + '; '.join(failures[:5]))


async def fileCase(browser, webDir, work):
    session = await Session.open(browser.pageUrl())
    try:
        await session.call('Page.enable')
        await session.call('Page.navigate', url='file://' + os.path.abspath(os.path.join(webDir, 'index.html')))
        await cannotRun(session, 'opened as a file')
    finally:
        await session.close()


async def noWebAssemblyCase(browser, webDir, work):
    server = serve(webDir, isolated=False, missing=(WORKER,))
    session = await Session.open(browser.pageUrl())
    try:
        await session.call('Page.enable')
        script = await session.call('Page.addScriptToEvaluateOnNewDocument', source='delete self.WebAssembly;')
        await session.call('Page.navigate', url=f'http://127.0.0.1:{server.server_address[1]}/index.html')
        await cannotRun(session, 'no WebAssembly')
        await session.call('Page.removeScriptToEvaluateOnNewDocument', identifier=script['identifier'])
    finally:
        await session.close()
        server.shutdown()


async def run(webDir, tools, work):
    browser = Browser(work)
    failures = []

    def report(name, failure=None):
        if failure:
            failures.append(f'{name}: {failure}')
        print(f'FAIL {name}: {failure}' if failure else f'ok   {name}', flush=True)
    try:
        for threads in (True, False):
            server = serve(webDir, isolated=threads, missing=() if threads else (WORKER,))
            url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
            build = 'threads' if threads else 'one thread'
            for name, case, options in CASES:
                downloads = tempfile.mkdtemp(dir=work, prefix='downloads-')
                options = dict(options)
                page = None
                try:
                    page = await openPage(browser, url, downloads, threads, options.pop('viewport', None))
                    await case(page, work, tools, **options)
                    report(f'{build}: {name}')
                except Failure as failure:
                    report(f'{build}: {name}', failure)
                finally:
                    if page:
                        await page.session.close()
            try:
                await missingBuildCase(browser, webDir, work, threads)
                report(f'{build}: cannot run without its build')
            except Failure as failure:
                report(f'{build}: cannot run without its build', failure)
            if threads:
                for name, once in (('canvas sizes', lambda: sizeCase(browser, url, work)),
                                   ('favicon', lambda: faviconCase(browser, url, work, tools['render'])),
                                   ('the plane as the program computes it', lambda: planeCase(browser, url, work)),
                                   ('cannot run as a file', lambda: fileCase(browser, webDir, work)),
                                   ('cannot run without WebAssembly', lambda: noWebAssemblyCase(browser, webDir, work))):
                    try:
                        await once()
                        report(name)
                    except Failure as failure:
                        report(name, failure)
            server.shutdown()
    finally:
        browser.close()
    return failures


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    webDir, render, frameDump = sys.argv[1:]
    for tool in ('convert', 'identify'):
        if shutil.which(tool) is None:
            sys.exit(f'FAIL: {tool} is not installed (ImageMagick)')
    with tempfile.TemporaryDirectory(prefix='kalmeron-web-') as work:
        try:
            failures = asyncio.run(run(webDir, {'render': render, 'frameDump': frameDump}, work))
        except Failure as failure:
            failures = [str(failure)]
    for failure in failures:
        print(f'FAIL: {failure}')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
