#!/usr/bin/env python3
"""Serves a folder (default build-web/web) on 127.0.0.1 at PORT (default 8080)
with the two headers that make the page cross-origin isolated, so that it
gets shared memory and runs the program with threads.

Only files inside the folder are served, links followed included; a folder
without an index is not listed. A connection silent for --timeout seconds
is dropped, and so is one whose request head is not whole --head-timeout
seconds after its first byte. Connections are held by one event loop, so
that idle and slow ones cost a socket each and no thread; at most
--connections are held at a time (fewer when the descriptor limit leaves
room for fewer), and the rest wait to be accepted."""
import argparse
import asyncio
import email.utils
import errno
import html
import http
import http.server
import mimetypes
import os
import re
import resource
import socket
import sys
import traceback
import urllib.parse

# Per connection: its socket and, while it is sent, one open file. The rest
# of the process (standard streams, the listening socket, the selector) and
# a margin keep these.
RESERVED_DESCRIPTORS = 16
HEAD_LIMIT = 65536  # bytes of a request line and its headers
HEADER_LINES = 100
CHUNK = 256 * 1024  # bytes of a file sent before waiting for the client to take them
HEAD_END = re.compile(rb'\r?\n\r?\n')

EXTENSIONS = {**http.server.SimpleHTTPRequestHandler.extensions_map,
              '.js': 'text/javascript', '.wasm': 'application/wasm'}
ISOLATION_HEADERS = [('Cross-Origin-Opener-Policy', 'same-origin'),
                     ('Cross-Origin-Embedder-Policy', 'require-corp'),
                     ('Cache-Control', 'no-cache'), ('X-Content-Type-Options', 'nosniff')]


class BadPath(Exception):
    """A request target that names no file any client would ask for."""


class Dropped(Exception):
    """The client is dropped without an answer: it went away, or too slow."""


def localParts(target):
    """The path segments of a request target, decoded; BadPath for what is
    no plain absolute path of printable UTF-8 without dot segments."""
    path = target.split('?', 1)[0].split('#', 1)[0]
    if not path.startswith('/'):
        raise BadPath  # absolute-form or "*": nothing of a folder
    try:
        # The request line arrives as Latin-1 text: back to its bytes, then
        # the percent escapes, then UTF-8.
        decoded = urllib.parse.unquote_to_bytes(path.encode('latin-1')).decode('utf-8')
    except (UnicodeEncodeError, UnicodeDecodeError):
        raise BadPath from None
    if any(ord(c) < 0x20 or ord(c) == 0x7f for c in decoded):
        raise BadPath  # NUL among them, which no file name holds
    parts = [part for part in decoded.split('/') if part]
    if any(part in ('.', '..') for part in parts):
        raise BadPath  # a browser resolves these before it asks
    return parts


def contentType(path):
    base, extension = os.path.splitext(path)
    for key in (extension, extension.lower()):
        if key in EXTENSIONS:
            return EXTENSIONS[key]
    return mimetypes.guess_type(path)[0] or 'application/octet-stream'


def unchangedSince(headers, modified):
    """Whether the browser's copy (If-Modified-Since) is still good."""
    since = headers.get('if-modified-since')
    if not since or 'if-none-match' in headers:
        return False
    try:
        when = email.utils.parsedate_to_datetime(since)
    except (TypeError, IndexError, OverflowError, ValueError):
        return False
    return when.tzinfo is not None and int(modified) <= when.timestamp()


class Request:
    def __init__(self, method, target, version, headers):
        self.method, self.target, self.version, self.headers = method, target, version, headers

    def keepsAlive(self):
        tokens = {t.strip().lower() for t in self.headers.get('connection', '').split(',')}
        return self.version >= (1, 1) and 'close' not in tokens


class HttpError(Exception):
    def __init__(self, status, message=None):
        super().__init__(status)
        self.status = http.HTTPStatus(status)
        self.message = message or self.status.phrase


def parseHead(head):
    """A Request from the bytes of a head, or HttpError."""
    lines = head.decode('latin-1').split('\n')
    lines = [line[:-1] if line.endswith('\r') else line for line in lines]
    words = lines[0].split()
    if len(words) != 3:
        raise HttpError(400, f'Bad request syntax ({lines[0]!r})')
    method, target, versionText = words
    match = re.fullmatch(r'HTTP/(\d+)\.(\d+)', versionText)
    if not match:
        raise HttpError(400, f'Bad request version ({versionText!r})')
    version = (int(match[1]), int(match[2]))
    if version >= (2, 0):
        raise HttpError(505, f'Invalid HTTP version ({versionText})')
    headerLines = [line for line in lines[1:] if line]
    if len(headerLines) > HEADER_LINES:
        raise HttpError(431, 'Too many headers')
    headers = {}
    for line in headerLines:
        name, colon, value = line.partition(':')
        if not colon or not name or name != name.strip():
            raise HttpError(400, 'Bad header line')
        headers.setdefault(name.lower(), value.strip())
    return Request(method, target, version, headers)


