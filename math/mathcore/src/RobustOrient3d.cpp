/*
 * Tells on which side of the plane through pa, pb and pc the point pd lies, using exact arithmetic
 * only as far as the sign demands. orient3d evaluates the determinant in doubles, then exactly
 * from the rounded differences, then with a first-order correction, and returns once a value
 * clears its error bound. Otherwise it keeps the exact sum of the second stage and adds the terms
 * that were left out, with TailTerm supplying products of a rounding error and a difference.
 */
#include "ExpansionArithmetic.h"

using namespace expansion;

namespace
{

// The tail products of one vertex pair: the exact expansion of (xtail * ya - ytail * xa) style terms
// that stage D needs, written into out with its length. Mirrors the three cases of zero tails.
int TailTerm(double xtail, double ytail, double ox, double oy, double* out)
{
    // out = xtail * oy - ytail * ox
    if (xtail == 0.0)
    {
        if (ytail == 0.0)
        {
            // Zero still takes one component, because the summing routine reads element 0 without
            // checking the length.
            out[0] = 0.0;
            return 1;
        }
        double large;
        // The rounding error goes to out[0] and the rounded product to out[1], since expansions
        // are stored smallest first.
        TwoProduct(-ytail, ox, large, out[0]);
        out[1] = large;
        return 2;
    }
    if (ytail == 0.0)
    {
        double large;
        TwoProduct(xtail, oy, large, out[0]);
        out[1] = large;
        return 2;
    }
    CrossDiff(xtail, oy, ytail, ox, out);
    return 4;
}

} // namespace

