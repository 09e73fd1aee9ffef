"""Headless Chromium driven through the DevTools protocol: a page served
from a folder (with or without the headers that isolate it), keys typed
into it, expressions evaluated in it, downloads into a folder."""
import asyncio
import base64
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import tempfile
import threading
import urllib.request

import websockets

CHROMIUM = shutil.which('chromium') or '/usr/bin/chromium'


class Failure(Exception):
    pass


def serve(folder, isolated, missing=()):
    """An HTTP server for `folder` on a free port of 127.0.0.1, in a thread;
    the files named in `missing` are answered 404, as if the host had none."""
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                          '.js': 'text/javascript', '.wasm': 'application/wasm'}

        def send_head(self):
            if os.path.basename(self.path.split('?')[0]) in missing:
                self.send_error(404)
                return None
            return super().send_head()

        def end_headers(self):
            if isolated:
                self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
                self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
            super().end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class Browser:
    def __init__(self, work):
        if not os.access(CHROMIUM, os.X_OK):
            raise Failure('chromium is not installed (tools/install-deps.sh web)')
        self.profile = tempfile.mkdtemp(dir=work, prefix='profile-')
        self.process = subprocess.Popen(
            [CHROMIUM, '--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
             '--no-default-browser-check', '--mute-audio', '--remote-debugging-port=0',
             f'--user-data-dir={self.profile}', 'about:blank'],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for line in self.process.stderr:
            found = re.search(r'DevTools listening on (ws://\S+)', line)
            if found:
                self.browserUrl = found.group(1)
                break
        else:
            raise Failure('chromium did not start its DevTools endpoint')
        threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()
        self.port = int(re.search(r':(\d+)/', self.browserUrl).group(1))

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)

    def rendererMemory(self):
        """The resident memory of the browser's renderer processes (its
        pages', their web workers' threads among them), in MB."""
        children = {}
        for entry in os.listdir('/proc'):
            try:
                with open(f'/proc/{entry}/stat') as stat:
                    parent = int(stat.read().rsplit(')', 1)[1].split()[1])
                children.setdefault(parent, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
        total, waiting = 0, [self.process.pid]
        while waiting:
            pid = waiting.pop()
            waiting += children.get(pid, [])
            try:
                with open(f'/proc/{pid}/cmdline') as command:
                    if '--type=renderer' not in command.read():
                        continue
                with open(f'/proc/{pid}/status') as status:
                    total += next(int(line.split()[1]) for line in status if line.startswith('VmRSS:'))
            except (OSError, StopIteration):
                pass  # ended meanwhile
        return total / 1024

    def pageUrl(self):
        with urllib.request.urlopen(f'http://127.0.0.1:{self.port}/json/list') as answer:
            pages = [t for t in json.load(answer) if t['type'] == 'page']
        return pages[0]['webSocketDebuggerUrl']


class Session:
    """One DevTools connection; `call` sends a command and waits for its answer."""
    def __init__(self, socket):
        self.socket = socket
        self.next = 0
        self.waiting = {}
        self.reader = asyncio.ensure_future(self.read())

    @classmethod
    async def open(cls, url):
        return cls(await websockets.connect(url, max_size=None))

    async def read(self):
        async for message in self.socket:
            answer = json.loads(message)
            future = self.waiting.pop(answer.get('id'), None)
            if future and not future.done():
                future.set_result(answer)

    async def call(self, method, **params):
        self.next += 1
        future = asyncio.get_running_loop().create_future()
        self.waiting[self.next] = future
        await self.socket.send(json.dumps({'id': self.next, 'method': method, 'params': params}))
        answer = await asyncio.wait_for(future, 60)
        if 'error' in answer:
            raise Failure(f'{method}: {answer["error"]}')
        return answer['result']

    async def evaluate(self, expression):
        result = await self.call('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in result:
            raise Failure(f'{expression}: {result["exceptionDetails"]}')
        return result['result'].get('value')

    async def close(self):
        await self.socket.close()
        self.reader.cancel()


# The keys the tests type: DOM code, key, Windows virtual key code.
NAMED_KEYS = {
    'Enter': ('Enter', 'Enter', 13, '\r'), 'Backspace': ('Backspace', 'Backspace', 8, ''),
    'Pause': ('Pause', 'Pause', 19, ''), 'ScrollLock': ('ScrollLock', 'ScrollLock', 145, ''),
    'PrintScreen': ('PrintScreen', 'PrintScreen', 44, ''), 'Control': ('ControlLeft', 'Control', 17, ''),
}
CTRL = 2


def keyOfChar(c):
    if c.isdigit():
        return (f'Digit{c}', c, ord(c), c)
    if c.isalpha():
        return (f'Key{c.upper()}', c, ord(c.upper()), c)
    return {'-': ('Minus', '-', 189, '-'), '.': ('Period', '.', 190, '.')}[c]


async def press(page, key, modifiers=0):
    code, name, virtual, text = key
    down = dict(type='keyDown' if text else 'rawKeyDown', code=code, key=name,
                windowsVirtualKeyCode=virtual, modifiers=modifiers)
    if text and not modifiers:
        down['text'] = text
    await page.call('Input.dispatchKeyEvent', **down)
    await page.call('Input.dispatchKeyEvent', type='keyUp', code=code, key=name,
                    windowsVirtualKeyCode=virtual, modifiers=modifiers)


async def typeLine(page, text):
    for c in text:
        await press(page, keyOfChar(c))
    await press(page, NAMED_KEYS['Enter'])


async def waitFor(what, check, seconds):
    """Polls `check` (a coroutine function) until it returns something true."""
    deadline = asyncio.get_running_loop().time() + seconds
    while True:
        value = await check()
        if value:
            return value
        if asyncio.get_running_loop().time() > deadline:
            raise Failure(f'gave up waiting for {what} after {seconds} s')
        await asyncio.sleep(0.05)


async def canvasRgb(page, canvas='screen'):
    """A canvas's 640x480 backing store as RGB bytes: by default the
    program's screen."""
    data = await page.evaluate('''(() => {
        const c = document.getElementById(CANVAS);
        const rgba = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const rgb = new Uint8Array(rgba.length / 4 * 3);
        for (let i = 0, j = 0; i < rgba.length; i += 4) {
            rgb[j++] = rgba[i]; rgb[j++] = rgba[i + 1]; rgb[j++] = rgba[i + 2];
        }
        let s = '';
        for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
        return [c.width, c.height, btoa(s)];
    })()'''.replace('CANVAS', json.dumps(canvas)))
    width, height, encoded = data
    if (width, height) != (640, 480):
        raise Failure(f'the canvas is {width}x{height}')
    return base64.b64decode(encoded)


async def setViewport(page, width, height, scale=1, touch=False):
    """The page's viewport in CSS pixels, `scale` device pixels each; with
    `touch`, a phone's: a mobile viewport and a touch screen, no mouse."""
    await page.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=scale,
                    mobile=touch)
    await page.call('Emulation.setTouchEmulationEnabled', enabled=touch, maxTouchPoints=5 if touch else 1)


async def centreOf(page, selector):
    """The centre of the element `selector` names, in CSS pixels of the viewport."""
    box = await page.evaluate(f'''(() => {{
        const r = document.querySelector({json.dumps(selector)}).getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
    }})()''')
    return box[0], box[1]


async def tap(page, selector):
    """A finger's tap on the middle of an element."""
    x, y = await centreOf(page, selector)
    await page.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': x, 'y': y}])
    await page.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])
