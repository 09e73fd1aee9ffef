"""The page's bundle (kalmeron-web-VERSION.tar.gz) as a host gets it,
unpacked and served in headless Chromium:
  contents:       the page's files (every file index.html names), the
                  service worker, LICENSE, NOTICES, the licence texts and a
                  README; nothing from the build; the gallery's thumbnails
                  are kalmeron-render's pictures for their links' numbers
  service worker: served by plain `python3 -m http.server` (no headers), the
                  page reloads once under its service worker, is then
                  cross-origin isolated, runs the threaded build and draws
                  kalmeron-render's picture for 1, 2, 4, 2, 4
  beside it:      a page beside the bundle's, with a picture from another
                  origin (no CORP header), loads it after a visit to the
                  kalmeron page under its service worker, whether that page
                  was opened at its own address or as the folder's index;
                  once the page and its worker are deleted from the host,
                  the next visit to its address unregisters the worker
  headers:        served with the two isolation headers, the threaded build
                  at once (no reload, no service worker) and the picture
  file://:        no service worker can run: the one-thread build is chosen;
                  its .wasm cannot load, and the page says to serve the
                  folder with `python3 -m http.server` (the bundle has no
                  tools/), with the controls that need a program off
Usage: python3 bundleTest.py BUNDLE.tar.gz KALMERON-RENDER"""
import asyncio
import os
import re
import shutil
import socket
import subprocess
import sys
import tarfile
import tempfile
import time
import urllib.request

from browser import Browser, Failure, Session, canvasRgb, serve, typeLine, waitFor
from galleryViews import galleryViews, thumbnailFaults

ENTRIES = ['1', '2', '4', '2', '4']
PAGE_FILES = {'index.html', 'page.js', 'isolationWorker.js', 'kalmeron.js', 'kalmeron.wasm', 'kalmeron.worker.js',
              'kalmeron-single.js', 'kalmeron-single.wasm', 'kalmeron-explore.js', 'kalmeron-explore.wasm',
              'exploreRules.js'}
OTHER_FILES = {'LICENSE', 'NOTICES', 'README.md', 'licenses/GPL-2', 'licenses/GPL-3', 'licenses/LGPL-3',
               'licenses/Apache-2.0'}
# What a build tree holds and a page never needs.
BUILD_FILES = re.compile(r'CMake|Makefile|\.cmake$|\.o$|\.a$|\.ninja|\.cpp$|\.h$|generated|layers')


def unpack(bundle, work):
    """The bundle's one folder, unpacked; its contents checked."""
    name = os.path.basename(bundle)[:-len('.tar.gz')]
    with tarfile.open(bundle) as archive:
        members = archive.getmembers()
        for member in members:
            if member.name != name and not member.name.startswith(name + '/'):
                raise Failure(f'{member.name} lies outside the bundle\'s folder {name}/')
            if not (member.isfile() or member.isdir()):
                raise Failure(f'{member.name} is neither a file nor a folder')
        archive.extractall(work, filter='data') if hasattr(tarfile, 'data_filter') else archive.extractall(work)
    files = {m.name[len(name) + 1:] for m in members if m.isfile()}
    if missing := (PAGE_FILES | OTHER_FILES) - files:
        raise Failure(f'the bundle lacks {sorted(missing)}')
    if strays := [f for f in files if BUILD_FILES.search(f)]:
        raise Failure(f'the bundle holds build files: {sorted(strays)}')
    folder = os.path.join(work, name)
    # Every file the page names is there.
    html = open(os.path.join(folder, 'index.html')).read()
    for named in re.findall(r'(?:src|href)="([^"#?:]+)"', html):
        if named not in files:
            raise Failure(f'index.html names {named}, which the bundle lacks')
    readme = open(os.path.join(folder, 'README.md')).read()
    for needed in ('Cross-Origin-Embedder-Policy: require-corp', 'isolationWorker.js', 'LGPL', 'KALMERON_WEB_DEPS',
                   'python3 -m http.server 8080'):
        if needed not in readme:
            raise Failure(f'the README does not mention {needed}')
    notices = open(os.path.join(folder, 'NOTICES')).read()
    for part in ('Unifont', 'Highway', 'libpng', 'zlib', 'giflib', 'GMP', 'MPFR', 'Emscripten'):
        if part not in notices:
            raise Failure(f'NOTICES says nothing of {part}')
    return folder


