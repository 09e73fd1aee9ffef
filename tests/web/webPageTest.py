"""The web page in headless Chromium, in both of its builds: the threaded one
(page served cross-origin isolated) and the one-thread one (plain page).
  picture: 1, 2, 4, 2, 4 typed; at "KALMERON - done" the canvas equals
           kalmeron-render's picture pixel for pixel; Print Screen (the key,
           then the button) downloads that picture as kalmeron-0001.png and
           kalmeron-0002.png, 16-colour indexed
  redo:    an entry that is no number gets "Redo from start", and the screen
           at the next prompts equals the native program's
  break:   Ctrl+Break (Ctrl+Pause) or the Break button during the scan ends
           the run before the picture is done, with "*Break*" and "Hit any
           key to return to system" on the screen; a key then ends the program
Usage: python3 webPageTest.py WEBDIR KALMERON-RENDER FRAMEDUMP"""
import asyncio
import os
import subprocess
import sys
import tempfile

from browser import (CTRL, NAMED_KEYS, Browser, Failure, Session, canvasRgb, keyOfChar, press, serve,
                     typeLine, waitFor)

ENTRIES = ['1', '2', '4', '2', '4']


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


class Page:
    def __init__(self, browser, session, url, downloads):
        self.browser, self.session, self.url, self.downloads = browser, session, url, downloads

    async def title(self):
        return await self.session.evaluate('document.title')

    async def terminal(self):
        return await self.session.evaluate("document.getElementById('terminal').textContent")

    async def waitForTitle(self, title, seconds=120):
        async def check():
            return await self.title() == title
        await waitFor(f'the title "{title}" (it is "{await self.title()}")', check, seconds)


async def openPage(browser, url, downloads, threads):
    session = await Session.open(browser.pageUrl())
    await session.call('Page.enable')
    await session.call('Page.setDownloadBehavior', behavior='allow', downloadPath=downloads)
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


async def pictureCase(page, work, tools):
    expected = os.path.join(work, 'expected.png')
    subprocess.run([tools['render'], '-o', expected, *ENTRIES], check=True, capture_output=True)
    expectedRgb = rgbOfPicture(expected)
    for entry in ENTRIES:
        await typeLine(page.session, entry)
    await page.waitForTitle('KALMERON - done')
    if (difference := differingPixels(await canvasRgb(page.session), expectedRgb)) != 0:
        raise Failure(f'the canvas differs from kalmeron-render\'s picture in {difference} pixels')
    await press(page.session, NAMED_KEYS['PrintScreen'])
    await checkDownload(page, 'kalmeron-0001.png', expectedRgb)
    await page.session.evaluate("document.getElementById('printscreen').click()")
    await checkDownload(page, 'kalmeron-0002.png', expectedRgb)
    if await canvasRgb(page.session) != expectedRgb:
        raise Failure('Print Screen changed the screen')


async def redoCase(page, work, tools):
    entries = ['1', 'x1', '2']
    expected = os.path.join(work, 'redo.ppm')
    subprocess.run([tools['frameDump'], expected, *entries], check=True, capture_output=True)
    expectedRgb = rgbOfPpm(expected)
    for entry in entries:
        await typeLine(page.session, entry)

    async def shown():
        return await canvasRgb(page.session) == expectedRgb
    try:
        await waitFor('the screen after the redo', shown, 30)
    except Failure:
        difference = differingPixels(await canvasRgb(page.session), expectedRgb)
        raise Failure(f'after "Redo from start" the canvas differs from the native frame in {difference} pixels')


async def breakCase(page, work, tools, how):
    # A picture that takes long enough that the break lands in its scan,
    # once the scan has drawn its first text row's height.
    entries = ['1', '-3', '5', '-3', '5']
    expected = os.path.join(work, 'break.png')
    subprocess.run([tools['render'], '-o', expected, *entries], check=True, capture_output=True)
    firstRows = rgbOfPicture(expected)[:640 * 16 * 3]
    for entry in entries:
        await typeLine(page.session, entry)

    async def scanning():
        return (await canvasRgb(page.session))[:len(firstRows)] == firstRows
    await waitFor('the scan to draw its first rows', scanning, 60)
    if how == 'keys':
        await press(page.session, NAMED_KEYS['Control'], CTRL)
        await press(page.session, NAMED_KEYS['Pause'], CTRL)
    else:
        await page.session.evaluate("document.getElementById('break').click()")

    glyphs = asciiGlyphs()

    async def reported():
        rows = screenText(await canvasRgb(page.session), glyphs)
        return rows if any('Hit any key to return to system' in row for row in rows) else None
    rows = await waitFor('"Hit any key to return to system" on the screen', reported, 60)
    if not any(row.startswith('*Break*') for row in rows):
        raise Failure('the screen shows no "*Break*" report: ' + ' | '.join(r for r in rows if r.strip('~')))
    if await page.title() == 'KALMERON - done':
        raise Failure('the picture was done before the break: it did not land in the scan')
    # A key returns to the system: the screen is given up, the program ends.
    # Keys typed before the program waits for one are dropped: type again.
    async def ended():
        await press(page.session, keyOfChar('q'))
        await asyncio.sleep(0.3)
        return 'the program has ended' in await page.terminal()
    await waitFor('the end of the program after a key', ended, 30)
    if await canvasRgb(page.session) != bytes(640 * 480 * 3):
        raise Failure('the screen still shows the picture after the end')


CASES = [
    ('picture', pictureCase, {}),
    ('redo', redoCase, {}),
    ('break by Ctrl+Pause', breakCase, {'how': 'keys'}),
    ('break by the button', breakCase, {'how': 'button'}),
]


async def run(webDir, tools, work):
    browser = Browser(work)
    failures = []
    try:
        for threads in (True, False):
            server = serve(webDir, isolated=threads)
            url = f'http://127.0.0.1:{server.server_address[1]}/index.html'
            build = 'threads' if threads else 'one thread'
            for name, case, options in CASES:
                downloads = tempfile.mkdtemp(dir=work, prefix='downloads-')
                page = None
                try:
                    page = await openPage(browser, url, downloads, threads)
                    await case(page, work, tools, **options)
                    print(f'ok   {build}: {name}', flush=True)
                except Failure as failure:
                    failures.append(f'{build}: {name}: {failure}')
                    print(f'FAIL {build}: {name}: {failure}', flush=True)
                finally:
                    if page:
                        await page.session.close()
            server.shutdown()
    finally:
        browser.close()
    return failures


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    webDir, render, frameDump = sys.argv[1:]
    for tool in ('convert', 'identify'):
        if subprocess.run(['which', tool], capture_output=True).returncode != 0:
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
