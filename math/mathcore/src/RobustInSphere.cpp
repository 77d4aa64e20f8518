/*
 * Decides whether pe lies inside or outside the sphere through pa, pb, pc and pd, doing only as
 * much work as the sign needs. insphere tries plain doubles and hands over to insphereadapt when
 * the result is within its error bound. That function evaluates the determinant of the rounded
 * coordinate differences exactly, then adds a first-order correction for their rounding errors,
 * and finally calls InSphereExact, which starts again from the raw coordinates. Intermediate
 * values are expansions: arrays of doubles, smallest first, whose exact sum is the number.
 */
#include "ExpansionArithmetic.h"

#include <memory>

using namespace expansion;

namespace
{

// Scratch of the adaptive stages. Kept on the heap: the expansions need tens of kilobytes.
struct AdaptScratch
{
    // Capacities follow the worst case: scaling doubles the component count and adding two
    // expansions sums their counts. A 24-component row becomes 48 after one scaling and 96 after
    // two, three such coordinates give 288, and four rows give 1152.
    double temp8a[8], temp8b[8], temp8c[8], temp16[16], temp24[24], temp48[48];
    double xdet[96], ydet[96], zdet[96], xydet[192];
    double adet[288], bdet[288], cdet[288], ddet[288];
    double abdet[576], cddet[576], fin1[1152];
};

// Scratch of the exact stage (about 200 KiB), also on the heap.
struct ExactScratch
{
    double ab[4], bc[4], cd[4], de[4], ea[4], ac[4], bd[4], ce[4], da[4], eb[4];
    double temp8a[8], temp8b[8], temp8c[8], temp16[16];
    double abc[24], bcd[24], cde[24], dea[24], eab[24], abd[24], bce[24], cda[24], deb[24], eac[24];
    double temp48a[48], temp48b[48];
    double abcd[96], bcde[96], cdea[96], deab[96], eabc[96];
    double temp192[192], det384x[384], det384y[384], det384z[384], detxy[768];
    double adet[1152], bdet[1152], cdet[1152], ddet[1152], edet[1152];
    // The five rows of 1152 are joined as 2304 and 3456 components, which together make 5760.
    double abdet[2304], cddet[2304], cdedet[3456], deter[5760];
};

// s1 * x + s2 * y + s3 * z for three 4-component expansions, the sum of three scaled terms (length <= 24).
int ThreeTermSum(double const* x, double s1, double const* y, double s2, double const* z, double s3,
                 double* t8a, double* t8b, double* t8c, double* t16, double* out)
{
    // Each scaling turns 4 components into at most 8, so the scratch arrays need 8, 8, 8 and 16
    // places.
    int const alen = scale_expansion_zeroelim(4, x, s1, t8a);
    int const blen = scale_expansion_zeroelim(4, y, s2, t8b);
    int const clen = scale_expansion_zeroelim(4, z, s3, t8c);
    int const len16 = fast_expansion_sum_zeroelim(alen, t8a, blen, t8b, t16);
    return fast_expansion_sum_zeroelim(clen, t8c, len16, t16, out);
}

// (e * v) * sign * v for the three coordinates v = (vx, vy, vz), summed: the lifted term of one row.
int LiftedTerm(int elen, double const* e, double vx, double vy, double vz, double sign, double* temp,
               double* xd, double* yd, double* zd, double* xyd, double* out)
{
    // The sign enters only the second scaling, so it flips the term once. temp can be reused for
    // each coordinate because its contents are consumed before the next one starts.
    int len = scale_expansion_zeroelim(elen, e, vx, temp);
    int const xlen = scale_expansion_zeroelim(len, temp, sign * vx, xd);
    len = scale_expansion_zeroelim(elen, e, vy, temp);
    int const ylen = scale_expansion_zeroelim(len, temp, sign * vy, yd);
    len = scale_expansion_zeroelim(elen, e, vz, temp);
    int const zlen = scale_expansion_zeroelim(len, temp, sign * vz, zd);
    int const xylen = fast_expansion_sum_zeroelim(xlen, xd, ylen, yd, xyd);
    return fast_expansion_sum_zeroelim(xylen, xyd, zlen, zd, out);
}

// Expands the full determinant over all five points from the input coordinates. With no
// subtraction beforehand there are no rounding errors to correct for; minors grow from pairs to
// triples to quadruples of points and are then lifted. The sign is exact as long as no product
// overflows or underflows.
double InSphereExact(double const* pa, double const* pb, double const* pc, double const* pd, double const* pe)
{
    auto s = std::make_unique<ExactScratch>();
    ExactScratch& x = *s;
    CrossDiff(pa[0], pb[1], pb[0], pa[1], x.ab);
    CrossDiff(pb[0], pc[1], pc[0], pb[1], x.bc);
    CrossDiff(pc[0], pd[1], pd[0], pc[1], x.cd);
    CrossDiff(pd[0], pe[1], pe[0], pd[1], x.de);
    CrossDiff(pe[0], pa[1], pa[0], pe[1], x.ea);
    CrossDiff(pa[0], pc[1], pc[0], pa[1], x.ac);
    CrossDiff(pb[0], pd[1], pd[0], pb[1], x.bd);
    CrossDiff(pc[0], pe[1], pe[0], pc[1], x.ce);
    CrossDiff(pd[0], pa[1], pa[0], pd[1], x.da);
    CrossDiff(pe[0], pb[1], pb[0], pe[1], x.eb);

    auto three = [&](double const* e1, double s1, double const* e2, double s2, double const* e3, double s3,
                     double* out) {
        return ThreeTermSum(e1, s1, e2, s2, e3, s3, x.temp8a, x.temp8b, x.temp8c, x.temp16, out);
    };
    // The signs follow the direction of the stored pairs: abc takes -pb[2] because ac runs against
    // the cycle, while abd takes +pb[2] because da is already the negative of ad.
    int const abclen = three(x.bc, pa[2], x.ac, -pb[2], x.ab, pc[2], x.abc);
    int const bcdlen = three(x.cd, pb[2], x.bd, -pc[2], x.bc, pd[2], x.bcd);
    int const cdelen = three(x.de, pc[2], x.ce, -pd[2], x.cd, pe[2], x.cde);
    int const dealen = three(x.ea, pd[2], x.da, -pe[2], x.de, pa[2], x.dea);
    int const eablen = three(x.ab, pe[2], x.eb, -pa[2], x.ea, pb[2], x.eab);
    int const abdlen = three(x.bd, pa[2], x.da, pb[2], x.ab, pd[2], x.abd);
    int const bcelen = three(x.ce, pb[2], x.eb, pc[2], x.bc, pe[2], x.bce);
    int const cdalen = three(x.da, pc[2], x.ac, pd[2], x.cd, pa[2], x.cda);
    int const deblen = three(x.eb, pd[2], x.bd, pe[2], x.de, pb[2], x.deb);
    int const eaclen = three(x.ac, pe[2], x.ce, pa[2], x.ea, pc[2], x.eac);

    // (p + q) - (r + t) of four 24-component expansions.
    auto fourTerm = [&](int plen, double const* p, int qlen, double const* q, int rlen, double const* r,
                        int tlen, double const* t, double* out) {
        int const alen = fast_expansion_sum_zeroelim(plen, p, qlen, q, x.temp48a);
        int const blen = fast_expansion_sum_zeroelim(rlen, r, tlen, t, x.temp48b);
        // Flipping each component negates an expansion exactly and keeps its order by magnitude,
        // so the subtraction can be done as a sum.
        for (int i = 0; i < blen; ++i)
            x.temp48b[i] = -x.temp48b[i];
        return fast_expansion_sum_zeroelim(alen, x.temp48a, blen, x.temp48b, out);
    };
    int const bcdelen = fourTerm(cdelen, x.cde, bcelen, x.bce, deblen, x.deb, bcdlen, x.bcd, x.bcde);
    int const cdealen = fourTerm(dealen, x.dea, cdalen, x.cda, eaclen, x.eac, cdelen, x.cde, x.cdea);
    int const deablen = fourTerm(eablen, x.eab, deblen, x.deb, abdlen, x.abd, dealen, x.dea, x.deab);
    int const eabclen = fourTerm(abclen, x.abc, eaclen, x.eac, bcelen, x.bce, eablen, x.eab, x.eabc);
    int const abcdlen = fourTerm(bcdlen, x.bcd, abdlen, x.abd, cdalen, x.cda, abclen, x.abc, x.abcd);

    auto lifted = [&](int elen, double const* e, double const* p, double* out) {
        return LiftedTerm(elen, e, p[0], p[1], p[2], 1.0, x.temp192, x.det384x, x.det384y, x.det384z, x.detxy,
                          out);
    };
    // Each quadruple leaves out one point, and the squared length of that point's coordinates
    // multiplies it here: bcde goes with pa, cdea with pb, and so on.
    int const alen = lifted(bcdelen, x.bcde, pa, x.adet);
    int const blen = lifted(cdealen, x.cdea, pb, x.bdet);
    int const clen = lifted(deablen, x.deab, pc, x.cdet);
    int const dlen = lifted(eabclen, x.eabc, pd, x.ddet);
    int const elen = lifted(abcdlen, x.abcd, pe, x.edet);

    int const ablen = fast_expansion_sum_zeroelim(alen, x.adet, blen, x.bdet, x.abdet);
    int const cdlen = fast_expansion_sum_zeroelim(clen, x.cdet, dlen, x.ddet, x.cddet);
    int const cdedlen = fast_expansion_sum_zeroelim(cdlen, x.cddet, elen, x.edet, x.cdedet);
    int const deterlen = fast_expansion_sum_zeroelim(ablen, x.abdet, cdedlen, x.cdedet, x.deter);
    // The components grow in magnitude and do not overlap, so the last one carries the sign of the
    // whole sum. It approximates the determinant and is zero only if the exact sum is.
    return x.deter[deterlen - 1];
}

} // namespace

