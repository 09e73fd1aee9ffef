"""tools/serve-web.py as a client and an attacker see it, over raw sockets:
  requests: a table of request lines and what each gets: the page's files
            with their types, no listing of a folder without an index, no
            file outside the folder through a link, 400 for a bad path; every
            answer with the isolation headers and nosniff, none a traceback
  crowd:    three times as many silent connections as it serves at a time;
            its threads stay bounded, and once they are dropped it answers
  limit:    the same under a descriptor limit of 64: no spinning, no
            traceback, and it answers again
  stalled:  300 clients that stop in the middle of their request's head;
            a normal request is answered at once beside them, and each of
            them is dropped once its head is past its deadline
  trickle:  a head that goes on arriving a byte at a time is dropped at its
            deadline all the same
Usage: python3 serveWebTest.py"""
import os
import resource
import socket
import subprocess
import sys
import tempfile
import time

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools', 'serve-web.py')
ISOLATION = {'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp',
             'x-content-type-options': 'nosniff'}


class Failure(Exception):
    pass


def makeFolder(work):
    """The served folder, with links in and out of it beside the page."""
    web = os.path.join(work, 'web')
    outside = os.path.join(work, 'outside')
    for folder in (web, outside, os.path.join(web, 'bare'), os.path.join(web, 'withIndex')):
        os.makedirs(folder)
    files = {'web/index.html': '<p>page', 'web/page.js': 'run()', 'web/kalmeron.wasm': '\0asm',
             'web/withIndex/index.html': '<p>inner', 'web/bare/notes.txt': 'notes',
             'outside/secret.txt': 'secret'}
    for name, text in files.items():
        with open(os.path.join(work, name), 'w') as f:
            f.write(text)
    os.symlink('page.js', os.path.join(web, 'alias.js'))
    os.symlink(os.path.join(outside, 'secret.txt'), os.path.join(web, 'secret.txt'))
    os.symlink('../outside', os.path.join(web, 'away'))
    return web


