"""Pieces shared by the G-code check scripts of the tests.

A script imports it after putting this folder on sys.path:
    sys.path.insert(0, os.path.join(ROOT, "testsupport", "scripts"))
"""
import sys


def load_gcoder():
    """Printrun's gcoder module; exits with status 2 (the tests report a skip) when it cannot be imported."""
    try:
        from printrun import gcoder
    except ImportError as error:
        print("printrun.gcoder not available: %s" % error)
        sys.exit(2)
    return gcoder


def words(line):
    """The command of a G-code line (upper case; None for a blank or comment line) and its letter values."""
    text = line.split(";", 1)[0].strip()
    if not text:
        return None, {}
    parts = text.split()
    values = {}
    for w in parts[1:]:
        try:
            values[w[0].upper()] = float(w[1:])
        except ValueError:
            pass
    return parts[0].upper(), values
