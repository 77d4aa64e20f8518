"""A stand-in profile editor on the two pipes of the channel.

quillmark_standin.py RECORD PROFILE READ_FD WRITE_FD

Appends each received message as its JSON text to RECORD, one a line. On its first "Quillmark.ShowWindow" it
reports PROFILE as saved ("Quillmark.ProfileUpdated"); it answers "System.StopClient.Request" and ends at the
end of its input.
"""
import json
import os
import struct
import sys


def frame(name, parameters=None):
    message = {"name": name}
    if parameters is not None:
        message["parameters"] = parameters
    text = json.dumps({"message": message}).encode()
    return struct.pack("<I", len(text) + 4) + text


def read_exact(fd, count):
    data = b""
    while len(data) < count:
        chunk = os.read(fd, count - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def main():
    record, profile, read_fd, write_fd = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    reported = False
    while True:
        head = read_exact(read_fd, 4)
        if head is None:
            return 0
        (length,) = struct.unpack("<I", head)
        body = read_exact(read_fd, length - 4)
        if body is None:
            return 0
        message = json.loads(body.decode())["message"]
        with open(record, "a", encoding="utf-8") as out:
            out.write(json.dumps(message, sort_keys=True) + "\n")
        name = message["name"]
        if name == "Quillmark.ShowWindow" and not reported:
            reported = True
            os.write(write_fd, frame("Quillmark.ProfileUpdated", {"path": profile}))
        elif name == "System.StopClient.Request":
            os.write(write_fd, frame("System.StopClient.Response"))


if __name__ == "__main__":
    sys.exit(main())
