"""The web page in headless Chromium, in both of its builds: the threaded one
(page served cross-origin isolated) and the one-thread one (plain page, its
host without the service worker that would isolate it).
  picture: 1, 2, 4, 2, 4 typed; at "KALMERON - done" the canvas equals
           kalmeron-render's picture pixel for pixel; Print Screen (the key,
           then the button) downloads that picture as kalmeron-0001.png and
           kalmeron-0002.png, 16-colour indexed; the status line says the
           picture waits for a key, then, once a key has ended that wait,
           that Break ends the run
  redo:    an entry that is no number gets "Redo from start", and the screen
           at the next prompts equals the native program's
  break:   Ctrl+Break (Ctrl+Pause) or the Break button during the scan ends
           the run before the picture is done, with "*Break*" and "Hit any
           key to return to system" on the screen; a key then ends the program:
           its screen is given up, the page keeps the last one, marked as
           ended, and gives the browser its keys back: F5 reloads the page;
           Run again starts a new run, which draws its picture; at the
           report the status line says a key ends the run, and Break is off
  report:  a first step of -1: "Subscript out of range", and the status line
           says the program stopped and a key ends the run
  phone:   390x844 with touch and no keyboard: the keypad is there, each
           control once (the bar repeats none of its keys), and taps alone
           type the entries, break on the finished picture (the status line
           says a key is still awaited, the keypad's Break goes off), end the
           picture's key wait, answer "Hit any key" and end the run; the
           picture is kalmeron-render's and never moves
  links:   #1,2,4,2,4 in the address types the entries for the visitor (the
           picture is kalmeron-render's, the address stays); a link with a
           refused number types up to it ("Redo from start" on the screen as
           the native program shows it), the visitor types on, and the
           address then holds their picture's link, in place; a link that
           is not five entries a prompt takes (#1,2,4, #abc, an entry of
           20,000 characters) types nothing and says what is wrong
  gallery: a thumbnail clicked (on the phone tapped) is a new history
           entry and a run typed as its link, whose picture is
           kalmeron-render's for the link's numbers; another followed from
           that picture draws its own; Back draws the first again
  poster:  the Poster button at scale 3 downloads kalmeron-render --scale 3's
           file for the picture's numbers byte for byte, with its progress
           shown, while the run on the page goes on untouched; where the
           memory for the poster's instance, or for its file in the page, is
           refused, the page says so and the run goes on; Stop ends a
           poster under way, and nothing is saved; a view whose scan ends
           in a run-time error gets the tool's file for it too
  runs:    100 runs in a row, each ended by the next one's start (Run again,
           the example link, a new hash) right after its fifth entry, while
           it draws or on its picture: every one starts, the last draws its
           picture, and the renderer's memory (its processes' resident
           memory, after garbage collection) after the last is within a few
           MB of that after the tenth, with one instance's memory alive
  movie:   a link opened, zoomed in once with the explorer's button, then
           the Movie button with 3 frames: the download is kalmeron-render
           --movie's GIF from the link's view to the zoomed one byte for
           byte, with its progress shown, the run on the page untouched;
           where no instance fits, the page says so; Stop ends a movie
           under way, and nothing is saved
  cannot run: a build that fails to load says so and how to serve the page
And once, whatever the build: the canvas's size at 1920x1080, 1366x625 (the
whole canvas and the controls without scrolling), 1366x768 (Fill: Crisp
would be under half the room) and 390x844, and the size button's choice
kept over a reload; the favicon
is the icon the native build drew (generated/kalmeron.png beside
kalmeron-render); the gallery's thumbnails, as served, are kalmeron-render's
pictures for their links' numbers, and the gallery is on the first screen
at 1920x1080, 1366x768 and 390x844 (there a row that scrolls sideways,
below the screen); the page's plane (plane.js) gives the rates and steps
that the arithmetic's definition gives, ties, negative steps and
subnormal rates among them, and writes singles with the fewest digits that
read back; the exploring rules (exploreRules.js) load with the page and
zoom as the independent model (tests/explore/) does; the page opened as a
file, and in a browser without WebAssembly, says why it cannot run and how
to serve it, with the controls that need a program off.
Usage: python3 webPageTest.py WEBDIR KALMERON-RENDER FRAMEDUMP"""
import asyncio
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.request
from fractions import Fraction

from browser import (CTRL, NAMED_KEYS, Browser, Failure, Session, canvasRgb, centreOf, keyOfChar, press,
                     serve, setViewport, tap, typeLine, waitFor)