// Positive when pe is inside the sphere, provided that orient3d(pa, pb, pc, pd) is positive; with
// the opposite orientation the sign reverses. Five points on one sphere give zero.
double insphere(double const* pa, double const* pb, double const* pc, double const* pd, double const* pe)
{
    auto const [aex, aey, aez] = Offset(pa, pe);
    auto const [bex, bey, bez] = Offset(pb, pe);
    auto const [cex, cey, cez] = Offset(pc, pe);
    auto const [dex, dey, dez] = Offset(pd, pe);

    double const aexbey = aex * bey;
    double const bexaey = bex * aey;
    double const ab = aexbey - bexaey;
    double const bexcey = bex * cey;
    double const cexbey = cex * bey;
    double const bc = bexcey - cexbey;
    double const cexdey = cex * dey;
    double const dexcey = dex * cey;
    double const cd = cexdey - dexcey;
    double const dexaey = dex * aey;
    double const aexdey = aex * dey;
    double const da = dexaey - aexdey;
    double const aexcey = aex * cey;
    double const cexaey = cex * aey;
    double const ac = aexcey - cexaey;
    double const bexdey = bex * dey;
    double const dexbey = dex * bey;
    double const bd = bexdey - dexbey;

    double const abc = aez * bc - bez * ac + cez * ab;
    double const bcd = bez * cd - cez * bd + dez * bc;
    double const cda = cez * da + dez * ac + aez * cd;
    double const dab = dez * ab + aez * bd + bez * da;

    double const alift = aex * aex + aey * aey + aez * aez;
    double const blift = bex * bex + bey * bey + bez * bez;
    double const clift = cex * cex + cey * cey + cez * cez;
    double const dlift = dex * dex + dey * dey + dez * dez;

    // With pe at the origin, pa, pb and pc at 1 on the x, y and z axes and pd at (-1, -1, -1), abc
    // and cda are 1, bcd and dab are -1, and the lifts are 1, 1, 1 and 3. That gives det = (3 + 1)
    // + (1 + 1) = 6, so pe is inside.
    double const det = (dlift * abc - clift * dab) + (blift * cda - alift * bcd);

    double const aezplus = Abs(aez);
    double const bezplus = Abs(bez);
    double const cezplus = Abs(cez);
    double const dezplus = Abs(dez);
    double const aexbeyplus = Abs(aexbey);
    double const bexaeyplus = Abs(bexaey);
    double const bexceyplus = Abs(bexcey);
    double const cexbeyplus = Abs(cexbey);
    double const cexdeyplus = Abs(cexdey);
    double const dexceyplus = Abs(dexcey);
    double const dexaeyplus = Abs(dexaey);
    double const aexdeyplus = Abs(aexdey);
    double const aexceyplus = Abs(aexcey);
    double const cexaeyplus = Abs(cexaey);
    double const bexdeyplus = Abs(bexdey);
    double const dexbeyplus = Abs(dexbey);
    // The same expression as det with each product taken by magnitude, so nothing cancels and it
    // scales the possible rounding error. A change to the terms of det has to be mirrored here.
    double const permanent = ((cexdeyplus + dexceyplus) * bezplus + (dexbeyplus + bexdeyplus) * cezplus +
                              (bexceyplus + cexbeyplus) * dezplus) *
                                 alift +
                             ((dexaeyplus + aexdeyplus) * cezplus + (aexceyplus + cexaeyplus) * dezplus +
                              (cexdeyplus + dexceyplus) * aezplus) *
                                 blift +
                             ((aexbeyplus + bexaeyplus) * dezplus + (bexdeyplus + dexbeyplus) * aezplus +
                              (dexaeyplus + aexdeyplus) * bezplus) *
                                 clift +
                             ((bexceyplus + cexbeyplus) * aezplus + (cexaeyplus + aexceyplus) * bezplus +
                              (aexbeyplus + bexaeyplus) * cezplus) *
                                 dlift;
    double const errbound = kIspErrBoundA * permanent;
    // The comparison is strict, so a zero det with a zero bound goes on to insphereadapt, whose >=
    // test returns it.
    if (det > errbound || -det > errbound)
        return det;
    return insphereadapt(pa, pb, pc, pd, pe, permanent);
}