class Connection:
    """One client's requests, one after the other, on its own streams."""

    def __init__(self, reader, writer, folder, timeout, headTimeout):
        self.reader, self.writer = reader, writer
        self.folder, self.timeout, self.headTimeout = folder, timeout, headTimeout
        self.buffered = b''

    async def serve(self):
        while True:
            try:
                head = await self.nextHead()
            except HttpError as e:
                await self.sendError(None, e)
                return
            if head is None:
                return
            try:
                request = parseHead(head)
            except HttpError as e:
                await self.sendError(None, e)
                return
            if request.method not in ('GET', 'HEAD'):
                await self.sendError(request, HttpError(501, f'Unsupported method ({request.method!r})'))
                return
            if not await self.answer(request) or not request.keepsAlive():
                return

    async def read(self, timeout):
        try:
            chunk = await asyncio.wait_for(self.reader.read(HEAD_LIMIT), timeout)
        except asyncio.TimeoutError:
            raise Dropped from None
        if not chunk:
            raise Dropped
        return chunk

    async def nextHead(self):
        """The next request's head, or None when the client is done. Idle
        between requests for --timeout; once a head has begun, it is whole
        within --head-timeout, however slowly its bytes trickle."""
        try:
            if not self.buffered.lstrip(b'\r\n'):
                self.buffered = await self.read(self.timeout)
            deadline = asyncio.get_running_loop().time() + self.headTimeout
            while True:
                self.buffered = self.buffered.lstrip(b'\r\n')  # blank lines before a request
                end = HEAD_END.search(self.buffered, 0, HEAD_LIMIT + 4)
                if end:
                    head, self.buffered = self.buffered[:end.start()], self.buffered[end.end():]
                    return head
                if len(self.buffered) > HEAD_LIMIT:
                    raise HttpError(431, 'Request head too long')
                left = deadline - asyncio.get_running_loop().time()
                if left <= 0:
                    raise HttpError(408)
                self.buffered += await self.read(left)
        except Dropped:
            return None

    def headBytes(self, status, headers):
        lines = [f'HTTP/1.1 {status.value} {status.phrase}',
                 f'Date: {email.utils.formatdate(usegmt=True)}']
        lines += [f'{name}: {value}' for name, value in headers + ISOLATION_HEADERS]
        return ('\r\n'.join(lines) + '\r\n\r\n').encode('latin-1', 'replace')

    async def send(self, data):
        self.writer.write(data)
        try:
            await asyncio.wait_for(self.writer.drain(), self.timeout)
        except asyncio.TimeoutError:
            raise Dropped from None

    async def sendError(self, request, error):
        body = (http.server.DEFAULT_ERROR_MESSAGE % {
            'code': error.status.value, 'message': html.escape(error.message, quote=False),
            'explain': html.escape(error.status.description, quote=False)}).encode('utf-8', 'replace')
        headers = [('Content-Type', 'text/html;charset=utf-8'), ('Content-Length', str(len(body))),
                   ('Connection', 'close')]
        if request and request.method == 'HEAD':
            body = b''
        await self.send(self.headBytes(error.status, headers) + body)

    def inside(self, path):
        root = os.path.realpath(self.folder)
        return os.path.commonpath([root, path]) == root

    async def answer(self, request):
        """Answers a GET or HEAD; whether the connection may go on."""
        try:
            parts = localParts(request.target)
        except BadPath:
            await self.sendError(request, HttpError(400, 'Bad path'))
            return False
        path = os.path.join(self.folder, *parts)
        if os.path.isdir(path):
            index = os.path.join(path, 'index.html')
            if not os.path.isfile(index):
                path = None  # never a listing
            elif not request.target.split('?', 1)[0].endswith('/'):
                # Relative links in the index resolve against the folder.
                location = '/' + '/'.join(urllib.parse.quote(p) for p in parts) + '/'
                await self.send(self.headBytes(http.HTTPStatus.MOVED_PERMANENTLY,
                                               [('Location', location), ('Content-Length', '0')]))
                return True
            else:
                path = index
        # Links are followed, but not out of the folder.
        real = os.path.realpath(path) if path else None
        if not real or not self.inside(real) or not os.path.isfile(real):
            await self.sendError(request, HttpError(404, 'File not found'))
            return False
        try:
            f = open(real, 'rb')
        except OSError:
            await self.sendError(request, HttpError(404, 'File not found'))
            return False
        with f:
            stat = os.fstat(f.fileno())
            if unchangedSince(request.headers, stat.st_mtime):
                await self.send(self.headBytes(http.HTTPStatus.NOT_MODIFIED, []))
                return True
            await self.send(self.headBytes(http.HTTPStatus.OK, [
                ('Content-Type', contentType(path)), ('Content-Length', str(stat.st_size)),
                ('Last-Modified', email.utils.formatdate(stat.st_mtime, usegmt=True))]))
            if request.method == 'GET':
                while chunk := f.read(CHUNK):
                    await self.send(chunk)
        return True