from galleryViews import galleryViews, thumbnailFaults

ENTRIES = ['1', '2', '4', '2', '4']
# The service worker that would isolate a plain page: the one-thread cases'
# host has none, so that the page stays on the one-thread build.
WORKER = 'isolationWorker.js'


# The status line in the program's waits.
STATUS = {
    'picture': 'The picture is done: Break, then a key, ends the run. Explore it with the wheel or a drag.',
    'breakRecorded': 'Break is noted: a key now shows the report, and one more ends the run.',
    'idle': 'The picture is done: Break ends the run. Explore it with the wheel or a drag.',
    'broken': 'The run was broken off (*Break*): a key ends it.',
    'error': 'The program stopped with an error report: a key ends the run.',
}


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

    async def waitForStatus(self, name):
        async def said():
            return await self.session.evaluate("document.getElementById('status').textContent") == STATUS[name]
        try:
            await waitFor(f'the status "{STATUS[name]}"', said, 30)
        except Failure:
            shown = await self.session.evaluate("document.getElementById('status').textContent")
            raise Failure(f'the status line says "{shown}", not "{STATUS[name]}"')

    async def disabled(self, selector):
        return await self.session.evaluate(f"document.querySelector('{selector}').disabled")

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
    await page.waitForStatus('picture')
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
    await page.waitForStatus('idle')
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
    await page.waitForStatus('broken')
    if not await page.disabled('#break'):
        raise Failure('at "Hit any key" the Break button is on')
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
    # Each control once: the keypad's Break and Print Screen are not the bar's too.
    names = await page.session.evaluate('''[...document.querySelectorAll('#bar button, #keypad button')]
        .filter((e) => !e.closest('[hidden]') && e.getBoundingClientRect().width > 0)
        .map((e) => (e.getAttribute('aria-label') || e.textContent).split(':')[0].trim())''')
    if twice := sorted({name for name in names if names.count(name) > 1}):
        raise Failure(f'the phone shows these controls twice: {twice}')
    placeOfPicture = "JSON.stringify(document.getElementById('picture').getBoundingClientRect())"
    place = await page.session.evaluate(placeOfPicture)

    async def tapKey(key):
        await tap(page.session, f'#keypad [data-key="{key}"]')
    for entry in ENTRIES:
        for c in entry:
            await tapKey('Digit' + c)
        await tapKey('Enter')
    expectedRgb = renderedRgb(work, tools, ENTRIES)
    await expectPicture(page, expectedRgb, 'tapped')
    await page.waitForStatus('picture')

    async def stays(when):
        if (moved := await page.session.evaluate(placeOfPicture)) != place:
            raise Failure(f'{when} the picture moved from {place} to {moved}')
    await stays('at "done"')
    await tapKey('PrintScreen')  # the window's key: the program never sees it
    await checkDownload(page, 'kalmeron-0001.png', expectedRgb)
    # Break on the finished picture: acted on only once a key has ended its wait.
    await tapKey('Break')
    await page.waitForStatus('breakRecorded')
    if not await page.disabled('#keypad [data-key="Break"]'):
        raise Failure('with a break noted the keypad\'s Break is still on')
    await tapKey('Enter')
    await waitForReport(page, asciiGlyphs())
    await page.waitForStatus('broken')
    await stays('at the report')
    await endRun(page, lambda: tapKey('Digit0'))
    await checkEnded(page, expectedRgb)


async def reportCase(page, work, tools):
    for entry in ['-1', '2', '4', '2', '4']:
        await typeLine(page.session, entry)
    await page.waitForStatus('error')
    rows = await page.screenRows(asciiGlyphs())
    if not any('Subscript out of range' in row for row in rows):
        shown = ' | '.join(r for r in rows if r.strip('~'))
        raise Failure(f'the screen shows no "Subscript out of range": {shown}')