// Continues where the plain evaluation could not settle the sign. permanent must come from the
// same five points, because the error bounds here are multiples of it.
double insphereadapt(double const* pa, double const* pb, double const* pc, double const* pd, double const* pe,
                     double permanent)
{
    auto const [aex, aey, aez] = Offset(pa, pe);
    auto const [bex, bey, bez] = Offset(pb, pe);
    auto const [cex, cey, cez] = Offset(pc, pe);
    auto const [dex, dey, dez] = Offset(pd, pe);

    double ab[4], bc[4], cd[4], da[4], ac[4], bd[4];
    CrossDiff(aex, bey, bex, aey, ab);
    CrossDiff(bex, cey, cex, bey, bc);
    CrossDiff(cex, dey, dex, cey, cd);
    CrossDiff(dex, aey, aex, dey, da);
    CrossDiff(aex, cey, cex, aey, ac);
    CrossDiff(bex, dey, dex, bey, bd);

    auto scratch = std::make_unique<AdaptScratch>();
    AdaptScratch& x = *scratch;
    auto row = [&](double const* e1, double s1, double const* e2, double s2, double const* e3, double s3,
                   double vx, double vy, double vz, double sign, double* out) {
        int const len24 =
            ThreeTermSum(e1, s1, e2, s2, e3, s3, x.temp8a, x.temp8b, x.temp8c, x.temp16, x.temp24);
        return LiftedTerm(len24, x.temp24, vx, vy, vz, sign, x.temp48, x.xdet, x.ydet, x.zdet, x.xydet, out);
    };
    // The rows are -alift * bcd, blift * cda, -clift * dab and dlift * abc, matching det in
    // insphere but evaluated without rounding from the differences.
    int const alen = row(cd, bez, bd, -cez, bc, dez, aex, aey, aez, -1.0, x.adet);
    int const blen = row(da, cez, ac, dez, cd, aez, bex, bey, bez, 1.0, x.bdet);
    int const clen = row(ab, dez, bd, aez, da, bez, cex, cey, cez, -1.0, x.cdet);
    int const dlen = row(bc, aez, ac, -bez, ab, cez, dex, dey, dez, 1.0, x.ddet);

    int const ablen = fast_expansion_sum_zeroelim(alen, x.adet, blen, x.bdet, x.abdet);
    int const cdlen = fast_expansion_sum_zeroelim(clen, x.cdet, dlen, x.ddet, x.cddet);
    int const finlength = fast_expansion_sum_zeroelim(ablen, x.abdet, cdlen, x.cddet, x.fin1);

    // fin1 is exact for the differences as rounded, so the main doubt left is the error made by
    // the subtractions themselves.
    double det = Estimate(finlength, x.fin1);
    double errbound = kIspErrBoundB * permanent;
    if (det >= errbound || -det >= errbound)
        return det;

    auto const [aextail, aeytail, aeztail] = OffsetTail(pa, pe, aex, aey, aez);
    auto const [bextail, beytail, beztail] = OffsetTail(pb, pe, bex, bey, bez);
    auto const [cextail, ceytail, ceztail] = OffsetTail(pc, pe, cex, cey, cez);
    auto const [dextail, deytail, deztail] = OffsetTail(pd, pe, dex, dey, dez);
    // A tail is what rounding cut off a coordinate difference. If all twelve are zero the
    // differences were exact, so this determinant is final even when it is zero or very small.
    if (aextail == 0.0 && aeytail == 0.0 && aeztail == 0.0 && bextail == 0.0 && beytail == 0.0 &&
        beztail == 0.0 && cextail == 0.0 && ceytail == 0.0 && ceztail == 0.0 && dextail == 0.0 &&
        deytail == 0.0 && deztail == 0.0)
        return det;

    // The first part allows for the products of several tails that the correction omits, the
    // second for rounding in det itself.
    errbound = kIspErrBoundC * permanent + kResultErrBound * Abs(det);
    // Linear change of ab once the factors regain their tails: aex * bey grows by aex * beytail +
    // bey * aextail, and the tiny aextail * beytail is left out.
    double const abeps = (aex * beytail + bey * aextail) - (aey * bextail + bex * aeytail);
    double const bceps = (bex * ceytail + cey * bextail) - (bey * cextail + cex * beytail);
    double const cdeps = (cex * deytail + dey * cextail) - (cey * dextail + dex * ceytail);
    double const daeps = (dex * aeytail + aey * dextail) - (dey * aextail + aex * deytail);
    double const aceps = (aex * ceytail + cey * aextail) - (aey * cextail + cex * aeytail);
    double const bdeps = (bex * deytail + dey * bextail) - (bey * dextail + dex * beytail);
    // Component 3 is the largest of the four and is accurate enough for terms that get multiplied
    // by a tail.
    double const ab3 = ab[3], bc3 = bc[3], cd3 = cd[3], da3 = da[3], ac3 = ac[3], bd3 = bd[3];
    // This is the product rule. The first group varies the minors and keeps the lifts fixed; the
    // second varies the lifts, where squaring x + tail adds 2 * x * tail, hence the factor 2.0.
    det +=
        (((bex * bex + bey * bey + bez * bez) *
              ((cez * daeps + dez * aceps + aez * cdeps) + (ceztail * da3 + deztail * ac3 + aeztail * cd3)) +
          (dex * dex + dey * dey + dez * dez) *
              ((aez * bceps - bez * aceps + cez * abeps) + (aeztail * bc3 - beztail * ac3 + ceztail * ab3))) -
         ((aex * aex + aey * aey + aez * aez) *
              ((bez * cdeps - cez * bdeps + dez * bceps) + (beztail * cd3 - ceztail * bd3 + deztail * bc3)) +
          (cex * cex + cey * cey + cez * cez) * ((dez * abeps + aez * bdeps + bez * daeps) +
                                                 (deztail * ab3 + aeztail * bd3 + beztail * da3)))) +
        2.0 * (((bex * bextail + bey * beytail + bez * beztail) * (cez * da3 + dez * ac3 + aez * cd3) +
                (dex * dextail + dey * deytail + dez * deztail) * (aez * bc3 - bez * ac3 + cez * ab3)) -
               ((aex * aextail + aey * aeytail + aez * aeztail) * (bez * cd3 - cez * bd3 + dez * bc3) +
                (cex * cextail + cey * ceytail + cez * ceztail) * (dez * ab3 + aez * bd3 + bez * da3)));
    if (det >= errbound || -det >= errbound)
        return det;

    return InSphereExact(pa, pb, pc, pd, pe);
}