// Positive when pd is below the plane, where above is the side from which pa, pb, pc run
// counterclockwise; zero when all four are coplanar. For pa (1,0,0), pb (0,1,0), pc (0,0,0) and pd
// (0,0,-1), only cdz * (adxbdy - bdxady) = 1 * (1 - 0) remains, so det is 1.
double orient3d(double const* pa, double const* pb, double const* pc, double const* pd)
{
    auto const [adx, ady, adz] = Offset(pa, pd);
    auto const [bdx, bdy, bdz] = Offset(pb, pd);
    auto const [cdx, cdy, cdz] = Offset(pc, pd);

    double const bdxcdy = bdx * cdy;
    double const cdxbdy = cdx * bdy;
    double const cdxady = cdx * ady;
    double const adxcdy = adx * cdy;
    double const adxbdy = adx * bdy;
    double const bdxady = bdx * ady;

    double det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
    double const permanent = (Abs(bdxcdy) + Abs(cdxbdy)) * Abs(adz) + (Abs(cdxady) + Abs(adxcdy)) * Abs(bdz) +
                             (Abs(adxbdy) + Abs(bdxady)) * Abs(cdz);
    double errbound = kO3dErrBoundA * permanent;
    if (det > errbound || -det > errbound)
        return det;

    // Stage B: exact determinant of the rounded differences.
    double bc[4], ca[4], ab[4];
    double adet[8], bdet[8], cdet[8], abdet[16];
    // 192 is the worst case: 24 components from stage B, 48 from the pair changes times z, 24 from
    // the z tails, 48 from products of two tails and 48 from the closing three scalings.
    double fin1[192], fin2[192];
    CrossDiff(bdx, cdy, cdx, bdy, bc);
    int const alen = scale_expansion_zeroelim(4, bc, adz, adet);
    CrossDiff(cdx, ady, adx, cdy, ca);
    int const blen = scale_expansion_zeroelim(4, ca, bdz, bdet);
    CrossDiff(adx, bdy, bdx, ady, ab);
    int const clen = scale_expansion_zeroelim(4, ab, cdz, cdet);
    int const ablen = fast_expansion_sum_zeroelim(alen, adet, blen, bdet, abdet);
    int finlength = fast_expansion_sum_zeroelim(ablen, abdet, clen, cdet, fin1);

    det = Estimate(finlength, fin1);
    errbound = kO3dErrBoundB * permanent;
    if (det >= errbound || -det >= errbound)
        return det;

    auto const [adxtail, adytail, adztail] = OffsetTail(pa, pd, adx, ady, adz);
    auto const [bdxtail, bdytail, bdztail] = OffsetTail(pb, pd, bdx, bdy, bdz);
    auto const [cdxtail, cdytail, cdztail] = OffsetTail(pc, pd, cdx, cdy, cdz);
    // With no tails the differences were exact, so det is final, zero included.
    if (adxtail == 0.0 && bdxtail == 0.0 && cdxtail == 0.0 && adytail == 0.0 && bdytail == 0.0 &&
        cdytail == 0.0 && adztail == 0.0 && bdztail == 0.0 && cdztail == 0.0)
        return det;

    // Stage C: first-order correction.
    errbound = kO3dErrBoundC * permanent + kResultErrBound * Abs(det);
    det += (adz * ((bdx * cdytail + cdy * bdxtail) - (bdy * cdxtail + cdx * bdytail)) +
            adztail * (bdx * cdy - bdy * cdx)) +
           (bdz * ((cdx * adytail + ady * cdxtail) - (cdy * adxtail + adx * cdytail)) +
            bdztail * (cdx * ady - cdy * adx)) +
           (cdz * ((adx * bdytail + bdy * adxtail) - (ady * bdxtail + bdx * adytail)) +
            cdztail * (adx * bdy - ady * bdx));
    if (det >= errbound || -det >= errbound)
        return det;

    // Exact stage.
    double* finnow = fin1;
    // A sum cannot be written over its own input, so two buffers take turns and finnow names the
    // one holding the current total.
    double* finother = fin2;

    double at_b[4], at_c[4], bt_c[4], bt_a[4], ct_a[4], ct_b[4];
    // at_b = adxtail*bdy - adytail*bdx, at_c = adytail*cdx - adxtail*cdy, and so on round the triangle.
    int const at_blen = TailTerm(adxtail, adytail, bdx, bdy, at_b);
    int const at_clen = TailTerm(-adxtail, -adytail, cdx, cdy, at_c);
    int const bt_clen = TailTerm(bdxtail, bdytail, cdx, cdy, bt_c);
    int const bt_alen = TailTerm(-bdxtail, -bdytail, adx, ady, bt_a);
    int const ct_alen = TailTerm(cdxtail, cdytail, adx, ady, ct_a);
    int const ct_blen = TailTerm(-cdxtail, -cdytail, bdx, bdy, ct_b);

    double bct[8], cat[8], abt[8], u[4], v[12], w[16];
    // bct gathers the parts of the change in bc that contain one tail; cat and abt do the same for
    // ca and ab.
    int const bctlen = fast_expansion_sum_zeroelim(bt_clen, bt_c, ct_blen, ct_b, bct);
    int wlength = scale_expansion_zeroelim(bctlen, bct, adz, w);
    Accumulate(finnow, finother, finlength, wlength, w);

    int const catlen = fast_expansion_sum_zeroelim(ct_alen, ct_a, at_clen, at_c, cat);
    wlength = scale_expansion_zeroelim(catlen, cat, bdz, w);
    Accumulate(finnow, finother, finlength, wlength, w);

    int const abtlen = fast_expansion_sum_zeroelim(at_blen, at_b, bt_alen, bt_a, abt);
    wlength = scale_expansion_zeroelim(abtlen, abt, cdz, w);
    Accumulate(finnow, finother, finlength, wlength, w);

    if (adztail != 0.0)
    {
        // The z tail times the pair expansion kept from stage B, which is why bc, ca and ab must
        // stay unmodified until here.
        int const vlength = scale_expansion_zeroelim(4, bc, adztail, v);
        Accumulate(finnow, finother, finlength, vlength, v);
    }
    if (bdztail != 0.0)
    {
        int const vlength = scale_expansion_zeroelim(4, ca, bdztail, v);
        Accumulate(finnow, finother, finlength, vlength, v);
    }
    if (cdztail != 0.0)
    {
        int const vlength = scale_expansion_zeroelim(4, ab, cdztail, v);
        Accumulate(finnow, finother, finlength, vlength, v);
    }

    // Products of two tails, times a difference and times a z tail.
    auto tailPair = [&](double xt, double yt, double z, double ztail) {
        double p1, p0;
        TwoProduct(xt, yt, p1, p0);
        // The product of two tails is exact as p1 + p0, and multiplying it by a double gives four
        // components in u.
        TwoOneProduct(p1, p0, z, u);
        Accumulate(finnow, finother, finlength, 4, u);
        if (ztail != 0.0)
        {
            TwoOneProduct(p1, p0, ztail, u);
            Accumulate(finnow, finother, finlength, 4, u);
        }
    };
    if (adxtail != 0.0)
    {
        if (bdytail != 0.0)
            tailPair(adxtail, bdytail, cdz, cdztail);
        // The minus sign is there because adx * cdy is subtracted in ca.
        if (cdytail != 0.0)
            tailPair(-adxtail, cdytail, bdz, bdztail);
    }
    if (bdxtail != 0.0)
    {
        if (cdytail != 0.0)
            tailPair(bdxtail, cdytail, adz, adztail);
        if (adytail != 0.0)
            tailPair(-bdxtail, adytail, cdz, cdztail);
    }
    if (cdxtail != 0.0)
    {
        if (adytail != 0.0)
            tailPair(cdxtail, adytail, bdz, bdztail);
        if (bdytail != 0.0)
            tailPair(-cdxtail, bdytail, adz, adztail);
    }

    // The last terms, z tail times pair change, complete the product (z + ztail) * (pair +
    // change).
    if (adztail != 0.0)
    {
        wlength = scale_expansion_zeroelim(bctlen, bct, adztail, w);
        Accumulate(finnow, finother, finlength, wlength, w);
    }
    if (bdztail != 0.0)
    {
        wlength = scale_expansion_zeroelim(catlen, cat, bdztail, w);
        Accumulate(finnow, finother, finlength, wlength, w);
    }
    if (cdztail != 0.0)
    {
        wlength = scale_expansion_zeroelim(abtlen, abt, cdztail, w);
        Accumulate(finnow, finother, finlength, wlength, w);
    }
    // The last component is the largest and has the sign of the exact sum.
    return finnow[finlength - 1];
}
