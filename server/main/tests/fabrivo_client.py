"""The main program's side of the link to Fabrivo: two pipes, length-prefixed JSON frames.

FabrivoClient(path) starts the server with the read end of the first pipe and the write end of the
second as its arguments 1 and 2 (after `interpreter`, for a script), reads its frames on a thread of its own and its standard output
into a list.
"""
import json
import os
import queue
import struct
import subprocess
import threading
import time


def frame(name, parameters=None):
    body = {"name": name}
    if parameters is not None:
        body["parameters"] = parameters
    text = json.dumps({"message": body}).encode()
    return struct.pack("<I", len(text) + 4) + text


class FabrivoClient:
    def __init__(self, path, cwd, extra_args=(), interpreter=()):
        to_server_r, self.to_server = os.pipe()
        self.from_server, from_server_w = os.pipe()
        self.process = subprocess.Popen([*interpreter, path, str(to_server_r), str(from_server_w), *extra_args], cwd=cwd,
                                        pass_fds=(to_server_r, from_server_w), stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL)
        os.close(to_server_r)
        os.close(from_server_w)
        self.messages = queue.Queue()
        self.stdout = []
        threading.Thread(target=self._read_frames, daemon=True).start()
        threading.Thread(target=self._read_stdout, daemon=True).start()

    def _read_exact(self, count):
        data = b""
        while len(data) < count:
            chunk = os.read(self.from_server, count - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def _read_frames(self):
        while True:
            head = self._read_exact(4)
            if head is None:
                self.messages.put(None)
                return
            (length,) = struct.unpack("<I", head)
            body = self._read_exact(length - 4)
            if body is None:
                self.messages.put(None)
                return
            self.messages.put((time.monotonic(), json.loads(body)["message"]))

    def _read_stdout(self):
        for line in self.process.stdout:
            self.stdout.append(line.decode(errors="replace").rstrip("\n"))

    def send(self, name, parameters=None):
        os.write(self.to_server, frame(name, parameters))

    def receive(self, timeout=10):
        """The next message as (time, {"name", "parameters"}), or None at end of file or time-out."""
        try:
            item = self.messages.get(timeout=timeout)
        except queue.Empty:
            return None
        return item

    def wait_for(self, name, timeout=10):
        """Messages up to and including the first of `name`; raises when it does not come."""
        seen = []
        end = time.monotonic() + timeout
        while True:
            item = self.receive(max(0.01, end - time.monotonic()))
            if item is None:
                raise AssertionError("no %s; got %s" % (name, [m["name"] for _, m in seen]))
            seen.append(item)
            if item[1]["name"] == name:
                return seen

    def close_write_end(self):
        os.close(self.to_server)
        self.to_server = None

    def wait(self, timeout=10):
        return self.process.wait(timeout)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for fd in (self.to_server,):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass
