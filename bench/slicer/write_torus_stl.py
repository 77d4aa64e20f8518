# Writes a binary STL torus (R = 60 mm, r = 25 mm, 50 mm high) of 2 x n x m facets: write_torus_stl.py out.stl n m
import math, struct, sys
def torus(path, n, m, R=60.0, r=25.0):
    def v(i, j):
        u = 2*math.pi*(i % n)/n; w = 2*math.pi*(j % m)/m
        return ((R + r*math.cos(w))*math.cos(u), (R + r*math.cos(w))*math.sin(u), 25.0 + r*math.sin(w))
    with open(path, 'wb') as f:
        f.write(b'torus'.ljust(80, b' ')); f.write(struct.pack('<I', 2*n*m))
        for i in range(n):
            for j in range(m):
                a, b, c, d = v(i, j), v(i+1, j), v(i+1, j+1), v(i, j+1)
                for t in ((a, b, c), (a, c, d)):
                    f.write(struct.pack('<12fH', 0, 0, 0, *t[0], *t[1], *t[2], 0))
torus(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
