#!/usr/bin/env python3
"""Prints the ideal code length in bits of a byte file under an adaptive order-0 model.

The model has the symbols 0 to 256 (256 being the terminator), each starting with frequency 1; every coded
symbol's frequency grows by 1 and the total with it. The ideal length is the sum of -log2(f / T) over the
bytes, f and T taken before each update.
"""
import math
import sys


def main():
    data = open(sys.argv[1], "rb").read()
    freq = [1] * 257
    total = 257
    bits = 0.0
    for b in data:
        bits -= math.log2(freq[b] / total)
        freq[b] += 1
        total += 1
    print("%.3f" % bits)


if __name__ == "__main__":
    main()