async def badLinkCase(page, work, tools):
    """Links that are not five entries a prompt takes: a message each, and
    the first prompt untouched."""
    firstPrompt = dumpedRgb(work, tools, [])
    for link, said in (('#1,2,4', 'it has 3 entries, not 5'),
                       ('#abc', 'it has 1 entry, not 5, and entry 1, "abc", is no number'),
                       ('#' + '1' * 20000 + ',2,4,2,4',
                        'entry 1 is 20000 characters long, and a prompt takes at most 255')):
        await page.session.call('Page.navigate', url=page.url + link)
        wanted = f'This link types nothing: {said}.'

        async def told():
            return await page.session.evaluate("document.getElementById('status').textContent") == wanted
        try:
            await waitFor(f'the message "{wanted}"', told, 30)
        except Failure:
            shown = await page.session.evaluate("document.getElementById('status').textContent")
            raise Failure(f'{link[:12]}: the status line says "{shown}", not "{wanted}"')
        await expectScreen(page, firstPrompt, f'{link[:12]}: the first prompt')
        await asyncio.sleep(0.3)  # a typing link would have typed its first keys
        if (difference := differingPixels(await canvasRgb(page.session), firstPrompt)) != 0:
            raise Failure(f'{link[:12]}: the first prompt changed in {difference} pixels: something was typed')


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


async def galleryCase(page, work, tools, picks, touch=False):
    links = await page.session.evaluate(
        "[...document.querySelectorAll('#gallery a')].map((a) => decodeURIComponent(a.hash.slice(1)))")
    if len(links) <= max(picks):
        raise Failure(f'the gallery holds {len(links)} views')
    history = await page.session.evaluate('history.length')
    for step, pick in enumerate(picks):
        selector = f'#gallery li:nth-child({pick + 1}) img'
        if touch:
            await tap(page.session, selector)
        else:
            x, y = await centreOf(page.session, selector)
            for kind, buttons in (('mousePressed', 1), ('mouseReleased', 0)):
                await page.session.call('Input.dispatchMouseEvent', type=kind, x=x, y=y, button='left',
                                        buttons=buttons, clickCount=1)
        await page.waitForRun()
        await expectPicture(page, renderedRgb(work, tools, links[pick].split(',')), f'the gallery\'s {links[pick]}')
        shown = await page.session.evaluate('decodeURIComponent(location.hash.slice(1))')
        if shown != links[pick] or await page.session.evaluate('history.length') != history + step + 1:
            raise Failure(f'after the gallery\'s {links[pick]} the address is #{shown}, or no history entry was added')
    if len(picks) > 1:
        navigation = await page.session.call('Page.getNavigationHistory')
        entry = navigation['entries'][navigation['currentIndex'] - 1]
        await page.session.call('Page.navigateToHistoryEntry', entryId=entry['id'])
        await page.waitForRun()
        await expectPicture(page, renderedRgb(work, tools, links[picks[-2]].split(',')), 'Back in the gallery')


# A view whose numbers are not all whole, so that the PNG's comment (the
# command line) has their shortest texts to agree on.
POSTER_ENTRIES = ['1', '-2.4', '3.1', '-2.6', '3.9']

# What the poster's state said while it drew, and its download's name.
WATCH_POSTER = '''(() => {
    window.posterTexts = [];
    const state = document.getElementById('posterState');
    new MutationObserver(() => posterTexts.push(state.textContent))
        .observe(state, { childList: true, characterData: true, subtree: true });
})()'''

# Devices that cannot hold what a poster needs, forced on the page: one
# whose memory has no room for another instance of the program, and one
# whose page can hold only the first 20 kB of the file (each allocation past
# it fails as a browser's does, with a RangeError).
NO_INSTANCE = '''(() => {
    window.realWasm = [WebAssembly.Memory, WebAssembly.instantiate, WebAssembly.instantiateStreaming];
    const refused = () => new RangeError('WebAssembly.instantiate(): Out of memory: cannot allocate Wasm memory');
    WebAssembly.Memory = function () { throw refused(); };
    WebAssembly.instantiate = WebAssembly.instantiateStreaming = () => Promise.reject(refused());
})()'''
NO_INSTANCE_UNDONE = '''[WebAssembly.Memory, WebAssembly.instantiate, WebAssembly.instantiateStreaming] = realWasm'''
SMALL_PAGE = '''(() => {
    const slice = Uint8Array.prototype.slice;
    window.realSlice = slice;
    let held = 0;
    Uint8Array.prototype.slice = function (...range) {
        const copy = slice.apply(this, range);
        if (this.length >= 1 << 24 && (held += copy.length) > 20000) throw new RangeError('Array buffer allocation failed');
        return copy;
    };
})()'''
SMALL_PAGE_UNDONE = 'Uint8Array.prototype.slice = realSlice'


