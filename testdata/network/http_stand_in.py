# A small HTTP server for the network service's tests: binds 127.0.0.1 on a free
# port, prints the port on the first line of stdout and serves until killed.
# An optional argument names a folder whose files /files/NAME serves.
#   /echo            the request as text lines: method, headers, form fields, body
#   /to?url=U        302 to U (with a body that must not reach the caller)
#   /relative        302 to "echo" (a target without scheme and host)
#   /self            302 to itself
#   /chain/N         N redirects (relative), then "end of chain"
#   /status/404      404 with the page "no such page"
#   /silent          reads the request and never answers
#   /bytes/N         N bytes of a fixed pattern
#   /upload          the multipart parts as text lines, read by python's email parser
#   /action          counted under its "X-Action" header; every third counted request is read whole and its
#                    connection dropped without an answer, the others answered after 0.2 s with "done N"
#                    (N: the arrivals of that action so far)
#   /arrivals        one line "ACTION COUNT" per action counted by /action
import email.parser
import email.policy
import http.server
import os
import sys
import threading
import time
import urllib.parse

actions_lock = threading.Lock()
arrivals = {}
counted = [0]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def _body(self):
        length = int(self.headers.get('Content-Length') or 0)
        return self.rfile.read(length) if length else b''

    def _reply(self, status, data, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def _serve(self):
        body = self._body()
        url = urllib.parse.urlsplit(self.path)
        path, query = url.path, urllib.parse.parse_qs(url.query)
        if path == '/echo':
            lines = ['method=' + self.command]
            for name, value in self.headers.items():
                lines.append('header:%s=%s' % (name, value))
            if self.headers.get('Content-Type', '').startswith('application/x-www-form-urlencoded'):
                for key, value in urllib.parse.parse_qsl(body.decode(), keep_blank_values=True):
                    lines.append('form:%s=%s' % (key, value))
            lines.append('body=' + body.decode('utf-8', 'replace'))
            self._reply(200, ('\n'.join(lines) + '\n').encode())
        elif path == '/to':
            self._reply(302, b'redirect page', [('Location', query['url'][0])])
        elif path == '/relative':
            self._reply(302, b'redirect page', [('Location', 'echo')])
        elif path == '/self':
            self._reply(302, b'', [('Location', self.path)])
        elif path.startswith('/chain/'):
            n = int(path[len('/chain/'):])
            if n > 0:
                self._reply(302, b'hop', [('Location', '/chain/%d' % (n - 1))])
            else:
                self._reply(200, b'end of chain')
        elif path == '/status/404':
            self._reply(404, b'no such page')
        elif path == '/silent':
            time.sleep(60)
        elif path.startswith('/bytes/'):
            n = int(path[len('/bytes/'):])
            pattern = bytes(range(251))
            self._reply(200, (pattern * (n // 251 + 1))[:n])
        elif path.startswith('/files/') and len(sys.argv) > 1:
            name = os.path.basename(path[len('/files/'):])
            try:
                with open(os.path.join(sys.argv[1], name), 'rb') as f:
                    self._reply(200, f.read())
            except OSError:
                self._reply(404, b'no such file')
        elif path == '/upload':
            head = 'Content-Type: %s\r\n\r\n' % self.headers['Content-Type']
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head.encode() + body)
            lines = []
            for part in message.iter_parts():
                lines.append('part type=%s name=%s filename=%s content=%s' % (
                    part.get_content_type(), part.get_param('name', header='content-disposition'),
                    part.get_filename(), part.get_payload(decode=True).decode('utf-8', 'replace')))
            self._reply(200, ('\n'.join(lines) + '\n').encode())
        elif path == '/action':
            action = self.headers.get('X-Action', '')
            with actions_lock:
                counted[0] += 1
                drop = counted[0] % 3 == 0
                arrivals[action] = arrivals.get(action, 0) + 1
                seen = arrivals[action]
            time.sleep(0.2)
            if drop:
                self.close_connection = True
                self.connection.shutdown(2)
                return
            self._reply(200, ('done %d\n' % seen).encode())
        elif path == '/arrivals':
            with actions_lock:
                lines = ''.join('%s %d\n' % item for item in sorted(arrivals.items()))
            self._reply(200, lines.encode())
        else:
            self._reply(400, b'unknown path')

    do_GET = _serve
    do_POST = _serve


def _end_with_parent():
    # The test holds our stdin; when it ends, however it ends, so do we.
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=_end_with_parent, daemon=True).start()
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
