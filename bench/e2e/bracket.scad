// An angle bracket with filleted edges and screw holes, the mechanical part of the STL-to-G-code
// comparison: 60 x 40 mm base plate, 40 mm upright, 5 mm walls, a fillet in the inner corner.
$fn = 240;
t = 5;      // wall thickness
w = 40;     // width (y)
l = 60;     // base length (x)
h = 40;     // upright height (z)
r = 3;      // outer edge rounding
module rounded_plate(x, y, z) {
    hull() for (i = [r, x - r], j = [r, y - r]) translate([i, j, 0]) cylinder(r = r, h = z);
}
difference() {
    union() {
        rounded_plate(l, w, t);
        translate([0, 0, 0]) rotate([0, -90, 0]) translate([0, 0, -t]) rounded_plate(h, w, t);
        // fillet in the inner corner
        translate([t, 0, t]) difference() {
            cube([8, w, 8]);
            translate([8, -1, 8]) rotate([-90, 0, 0]) cylinder(r = 8, h = w + 2);
        }
    }
    // holes in the base plate
    for (x = [22, 48], y = [11, 29]) translate([x, y, -1]) cylinder(d = 5.5, h = t + 2);
    // counterbores
    for (x = [22, 48], y = [11, 29]) translate([x, y, t - 2]) cylinder(d = 9, h = 3);
    // slots in the upright
    for (y = [11, 29]) hull() for (z = [18, 30]) translate([-1, y, z]) rotate([0, 90, 0]) cylinder(d = 5.5, h = t + 2);
}
