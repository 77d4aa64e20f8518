# A slow and flaky HTTP service for the network service's tests: binds 127.0.0.1 on a free port, prints the
# port on the first line of stdout and serves until killed, on kept-alive connections (HTTP/1.1).
# Every request is counted under its "X-Action" header. Every third counted request is read whole and
# then its connection is dropped without an answer; the others are answered after a short wait with
# "done N" (N: the arrivals of that action so far).
#   GET /arrivals    one line "ACTION COUNT" per action, not counted itself
import http.server
import os
import sys
import threading
import time

lock = threading.Lock()
arrivals = {}
counted = [0]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def _reply(self, data):
        self.send_response(200)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def _serve(self):
        length = int(self.headers.get('Content-Length') or 0)
        if length:
            self.rfile.read(length)
        if self.path == '/arrivals':
            with lock:
                lines = ''.join('%s %d\n' % item for item in sorted(arrivals.items()))
            self._reply(lines.encode())
            return
        action = self.headers.get('X-Action', '')
        with lock:
            counted[0] += 1
            drop = counted[0] % 3 == 0
            arrivals[action] = arrivals.get(action, 0) + 1
            seen = arrivals[action]
        time.sleep(0.2)
        if drop:
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self._reply(('done %d\n' % seen).encode())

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