def freePort():
    with socket.socket() as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def plainServer(folder):
    """`python3 -m http.server` in the folder: no headers of its own."""
    port = freePort()
    server = subprocess.Popen([sys.executable, '-m', 'http.server', str(port), '--bind', '127.0.0.1'],
                              cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while True:
        try:
            urllib.request.urlopen(f'http://127.0.0.1:{port}/index.html').close()
            return server, port
        except OSError:
            if server.poll() is not None or time.monotonic() > deadline:
                server.kill()
                raise Failure('python3 -m http.server did not start')
            time.sleep(0.1)


async def pageState(session):
    """What the page says of itself; None while it is between documents."""
    try:
        return await session.evaluate('''({
            ready: typeof kalmeronPage !== 'undefined' && kalmeronPage.ready(),
            build: document.documentElement.dataset.build || '',
            isolated: self.crossOriginIsolated === true,
            controlled: !!(navigator.serviceWorker && navigator.serviceWorker.controller),
            navigation: (performance.getEntriesByType('navigation')[0] || {}).type || '',
            url: location.href})''')
    except Failure:
        return None


async def openBundle(browser, url, ready=True):
    session = await Session.open(browser.pageUrl())
    await session.call('Page.enable')
    await session.call('Page.navigate', url=url)

    async def chosen():
        state = await pageState(session)
        return state if state and state['build'] and (state['ready'] or not ready) else None
    return session, await waitFor('the page to choose a build' + (' and start it' if ready else ''), chosen, 60)


async def drawsThePicture(session, expectedRgb):
    for entry in ENTRIES:
        await typeLine(session, entry)

    async def done():
        return await session.evaluate('document.title') == 'KALMERON - done'
    await waitFor('"KALMERON - done"', done, 120)
    rgb = await canvasRgb(session)
    if rgb != expectedRgb:
        different = sum(1 for i in range(0, len(rgb), 3) if rgb[i:i + 3] != expectedRgb[i:i + 3])
        raise Failure(f'the canvas differs from kalmeron-render\'s picture in {different} pixels')


async def serviceWorkerCase(browser, folder, expectedRgb):
    server, port = plainServer(folder)
    try:
        session, state = await openBundle(browser, f'http://127.0.0.1:{port}/index.html')
        try:
            want = {'build': 'threaded', 'isolated': True, 'controlled': True, 'navigation': 'reload'}
            if {key: state[key] for key in want} != want:
                raise Failure(f'after its reload the page is {state}, not {want}')
            await drawsThePicture(session, expectedRgb)
        finally:
            await session.close()
    finally:
        server.terminate()
        server.wait(10)


OTHER_PAGE = '<!doctype html><title>other</title><img id="picture" src="{picture}">'


async def otherPageCase(browser, folder, expectedRgb):
    work = os.path.dirname(folder)  # beside the bundle's folder, the picture kalmeron-render drew
    picture = serve(work, isolated=False)  # another origin: another port
    try:
        for address in ('index.html', ''):
            host = tempfile.mkdtemp(dir=work, prefix='host-')
            shutil.copytree(folder, host, dirs_exist_ok=True)
            with open(os.path.join(host, 'other.html'), 'w') as page:
                page.write(OTHER_PAGE.format(picture=f'http://127.0.0.1:{picture.server_address[1]}/expected.png'))
            server, port = plainServer(host)
            try:
                await besideThePage(browser, host, f'http://127.0.0.1:{port}/', address)
            finally:
                server.terminate()
                server.wait(10)
    finally:
        picture.shutdown()


async def besideThePage(browser, host, origin, address):
    session, state = await openBundle(browser, origin + address)
    try:
        if not (state['isolated'] and state['controlled']):
            raise Failure(f'/{address}: the page is {state}, not isolated by its service worker')
        await otherPageLoads(session, origin + 'other.html', f'after /{address}')
        for name in ('index.html', 'isolationWorker.js'):
            os.remove(os.path.join(host, name))
        await session.call('Page.navigate', url=origin + address)
        await waitFor(f'/{address} deleted', lambda: session.evaluate("document.readyState === 'complete'"), 20)
        await otherPageLoads(session, origin + 'other.html', f'once /{address} is deleted')

        async def unregistered():
            return await session.evaluate('navigator.serviceWorker.getRegistrations().then((all) => all.length === 0)')
        await waitFor(f'the service worker of the deleted /{address} to unregister', unregistered, 20)
    finally:
        await session.close()


async def otherPageLoads(session, url, when):
    """The page beside the bundle's shows its cross-origin picture, and is not isolated."""
    await session.call('Page.navigate', url=url)

    async def settled():
        return await session.evaluate('''(() => {
            const image = document.getElementById('picture');
            return image && image.complete ? { width: image.naturalWidth, isolated: self.crossOriginIsolated } : null;
        })()''')
    shown = await waitFor(f'other.html {when}', settled, 20)
    if shown['width'] != 640 or shown['isolated']:
        raise Failure(f'other.html {when}: its cross-origin picture is {shown["width"]} pixels wide (0: blocked), '
                      f'and the page is {"" if shown["isolated"] else "not "}cross-origin isolated')


async def headersCase(browser, folder, expectedRgb):
    server = serve(folder, isolated=True)
    try:
        session, state = await openBundle(browser, f'http://127.0.0.1:{server.server_address[1]}/index.html')
        try:
            want = {'build': 'threaded', 'isolated': True, 'controlled': False, 'navigation': 'navigate'}
            if {key: state[key] for key in want} != want:
                raise Failure(f'served with the headers the page is {state}, not {want}')
            await drawsThePicture(session, expectedRgb)
        finally:
            await session.close()
    finally:
        server.shutdown()


async def fileCase(browser, folder, expectedRgb):
    session, state = await openBundle(browser, 'file://' + os.path.join(folder, 'index.html'), ready=False)
    try:
        if state['build'] != 'one-thread' or state['isolated']:
            raise Failure(f'opened as a file the page is {state}, not on the one-thread build')

        async def told():
            return await session.evaluate('''(() => {
                const box = document.getElementById('cannotRun');
                const on = ['runAgain', 'break', 'printscreen', 'keypadToggle']
                    .filter((id) => !document.getElementById(id).disabled);
                return box.hidden ? null : { text: box.textContent, on };
            })()''')
        told = await waitFor('the page to say it cannot run as a file', told, 30)
        if 'python3 -m http.server' not in told['text'] or 'serve-web' in told['text']:
            raise Failure(f'opened as a file the page says "{told["text"]}"')
        if told['on']:
            raise Failure(f'under the message these controls are still on: {told["on"]}')
    finally:
        await session.close()


CASES = [('service worker', serviceWorkerCase), ('beside it', otherPageCase), ('headers', headersCase),
         ('file://', fileCase)]


async def run(bundle, render, work):
    folder = unpack(bundle, work)
    views = galleryViews(open(os.path.join(folder, 'index.html')).read())
    if not views:
        raise Failure('the bundle\'s page has no gallery')
    if faults := thumbnailFaults(views, lambda src: os.path.join(folder, src), render, work):
        raise Failure('; '.join(faults))
    print('ok   contents', flush=True)
    expected = os.path.join(work, 'expected.png')
    subprocess.run([render, '-o', expected, *ENTRIES], check=True, capture_output=True)
    expectedRgb = subprocess.run(['convert', expected, '-depth', '8', 'rgb:-'], check=True,
                                 capture_output=True).stdout
    browser = Browser(work)
    failures = []
    try:
        for name, case in CASES:
            try:
                await case(browser, folder, expectedRgb)
                print(f'ok   {name}', flush=True)
            except Failure as failure:
                failures.append(f'{name}: {failure}')
                print(f'FAIL {name}: {failure}', flush=True)
    finally:
        browser.close()
    return failures


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    bundle, render = sys.argv[1:]
    if subprocess.run(['which', 'convert'], capture_output=True).returncode != 0:
        sys.exit('FAIL: convert is not installed (ImageMagick)')
    with tempfile.TemporaryDirectory(prefix='kalmeron-bundle-') as work:
        try:
            failures = asyncio.run(run(bundle, render, work))
        except Failure as failure:
            failures = [str(failure)]
    for failure in failures:
        print(f'FAIL: {failure}')
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
