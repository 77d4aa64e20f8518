"""Chi-square check that each data block's wait dependency is drawn uniformly among the earlier IDs.

Reads a job description, takes every block whose ID is a positive multiple of the bucket count, places
its dependency d in bucket d * buckets // ID (exactly uniform for such IDs) and prints
"blocks=N bad=B p=P" where B counts blocks not naming exactly one smaller ID.
"""
import sys
import xml.etree.ElementTree as ET

from scipy.stats import chisquare

BUCKETS = 10


def main(path):
    root = ET.parse(path).getroot()
    counts = [0] * BUCKETS
    blocks = bad = 0
    for block in root.iter("DataBlock"):
        ident = block.find("ID")
        if ident is None:
            continue
        ident = int(ident.text)
        deps = [int(dep.find("ID").text) for dep in block.iter("Dep")]
        blocks += 1
        if ident == 0:
            bad += len(deps) != 0
            continue
        if len(deps) != 1 or not 0 <= deps[0] < ident:
            bad += 1
            continue
        if ident % BUCKETS == 0:
            counts[deps[0] * BUCKETS // ident] += 1
    print("blocks=%d bad=%d p=%.6f" % (blocks, bad, chisquare(counts).pvalue))


if __name__ == "__main__":
    main(sys.argv[1])