class Server:
    def __init__(self, folder, *options, descriptors=None):
        def limit():
            if descriptors:
                resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))
        self.process = subprocess.Popen([sys.executable, SERVER, '0', folder, *options], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, preexec_fn=limit)
        line = self.process.stdout.readline()
        if 'http://127.0.0.1:' not in line:
            self.process.kill()
            raise Failure(f'the server did not start: {line!r} {self.process.stderr.read()!r}')
        self.port = int(line.rsplit(':', 1)[1].strip('/\n'))

    def threads(self):
        with open(f'/proc/{self.process.pid}/status') as f:
            return int(next(line for line in f if line.startswith('Threads:')).split()[1])

    def cpuSeconds(self):
        with open(f'/proc/{self.process.pid}/stat') as f:
            fields = f.read().rsplit(')', 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')

    def stop(self):
        """Ends it; what it wrote to standard error."""
        self.process.terminate()
        _, errors = self.process.communicate(timeout=10)
        return errors

    def ask(self, request, timeout=10):
        """Status, headers (lower-case names) and body of one raw request."""
        with socket.create_connection(('127.0.0.1', self.port), timeout=timeout) as s:
            s.sendall(request.encode('latin-1'))
            data = b''
            while chunk := s.recv(65536):
                data += chunk
        if not data:
            raise Failure(f'{request!r}: the connection closed without an answer')
        head, _, body = data.partition(b'\r\n\r\n')
        lines = head.decode('latin-1').split('\r\n')
        if not lines[0].startswith('HTTP/1.'):
            raise Failure(f'{request!r}: no status line but {data[:60]!r}')
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(':')
            headers[name.strip().lower()] = value.strip()
        return int(lines[0].split()[1]), headers, body


def get(target, method='GET'):
    return f'{method} {target} HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n'


# (request, status, content type or None, body or None)
REQUESTS = [
    (get('/'), 200, 'text/html', b'<p>page'),
    (get('/page.js'), 200, 'text/javascript', b'run()'),
    (get('/page.js?v=2#top'), 200, 'text/javascript', b'run()'),
    (get('/kalmeron.wasm'), 200, 'application/wasm', b'\0asm'),
    (get('/page.js', 'HEAD'), 200, 'text/javascript', b''),
    (get('/page.js').replace('\r\n\r\n', '\r\nIf-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT\r\n\r\n'),
     304, None, b''),
    (get('/page.js').replace('\r\n\r\n', '\r\nIf-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT\r\n\r\n'),
     200, 'text/javascript', b'run()'),
    (get('/alias.js'), 200, 'text/javascript', b'run()'),  # a link that stays inside
    (get('/withIndex/'), 200, 'text/html', b'<p>inner'),
    (get('/withIndex'), 301, None, b''),
    (get('/bare/'), 404, None, None),  # no listing
    (get('/bare'), 404, None, None),
    (get('/bare/notes.txt'), 200, 'text/plain', b'notes'),
    (get('/missing.js'), 404, None, None),
    (get('/secret.txt'), 404, None, None),  # a link out of the folder
    (get('/away/secret.txt'), 404, None, None),  # through a linked folder
    (get('/a%00b'), 400, None, None),
    (get('/page.js%00.html'), 400, None, None),
    (get('/%ff'), 400, None, None),  # no UTF-8
    (get('/%ed%a0%80'), 400, None, None),  # a surrogate
    (get('/a%0d%0aSet-Cookie:x'), 400, None, None),
    (get('/../outside/secret.txt'), 400, None, None),
    (get('/%2e%2e/outside/secret.txt'), 400, None, None),
    (get('/bare/%2E'), 400, None, None),
    (get('http://127.0.0.1/page.js'), 400, None, None),
    (get('*', 'OPTIONS'), 501, None, None),
    (get('/page.js', 'POST'), 501, None, None),
    ('GET /a b HTTP/1.1\r\n\r\n', 400, None, None),  # a blank in the target
]


def checkRequests(server):
    failures = []
    for request, status, contentType, body in REQUESTS:
        line = request.split('\r\n')[0]
        try:
            got, headers, gotBody = server.ask(request)
        except (OSError, Failure) as e:
            failures.append(f'{line}: {e}')
            continue
        if got != status:
            failures.append(f'{line}: status {got}, not {status}')
        for name, value in ISOLATION.items():
            if headers.get(name) != value:
                failures.append(f'{line}: {name} is {headers.get(name)!r}')
        if contentType and not headers.get('content-type', '').startswith(contentType):
            failures.append(f'{line}: type {headers.get("content-type")!r}, not {contentType}')
        if body is not None and gotBody != body:
            failures.append(f'{line}: body {gotBody[:40]!r}')
        if b'secret' in gotBody or b'Traceback' in gotBody or b'<li>' in gotBody:
            failures.append(f'{line}: leaked {gotBody[:80]!r}')
    got, headers, _ = server.ask(get('/withIndex'))
    if headers.get('location') != '/withIndex/':
        failures.append(f'/withIndex redirects to {headers.get("location")!r}')
    return failures


def silentConnections(port, count):
    """Connections that send nothing, opened one after the other (a burst
    would overflow the queue of a server that accepts everything)."""
    sockets = []
    for _ in range(count):
        try:
            sockets.append(socket.create_connection(('127.0.0.1', port), timeout=3))
        except OSError as e:
            # Its queue holds more than the crowd: it should never be full.
            raise Failure(f'connection {len(sockets) + 1} of {count} not taken ({e})') from None
        time.sleep(0.005)
    return sockets


def checkCrowd(server, connections, silentFor):
    """`connections` is what the server serves at a time; three times as
    many connections stay silent. Returns the failures."""
    failures = []
    try:
        crowd = silentConnections(server.port, 3 * connections)
    except Failure as e:
        return [str(e)]
    # Over a few timeouts: connections refused by a full queue come back
    # within seconds, and each silent one is dropped after its timeout.
    cpu = server.cpuSeconds()
    watched = 3 * silentFor + 1
    threads = 0
    end = time.monotonic() + watched
    while time.monotonic() < end:
        threads = max(threads, server.threads())
        time.sleep(0.05)
    spent = server.cpuSeconds() - cpu
    if threads > connections + 2:
        failures.append(f'{threads} threads for {len(crowd)} silent connections (at most {connections} served)')
    if spent > 0.3 * watched:
        failures.append(f'{spent:.2f} s of processor in {watched} s of waiting for silent clients')
    # The crowd is dropped a batch a timeout; a request behind it is answered.
    start = time.monotonic()
    try:
        status, _, _ = server.ask(get('/page.js'), timeout=3 * silentFor + 10)
        if status != 200:
            failures.append(f'behind the crowd: status {status}')
    except (OSError, Failure) as e:
        failures.append(f'behind the crowd: no answer in {time.monotonic() - start:.1f} s ({e})')
    for s in crowd:
        s.close()
    return failures


def checkStalled(server, headTimeout):
    """300 clients stopped mid-head; returns the failures."""
    failures = []
    stalled = []
    try:
        for _ in range(300):
            s = socket.create_connection(('127.0.0.1', server.port), timeout=3)
            s.sendall(b'GET /page.js HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-')
            stalled.append(s)
        start = time.monotonic()
        try:
            status, _, body = server.ask(get('/'), timeout=10)
            took = time.monotonic() - start
            if status != 200 or body != b'<p>page':
                failures.append(f'beside them: status {status}, body {body[:40]!r}')
            if took > 2:
                failures.append(f'beside them, answered after {took:.1f} s')
        except (OSError, Failure) as e:
            failures.append(f'beside them: no answer in {time.monotonic() - start:.1f} s ({e})')
        if server.threads() > 2:
            failures.append(f'{server.threads()} threads for 300 stalled clients')
        # Past the deadline each is dropped, with at most a 408 and never the file.
        for s in stalled:
            s.settimeout(max(0.1, start + headTimeout + 5 - time.monotonic()))
            try:
                data = b''
                while chunk := s.recv(4096):
                    data += chunk
            except socket.timeout:
                failures.append(f'a stalled client still held {headTimeout + 5} s after it stopped')
                break
            except ConnectionResetError:
                data = b''
            if data and not data.startswith(b'HTTP/1.1 408 '):
                failures.append(f'a stalled client got {data[:40]!r}')
                break
    except OSError as e:
        failures.append(f'{len(stalled)} stalled clients, then {e}')
    finally:
        for s in stalled:
            s.close()
    return failures


def checkTrickle(server, headTimeout):
    """A head that never ends, a byte every quarter second; the failures."""
    start = time.monotonic()
    with socket.create_connection(('127.0.0.1', server.port), timeout=3) as s:
        s.sendall(b'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ')
        s.setblocking(False)
        data = b''
        while time.monotonic() - start < headTimeout + 3:
            try:
                s.send(b'a')
            except BlockingIOError:
                pass
            except OSError:
                break  # dropped
            try:
                chunk = s.recv(4096)
                if not chunk:
                    break
                data += chunk
            except BlockingIOError:
                pass
            except OSError:
                break
            time.sleep(0.25)
        else:
            return [f'a trickling head still held after {headTimeout + 3} s']
    took = time.monotonic() - start
    if took < headTimeout - 0.1:
        return [f'a trickling head dropped after {took:.1f} s, before its deadline of {headTimeout} s']
    if data and not data.startswith(b'HTTP/1.1 408 '):
        return [f'a trickling head got {data[:40]!r}']
    return []


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        folder = makeFolder(work)

        server = Server(folder)
        try:
            failures += [f'requests: {f}' for f in checkRequests(server)]
        finally:
            errors = server.stop()
        if errors:
            failures.append(f'requests: standard error says {errors[:400]!r}')

        server = Server(folder, '--timeout', '1', '--connections', '8')
        try:
            failures += [f'crowd: {f}' for f in checkCrowd(server, 8, 1)]
        finally:
            errors = server.stop()
        if errors:
            failures.append(f'crowd: standard error says {errors[:400]!r}')

        # 64 descriptors leave room for (64 - 16) / 2 connections.
        server = Server(folder, '--timeout', '1', descriptors=64)
        try:
            failures += [f'limit: {f}' for f in checkCrowd(server, 24, 1)]
        finally:
            errors = server.stop()
        if errors:
            failures.append(f'limit: standard error says {errors[:400]!r}')

        # The defaults, but for a deadline that keeps the test short.
        server = Server(folder, '--head-timeout', '2')
        try:
            failures += [f'stalled: {f}' for f in checkStalled(server, 2)]
            failures += [f'trickle: {f}' for f in checkTrickle(server, 2)]
        except Failure as e:
            failures.append(f'stalled: {e}')
        finally:
            errors = server.stop()
        if errors:
            failures.append(f'stalled: standard error says {errors[:400]!r}')

    for failure in failures:
        print(failure)
    print('FAILED' if failures else 'passed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
