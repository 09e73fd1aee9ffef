#!/usr/bin/env python3
"""Serves a folder (default build-web/web) on 127.0.0.1 at PORT (default 8080)
with the two headers that make the page cross-origin isolated, so that it
gets shared memory and runs the program with threads.

Only files inside the folder are served, links followed included; a folder
without an index is not listed. A connection silent for --timeout seconds
is dropped, and at most --connections are served at a time (fewer when the
descriptor limit leaves room for fewer); the rest wait to be accepted."""
import argparse
import email.utils
import errno
import functools
import http
import http.server
import os
import resource
import sys
import threading
import time
import urllib.parse

# Per connection: its socket and, while it is sent, one open file. The rest
# of the process (standard streams, the listening socket, the selector) and
# a margin keep these.
RESERVED_DESCRIPTORS = 16


class BadPath(Exception):
    """A request target that names no file any client would ask for."""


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


class IsolatingHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.js': 'text/javascript', '.wasm': 'application/wasm'}
    timeout = 20  # seconds a connection may stay silent; set from --timeout

    def end_headers(self):
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('X-Content-Type-Options', 'nosniff')
        super().end_headers()

    def inside(self, path):
        root = os.path.realpath(self.directory)
        return os.path.commonpath([root, path]) == root

    def send_head(self):
        try:
            parts = localParts(self.path)
        except BadPath:
            self.send_error(http.HTTPStatus.BAD_REQUEST, 'Bad path')
            return None
        path = os.path.join(self.directory, *parts)
        if os.path.isdir(path):
            index = os.path.join(path, 'index.html')
            if not os.path.isfile(index):
                path = None  # never a listing
            elif not self.path.split('?', 1)[0].endswith('/'):
                # Relative links in the index resolve against the folder.
                self.send_response(http.HTTPStatus.MOVED_PERMANENTLY)
                self.send_header('Location', '/' + '/'.join(urllib.parse.quote(p) for p in parts) + '/')
                self.send_header('Content-Length', '0')
                self.end_headers()
                return None
            else:
                path = index
        # Links are followed, but not out of the folder.
        real = os.path.realpath(path) if path else None
        if not real or not self.inside(real) or not os.path.isfile(real):
            self.send_error(http.HTTPStatus.NOT_FOUND, 'File not found')
            return None
        try:
            f = open(real, 'rb')
        except OSError:
            self.send_error(http.HTTPStatus.NOT_FOUND, 'File not found')
            return None
        try:
            stat = os.fstat(f.fileno())
            if self.unchangedSince(stat.st_mtime):
                f.close()
                self.send_response(http.HTTPStatus.NOT_MODIFIED)
                self.end_headers()
                return None
            self.send_response(http.HTTPStatus.OK)
            self.send_header('Content-Type', self.guess_type(path))
            self.send_header('Content-Length', str(stat.st_size))
            self.send_header('Last-Modified', self.date_time_string(stat.st_mtime))
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise

    def unchangedSince(self, modified):
        """Whether the browser's copy (If-Modified-Since) is still good."""
        since = self.headers.get('If-Modified-Since')
        if not since or 'If-None-Match' in self.headers:
            return False
        try:
            when = email.utils.parsedate_to_datetime(since)
        except (TypeError, IndexError, OverflowError, ValueError):
            return False
        return when.tzinfo is not None and int(modified) <= when.timestamp()

    def list_directory(self, path):
        self.send_error(http.HTTPStatus.NOT_FOUND, 'File not found')
        return None

    def log_message(self, *args):
        pass


class BoundedServer(http.server.ThreadingHTTPServer):
    """One thread a connection, at most `connections` at a time: a
    connection is accepted only when a slot is free, so that a crowd of
    stuck clients waits in the kernel's queue instead of in threads, and the
    accept loop never spins on a full descriptor table."""
    request_queue_size = 128  # a page's burst of files waits here
    block_on_close = False  # Ctrl+C ends it at once, whatever the clients do

    def __init__(self, address, handler, connections):
        self.slots = threading.BoundedSemaphore(connections)
        super().__init__(address, handler)

    def get_request(self):
        self.slots.acquire()
        try:
            return super().get_request()
        except OSError as e:
            self.slots.release()
            if e.errno in (errno.EMFILE, errno.ENFILE, errno.ENOBUFS, errno.ENOMEM):
                time.sleep(0.1)  # until a connection ends and gives its descriptor back
            raise

    def shutdown_request(self, request):
        # Once for every accepted connection, however its serving ended.
        try:
            super().shutdown_request(request)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        # A client that went away or fell silent mid-answer is no fault here.
        if isinstance(sys.exc_info()[1], OSError):
            return
        super().handle_error(request, client_address)


def connectionsAllowed(wanted):
    soft, _ = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft == resource.RLIM_INFINITY:
        return wanted
    return max(1, min(wanted, (soft - RESERVED_DESCRIPTORS) // 2))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('port', nargs='?', type=int, default=8080)
    parser.add_argument('folder', nargs='?', default='build-web/web')
    parser.add_argument('--timeout', type=float, default=IsolatingHandler.timeout,
                        help='seconds a connection may stay silent (default %(default)s)')
    parser.add_argument('--connections', type=int, default=64,
                        help='connections served at a time (default %(default)s)')
    args = parser.parse_args()
    if not os.path.isdir(args.folder):
        sys.exit(f'serve-web.py: {args.folder} is no folder (build the page first)')
    if args.timeout <= 0 or args.connections < 1:
        sys.exit('serve-web.py: --timeout and --connections must be positive')
    handler = type('Handler', (IsolatingHandler,), {'timeout': args.timeout})
    connections = connectionsAllowed(args.connections)
    with BoundedServer(('127.0.0.1', args.port), functools.partial(handler, directory=args.folder),
                       connections) as server:
        print(f'Serving {args.folder} on http://127.0.0.1:{server.server_address[1]}/', flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == '__main__':
    main()