def nativePoster(work, tools, entries, scale, status=0):
    path = os.path.join(work, f'poster-{scale}.png')
    run = subprocess.run([tools['render'], '--scale', str(scale), '-q', '-o', path, '--', *entries],
                         capture_output=True)
    if run.returncode != status:
        raise Failure(f'kalmeron-render --scale {scale} {" ".join(entries)} ended with {run.returncode}')
    with open(path, 'rb') as f:
        return f.read()


async def drawPoster(page, scale):
    """Draws the poster at `scale` with the page's controls and waits for it
    to end: how it went (kalmeronPoster.last())."""
    await page.session.evaluate(WATCH_POSTER)
    await page.session.evaluate(f"document.getElementById('posterScale').value = '{scale}'")
    await page.session.evaluate("window.posterBefore = kalmeronPoster.last()")
    await page.session.evaluate("document.getElementById('poster').click()")

    async def ended():
        return await page.session.evaluate('!kalmeronPoster.drawing() && kalmeronPoster.last() !== posterBefore')
    await waitFor(f'the end of the poster at scale {scale}', ended, 300)
    return await page.session.evaluate('kalmeronPoster.last()')


async def expectRunGoesOn(page, picture, what):
    if not await page.session.evaluate('kalmeronPage.ready()') or await canvasRgb(page.session) != picture:
        raise Failure(f'{what}: the run on the page did not go on untouched')


