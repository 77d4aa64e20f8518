"""Starts an X server of its own for a script: Xvfb picks a free display and tells its number on a pipe."""
import os
import subprocess


def start_xvfb(screen='1280x800x24', *extra):
    """Starts Xvfb with one screen of that size and depth (more server options in extra); returns the
    process and its display name (":N"). RuntimeError when the server ends before it names a display."""
    read, write = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', screen, '-nolisten', 'tcp',
                             *extra], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b''
    try:
        while not number.endswith(b'\n'):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError('Xvfb did not start')
            number += chunk
    finally:
        os.close(read)
    return xvfb, ':' + number.decode().strip()