async def serveClient(sock, folder, timeout, headTimeout):
    try:
        reader, writer = await asyncio.open_connection(sock=sock, limit=HEAD_LIMIT)
    except OSError:
        sock.close()
        return
    try:
        await Connection(reader, writer, folder, timeout, headTimeout).serve()
        # What is left of the answer goes out before the end, but a client
        # that does not take it gets no longer than a silent one.
        writer.close()
        await asyncio.wait_for(writer.wait_closed(), timeout)
    except (Dropped, OSError, asyncio.TimeoutError):
        pass  # a client that went away or fell silent mid-answer is no fault here
    except Exception:
        traceback.print_exc()
    finally:
        writer.transport.abort()


async def serve(listener, folder, timeout, headTimeout, connections):
    """Accepts a connection only while fewer than `connections` are held, so
    that a crowd beyond them waits in the kernel's queue, and the loop never
    spins on a full descriptor table."""
    loop = asyncio.get_running_loop()
    slots = asyncio.Semaphore(connections)
    tasks = set()
    while True:
        await slots.acquire()
        try:
            sock, _ = await loop.sock_accept(listener)
        except OSError as e:
            slots.release()
            if e.errno in (errno.EMFILE, errno.ENFILE, errno.ENOBUFS, errno.ENOMEM):
                await asyncio.sleep(0.1)  # until a connection ends and gives its descriptor back
            continue
        task = asyncio.create_task(serveClient(sock, folder, timeout, headTimeout))
        tasks.add(task)

        def ended(task):
            tasks.discard(task)
            slots.release()
        task.add_done_callback(ended)


def connectionsAllowed(wanted):
    """As many of `wanted` as descriptors allow, the soft limit raised
    towards the hard one for them."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    needed = 2 * wanted + RESERVED_DESCRIPTORS
    if soft != resource.RLIM_INFINITY and soft < needed:
        raised = needed if hard == resource.RLIM_INFINITY else min(needed, hard)
        try:
            resource.setrlimit(resource.RLIMIT_NOFILE, (raised, hard))
            soft = raised
        except (ValueError, OSError):
            pass
    if soft == resource.RLIM_INFINITY:
        return wanted
    return max(1, min(wanted, (soft - RESERVED_DESCRIPTORS) // 2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('port', nargs='?', type=int, default=8080)
    parser.add_argument('folder', nargs='?', default='build-web/web')
    parser.add_argument('--timeout', type=float, default=20,
                        help='seconds a connection may stay silent (default %(default)s)')
    parser.add_argument('--head-timeout', type=float, default=5,
                        help="seconds a request's head may take from its first byte (default %(default)s)")
    parser.add_argument('--connections', type=int, default=1024,
                        help='connections held at a time (default %(default)s)')
    args = parser.parse_args()
    if not os.path.isdir(args.folder):
        sys.exit(f'serve-web.py: {args.folder} is no folder (build the page first)')
    if args.timeout <= 0 or args.head_timeout <= 0 or args.connections < 1:
        sys.exit('serve-web.py: --timeout, --head-timeout and --connections must be positive')
    connections = connectionsAllowed(args.connections)
    try:
        listener = socket.create_server(('127.0.0.1', args.port), backlog=128)  # a page's burst of files waits here
    except OSError as e:
        sys.exit(f'serve-web.py: port {args.port}: {e.strerror}')
    listener.setblocking(False)
    print(f'Serving {args.folder} on http://127.0.0.1:{listener.getsockname()[1]}/', flush=True)
    try:
        asyncio.run(serve(listener, args.folder, args.timeout, args.head_timeout, connections))
    except KeyboardInterrupt:
        pass  # Ctrl+C ends it at once, whatever the clients do


if __name__ == '__main__':
    main()