async def posterCase(page, work, tools):
    for entry in POSTER_ENTRIES:
        await typeLine(page.session, entry)
    picture = renderedRgb(work, tools, POSTER_ENTRIES)
    await expectPicture(page, picture, 'typed')
    shown = lambda: page.session.evaluate("document.getElementById('posterState').textContent")  # noqa: E731

    for force, undo, scale, what in ((NO_INSTANCE, NO_INSTANCE_UNDONE, 2, 'no room for an instance'),
                                     (SMALL_PAGE, SMALL_PAGE_UNDONE, 4, 'a page that holds 20 kB')):
        await page.session.evaluate(force)
        try:
            last = await drawPoster(page, scale)
        finally:
            await page.session.evaluate(undo)
        message = await shown()
        if not message.startswith('This device has not the memory for a poster') or last['status'] not in (-1, 3):
            raise Failure(f'{what}: the poster ended with {last}, the page says "{message}"')
        await expectRunGoesOn(page, picture, what)
    # Stop, once the poster shows progress: it ends, and nothing is saved.
    await page.session.evaluate("document.getElementById('posterScale').value = '8'")
    await page.session.evaluate("window.posterBefore = kalmeronPoster.last(); "
                                "document.getElementById('poster').click()")
    await waitFor('the poster\'s progress', lambda: page.session.evaluate(
        "/: \\d+ %$/.test(document.getElementById('posterState').textContent)"), 60)
    await page.session.evaluate("document.getElementById('poster').click()")
    await waitFor('the stopped poster\'s end', lambda: page.session.evaluate(
        '!kalmeronPoster.drawing() && kalmeronPoster.last() !== posterBefore'), 60)
    if (message := await shown()) != 'The poster was stopped.':
        raise Failure(f'a stopped poster says "{message}"')
    if os.listdir(page.downloads):
        raise Failure(f'a poster that did not fit, or was stopped, was downloaded: {os.listdir(page.downloads)}')

    last = await drawPoster(page, 3)
    if last['status'] != 0:
        raise Failure(f'the poster at scale 3 ended with {last}')
    path = os.path.join(page.downloads, last['name'])
    await waitFor(f'the download of {last["name"]}', lambda: asyncio.sleep(0, os.path.exists(path)), 30)
    with open(path, 'rb') as f:
        poster = f.read()
    native = nativePoster(work, tools, POSTER_ENTRIES, 3)
    if poster != native:
        raise Failure(f'{last["name"]} ({len(poster)} bytes) is not kalmeron-render --scale 3\'s file '
                      f'({len(native)} bytes)')
    texts = await page.session.evaluate('posterTexts')
    if not any(re.fullmatch(r'Poster ×3, 1920 × 1440: \d+ %', text) for text in texts):
        raise Failure(f'the poster showed no progress: {texts}')
    await expectRunGoesOn(page, picture, 'the poster')

    # A view whose scan ends in a run-time error: the tool writes the picture
    # drawn up to it (black), and so does the poster.
    entries = ['-1', '2', '4', '2', '4']
    await page.session.evaluate("document.getElementById('runAgain').click()")
    await page.waitForRun()
    for entry in entries:
        await typeLine(page.session, entry)
    await waitFor('the Poster button for the new view', lambda: page.session.evaluate(
        "!document.getElementById('poster').disabled"), 30)
    last = await drawPoster(page, 2)
    path = os.path.join(page.downloads, last['name'])
    await waitFor(f'the download of {last["name"]}', lambda: asyncio.sleep(0, os.path.exists(path)), 30)
    with open(path, 'rb') as f:
        if last['status'] != 1 or f.read() != nativePoster(work, tools, entries, 2, status=1):
            raise Failure(f'the poster of a scan that fails is not kalmeron-render\'s file: {last}')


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
async def movieCase(page, work, tools):
    await page.session.call('Page.navigate', url=page.url + '#' + ','.join(ENTRIES))
    await expectPicture(page, renderedRgb(work, tools, ENTRIES), 'the link')
    await waitFor('the explorer\'s rules', lambda: page.session.evaluate('kalmeronExploreRules.readout !== undefined'), 30)
    await page.session.evaluate("document.getElementById('zoomIn').click()")

    async def zoomed():
        return await page.session.evaluate(f'''location.hash !== '#{','.join(ENTRIES)}' &&
            !document.getElementById('movie').disabled && document.title === 'KALMERON - done' ''')
    await waitFor('the zoomed view', zoomed, 60)
    view = (await page.session.evaluate('decodeURIComponent(location.hash.slice(1))')).split(',')
    picture = renderedRgb(work, tools, view)
    await expectPicture(page, picture, 'zoomed in')
    shown = lambda: page.session.evaluate("document.getElementById('movieState').textContent")  # noqa: E731
    await page.session.evaluate(NO_INSTANCE)
    await page.session.evaluate("window.movieBefore = kalmeronMovie.last(); document.getElementById('movie').click()")
    await waitFor('the movie with no room', lambda: page.session.evaluate(
        '!kalmeronMovie.making() && kalmeronMovie.last() !== movieBefore'), 60)
    await page.session.evaluate(NO_INSTANCE_UNDONE)
    if not (await shown()).startswith('This device has not the memory for a movie'):
        raise Failure(f'with no room for an instance the page says "{await shown()}"')
    # Stop, once the movie shows progress: it ends, and nothing is saved.
    await page.session.evaluate("window.movieBefore = kalmeronMovie.last(); "
                                "document.getElementById('movieFrames').value = '120'; "
                                "document.getElementById('movie').click()")
    await waitFor('the movie\'s progress', lambda: page.session.evaluate(
        "/: \\d+ %$/.test(document.getElementById('movieState').textContent)"), 60)
    await page.session.evaluate("document.getElementById('movie').click()")
    await waitFor('the stopped movie\'s end', lambda: page.session.evaluate(
        '!kalmeronMovie.making() && kalmeronMovie.last() !== movieBefore'), 120)
    if (message := await shown()) != 'The movie was stopped.' or os.listdir(page.downloads):
        raise Failure(f'a stopped movie says "{message}"; the downloads: {os.listdir(page.downloads)}')
    await page.session.evaluate('''(() => {
        window.movieTexts = [];
        const state = document.getElementById('movieState');
        new MutationObserver(() => movieTexts.push(state.textContent))
            .observe(state, { childList: true, characterData: true, subtree: true });
        const frames = document.getElementById('movieFrames');
        frames.add(new Option('3 frames', '3'));
        frames.value = '3';
        document.getElementById('movie').click();
    })()''')
    await waitFor('the end of the movie', lambda: page.session.evaluate(
        '!kalmeronMovie.making() && kalmeronMovie.last().frames === 3'), 300)
    last = await page.session.evaluate('kalmeronMovie.last()')
    if last['status'] != 0 or last['first'] != ENTRIES or last['to'] != view:
        raise Failure(f'the movie from {ENTRIES} to {view} ended with {last}')
    path = os.path.join(page.downloads, last['name'])
    await waitFor(f'the download of {last["name"]}', lambda: asyncio.sleep(0, os.path.exists(path)), 30)
    native = os.path.join(work, 'movie.gif')
    fps = await page.session.evaluate('kalmeronMovie.fps')
    subprocess.run([tools['render'], '--movie', '--frames', '3', '--fps', str(fps), '--to', *view, '-q',
                    '-o', native, '--', *ENTRIES], check=True, capture_output=True)
    with open(path, 'rb') as saved, open(native, 'rb') as made:
        movie, expected = saved.read(), made.read()
    if movie != expected:
        raise Failure(f'{last["name"]} ({len(movie)} bytes) is not kalmeron-render --movie\'s file '
                      f'({len(expected)} bytes)')
    texts = await page.session.evaluate('movieTexts')
    if not any(re.fullmatch(r'Movie, 3 frames: \d+ %', text) for text in texts):
        raise Failure(f'the movie showed no progress: {texts}')
    await expectRunGoesOn(page, picture, 'the movie')


