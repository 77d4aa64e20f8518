# Writes a binary STL torus of 2 x n x m facets resting on z = 0, tube radius r around a ring of radius R
# centred on (cx, cy) (default R = 60 mm, r = 25 mm, 50 mm high, centred on the origin):
#   write_torus_stl.py out.stl n m [R r [cx cy]]
import math, struct, sys
def torus(path, n, m, R=60.0, r=25.0, cx=0.0, cy=0.0):
    def v(i, j):
        u = 2*math.pi*(i % n)/n; w = 2*math.pi*(j % m)/m
        return (cx + (R + r*math.cos(w))*math.cos(u), cy + (R + r*math.cos(w))*math.sin(u), r + r*math.sin(w))
    with open(path, 'wb') as f:
        f.write(b'torus'.ljust(80, b' ')); f.write(struct.pack('<I', 2*n*m))
        for i in range(n):
            for j in range(m):
                a, b, c, d = v(i, j), v(i+1, j), v(i+1, j+1), v(i, j+1)
                for t in ((a, b, c), (a, c, d)):
                    f.write(struct.pack('<12fH', 0, 0, 0, *t[0], *t[1], *t[2], 0))
if __name__ == '__main__':
    torus(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), *(float(a) for a in sys.argv[4:8]))
