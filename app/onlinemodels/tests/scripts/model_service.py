# A stand-in for the online model service: binds 127.0.0.1 on a free port, prints the port on the first
# line of stdout and serves until killed, or until the process that started it is gone (a test binary that
# crashed must not leave it holding the test's output pipe).
#   model_service.py CONFIG LOG FOLDER
# CONFIG (JSON, read again for every request) maps "METHOD /path" (path without query) to a reply
# {"status": 200, "body": "text"} or {"file": "name in FOLDER"} or {"size": N} (N bytes of "x") or
# {"drop": true} (the connection closes without an answer), "delay": seconds before the answer; {"sequence": [reply, ...]} answers the n-th
# request with the n-th reply (the last one repeats). "token": every request but the token request must
# carry "Bearer <token>" or is answered 401; the token request must carry the client credential.
# Every request is appended to LOG as one JSON line: method, path, query and form pairs (parse_qsl, in
# order), the Authorization header, the content type, the body text, and for multipart bodies (python's
# email parser) each part's name, file name, content type, size and sha1 (files are kept in FOLDER).
import email.parser
import email.policy
import hashlib
import http.server
import json
import os
import socketserver
import sys
import threading
import time
import urllib.parse

CONFIG, LOG, FOLDER = sys.argv[1], sys.argv[2], sys.argv[3]
CREDENTIAL = 'Basic c2FtcGxlOnZhbHVlcQ=='
counts = {}
lock = threading.Lock()


def multipart(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b'Content-Type: ' + content_type.encode() + b'\r\n\r\n' + body)
    parts = []
    for index, part in enumerate(message.iter_parts()):
        data = part.get_payload(decode=True) or b''
        entry = {'name': part.get_param('name', header='content-disposition'),
                 'filename': part.get_filename(), 'content_type': part.get_content_type(),
                 'size': len(data), 'sha1': hashlib.sha1(data).hexdigest()}
        if part.get_content_type() == 'application/json':
            entry['text'] = data.decode('utf-8', 'replace')
        else:
            name = os.path.join(FOLDER, 'uploaded_%d_%d.stl' % (os.getpid(), len(os.listdir(FOLDER))))
            with open(name, 'wb') as f:
                f.write(data)
            entry['saved'] = name
        parts.append(entry)
    return parts


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def _serve(self):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length else b''
        # Split by hand: urlsplit reads a path that starts with "//" as a host.
        path, _, query = self.path.partition('?')
        content_type = self.headers.get('Content-Type', '')
        record = {'method': self.command, 'path': path,
                  'query': urllib.parse.parse_qsl(query, keep_blank_values=True),
                  'authorization': self.headers.get('Authorization'), 'content_type': content_type}
        if content_type.startswith('application/x-www-form-urlencoded'):
            record['form'] = urllib.parse.parse_qsl(body.decode(), keep_blank_values=True)
        elif content_type.startswith('multipart/'):
            record['parts'] = multipart(content_type, body)
        else:
            record['body'] = body.decode('utf-8', 'replace')
        with open(CONFIG) as f:
            config = json.load(f)
        key = self.command + ' ' + path
        with lock:
            with open(LOG, 'a') as f:
                f.write(json.dumps(record) + '\n')
            count = counts.get(key, 0)
            counts[key] = count + 1
        token = config.get('token')
        if path.endswith('/Token'):
            allowed = record['authorization'] == CREDENTIAL
        else:
            allowed = token is None or record['authorization'] == 'Bearer ' + token
        reply = config.get('routes', {}).get(key, {'status': 404, 'body': 'no such page'})
        if 'sequence' in reply:
            reply = reply['sequence'][min(count, len(reply['sequence']) - 1)]
        if not allowed:
            reply = {'status': 401, 'body': '{"error_description":"not authorised"}'}
        if 'delay' in reply:
            time.sleep(reply['delay'])
        if reply.get('drop'):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if 'file' in reply:
            with open(os.path.join(FOLDER, reply['file']), 'rb') as f:
                data = f.read()
        elif 'size' in reply:
            data = b'x' * reply['size']
        else:
            data = reply.get('body', '').encode()
        self.send_response(reply.get('status', 200))
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_GET = _serve
    do_POST = _serve


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def _end_with_parent(parent):
    while os.getppid() == parent:
        time.sleep(0.2)
    os._exit(0)


server = Server(('127.0.0.1', 0), Handler)
threading.Thread(target=_end_with_parent, args=(os.getppid(),), daemon=True).start()
print(server.server_address[1], flush=True)
server.serve_forever()