async def cannotRun(session, why, remedy='python3 -m http.server 8080'):
    """The page's message, with what to do; the controls that need a program off."""
    async def said():
        return await session.evaluate('''(() => {
            const box = document.getElementById('cannotRun');
            return box && !box.hidden ? box.textContent : '';
        })()''')
    text = await waitFor('the page to say it cannot run', said, 30)
    if why not in text or remedy not in text:
        raise Failure(f'the page says "{text}", not why ({why}) and what to do ({remedy})')
    on = await session.evaluate('''['runAgain', 'break', 'printscreen', 'keypadToggle']
        .filter((id) => !document.getElementById(id).disabled)''')
    if on:
        raise Failure(f'under the message these controls are still on: {on}')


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
    ('report', reportCase, {}),
    ('phone by taps alone', phoneCase, {'viewport': (390, 844, 3, True)}),
    ('link opened', linkCase, {'link': '#1,2,4,2,4', 'refusedAt': None, 'visitorTypes': [], 'opened': True}),
    ('link with a refused number followed', linkCase,
     {'link': '#1,2,4,two,4', 'refusedAt': 3, 'visitorTypes': ['2', '4'], 'opened': False}),
    ('links that are no five numbers', badLinkCase, {}),
    ('gallery: a view, another, then Back', galleryCase, {'picks': (1, 8), 'viewport': (1366, 768, 1, False)}),
    ('gallery on the phone by a tap', galleryCase, {'picks': (3,), 'touch': True, 'viewport': (390, 844, 3, True)}),
    ('poster', posterCase, {}),
    (f'{RUNS} runs in a row, memory flat', manyRunsCase, {}),
    ('movie', movieCase, {}),
]

# The canvas's CSS size for a viewport (width, height, device pixels a CSS
# pixel, touch): Crisp's whole multiples of 640x480 device pixels, or below
# one the largest 4:3 size that fits, a whole number of device pixels high;
# Fill's largest 4:3 size where Crisp would fill under half of that (1366x768:
# 640x480 of a room 1058 by 768).
SIZES = [((1920, 1080, 1, False), (1280, 960)), ((1366, 625, 1, False), (640, 480)),
         ((1366, 768, 1, False), (1024, 768)), ((390, 844, 3, True), (1168 / 3, 292))]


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
    failures += await sizeChoiceFailures(browser, url, work)
    if failures:
        raise Failure('; '.join(failures))


async def sizeChoiceFailures(browser, url, work):
    """At 1366x768 the size button switches Fill to Crisp, and a reload keeps it."""
    failures = []
    page = await openPage(browser, url, work, True, (1366, 768, 1, False))
    canvasSize = '''(() => { const r = document.getElementById('screen').getBoundingClientRect();
        return [r.width, r.height, document.getElementById('sizeToggle').getAttribute('aria-pressed')]; })()'''
    try:
        await page.session.evaluate("document.getElementById('sizeToggle').click()")
        if (size := await page.session.evaluate(canvasSize)) != [640, 480, 'false']:
            failures.append(f'1366x768: after the size button the canvas is {size}, not Crisp\'s 640x480')
        await page.session.call('Page.reload')
        await waitFor('the reloaded page', lambda: page.session.evaluate(
            "typeof kalmeronPage !== 'undefined' && kalmeronPage.ready()"), 60)
        if (size := await page.session.evaluate(canvasSize)) != [640, 480, 'false']:
            failures.append(f'1366x768: after a reload the canvas is {size}: the choice of Crisp was not kept')
        await page.session.evaluate("document.getElementById('sizeToggle').click()")
        if (size := await page.session.evaluate(canvasSize)) != [1024, 768, 'true']:
            failures.append(f'1366x768: the size button again gives {size}, not Fill\'s 1024x768')
    finally:
        await page.session.evaluate('localStorage.clear()')
        await page.session.close()
    return failures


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


async def galleryThumbnailsCase(url, work, render):
    base = url.rsplit('/', 1)[0] + '/'
    with urllib.request.urlopen(url) as answer:
        views = galleryViews(answer.read().decode())
    if not views or len({tuple(texts) for texts, _ in views}) != len(views):
        raise Failure(f'the gallery\'s views are none, or some twice: {views}')

    def fetched(src):
        path = os.path.join(work, 'thumbnail.png')
        with urllib.request.urlopen(base + src) as answer, open(path, 'wb') as out:
            out.write(answer.read())
        return path
    if faults := thumbnailFaults(views, fetched, render, work):
        raise Failure('; '.join(faults))


# The gallery on the first screen: its thumbnails loaded and, beside the
# screen, all of them in view; on the phone the screen first, then a row
# of them that scrolls sideways, its first few in view.
GALLERY_SIZES = [((1920, 1080, 1, False), True), ((1366, 768, 1, False), True), ((390, 844, 3, True), False)]


async def galleryShownCase(browser, url, work):
    failures = []
    for viewport, allInView in GALLERY_SIZES:
        page = await openPage(browser, url, work, True, viewport)
        try:
            async def loaded():
                return await page.session.evaluate(
                    "[...document.querySelectorAll('#gallery img')].every((i) => i.complete && i.naturalWidth)")
            await waitFor('the gallery\'s thumbnails', loaded, 30)
            facts = await page.session.evaluate('''(() => {
                const inView = (r) => r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
                const images = [...document.querySelectorAll('#gallery img')];
                const boxes = images.map((i) => i.getBoundingClientRect());
                const row = document.querySelector('#gallery ul');
                return { count: boxes.length, inView: boxes.filter(inView).length,
                         firstInView: boxes.length > 0 && inView(boxes[0]),
                         natural: images.every((i) => i.naturalWidth === 640 && i.naturalHeight === 480),
                         smallest: Math.min(...boxes.map((r) => r.width)),
                         sideways: row.scrollWidth > row.clientWidth,
                         screenFirst: document.getElementById('screen').getBoundingClientRect().bottom <= boxes[0].top };
            })()''')
            where = f'{viewport[0]}x{viewport[1]}'
            if not facts['natural']:
                failures.append(f'{where}: a thumbnail is not a 640x480 picture')
            if facts['smallest'] < 48:
                failures.append(f'{where}: a thumbnail is {facts["smallest"]} pixels wide')
            if allInView and facts['inView'] != facts['count']:
                failures.append(f'{where}: {facts["inView"]} of the {facts["count"]} thumbnails are in view')
            if not allInView and not (facts['firstInView'] and facts['inView'] >= 4 and facts['sideways']
                                      and facts['screenFirst']):
                failures.append(f'{where}: the gallery is no row below the screen that scrolls sideways with its '
                                f'first thumbnails in view: {facts}')
        finally:
            await page.session.close()
    if failures:
        raise Failure('; '.join(failures))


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


async def exploreRulesCase(browser, url, work):
    """The exploring rules load with the page and give the views the
    independent model gives (tests/explore/shortestDecimal.py)."""
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'explore'))
    import shortestDecimal as model
    generator = random.Random(28)
    gestures = [(generator.uniform(0, 640), generator.uniform(0, 480), 2.0 ** generator.uniform(-2, 6))
                for _ in range(20)]
    page = await openPage(browser, url, work, True)
    try:
        got = await page.session.evaluate(f'''kalmeronExploreRules.ready.then(() =>
            {json.dumps(gestures)}.map(([x, y, f]) => kalmeronExploreRules.zoom({json.dumps(ENTRIES)}, x, y, f)))''')
    finally:
        await page.session.close()
    wrong = [(g, view) for g, view in zip(gestures, got) if view != model.zoom(ENTRIES, *g)]
    if wrong:
        raise Failure(f'{len(wrong)} zooms differ from the model: {wrong[:3]}')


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
        await cannotRun(session, 'no WebAssembly', 'a browser that runs WebAssembly')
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
                                   ('gallery thumbnails', lambda: galleryThumbnailsCase(url, work, tools['render'])),
                                   ('gallery on the first screen', lambda: galleryShownCase(browser, url, work)),
                                   ('the plane as the program computes it', lambda: planeCase(browser, url, work)),
                                   ('the exploring rules with the page', lambda: exploreRulesCase(browser, url, work)),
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
