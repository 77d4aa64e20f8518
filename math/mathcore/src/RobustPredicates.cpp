/*
 * Scales and adds expansions, and builds the 2D orientation test on them. An expansion is an array
 * of doubles, ordered by growing magnitude, whose exact sum is the value. Both routines drop zero
 * components but leave at least one, so the last component gives the sign. orient2d returns from
 * the cheapest stage that settles the sign and sums expansions only at the end.
 */
#include "ExpansionArithmetic.h"

using namespace expansion;

// Needs elen of at least 1 and room for 2 * elen results. h must not overlap e, because output can
// overtake components not yet read.
int scale_expansion_zeroelim(int elen, double const* e, double b, double* h)
{
    double bhi, blo, q, hh;
    Split(b, bhi, blo);
    TwoProductPresplit(e[0], b, bhi, blo, q, hh);
    int hindex = 0;
    if (hh != 0.0)
        h[hindex++] = hh;
    for (int eindex = 1; eindex < elen; ++eindex)
    {
        double product1, product0, sum;
        TwoProductPresplit(e[eindex], b, bhi, blo, product1, product0);
        TwoSum(q, product0, sum, hh);
        if (hh != 0.0)
            h[hindex++] = hh;
        FastTwoSum(product1, sum, q, hh);
        if (hh != 0.0)
            h[hindex++] = hh;
    }
    if (q != 0.0 || hindex == 0)
        h[hindex++] = q;
    return hindex;
}

int fast_expansion_sum_zeroelim(int elen, double const* e, int flen, double const* f, double* h)
{
    int eindex = 0;
    int findex = 0;
    double enow = e[0];
    double fnow = f[0];
    // The next component of each input, read only while it exists.
    auto nextE = [&]() { enow = (++eindex < elen) ? e[eindex] : 0.0; };
    auto nextF = [&]() { fnow = (++findex < flen) ? f[findex] : 0.0; };

    double q, qnew, hh;
    // True when enow is no larger in magnitude than fnow, found without taking absolute values:
    // for enow = 2 and fnow = -3 both comparisons are false, so enow goes first.
    if ((fnow > enow) == (fnow > -enow))
    {
        q = enow;
        nextE();
    }
    else
    {
        q = fnow;
        nextF();
    }
    int hindex = 0;
    if (eindex < elen && findex < flen)
    {
        if ((fnow > enow) == (fnow > -enow))
        {
            // The shorter sum is valid only here, where the incoming component is at least as
            // large as q; later q may have grown, so TwoSum is used.
            FastTwoSum(enow, q, qnew, hh);
            nextE();
        }
        else
        {
            FastTwoSum(fnow, q, qnew, hh);
            nextF();
        }
        q = qnew;
        if (hh != 0.0)
            h[hindex++] = hh;
        while (eindex < elen && findex < flen)
        {
            if ((fnow > enow) == (fnow > -enow))
            {
                TwoSum(q, enow, qnew, hh);
                nextE();
            }
            else
            {
                TwoSum(q, fnow, qnew, hh);
                nextF();
            }
            q = qnew;
            if (hh != 0.0)
                h[hindex++] = hh;
        }
    }
    while (eindex < elen)
    {
        TwoSum(q, enow, qnew, hh);
        nextE();
        q = qnew;
        if (hh != 0.0)
            h[hindex++] = hh;
    }
    while (findex < flen)
    {
        TwoSum(q, fnow, qnew, hh);
        nextF();
        q = qnew;
        if (hh != 0.0)
            h[hindex++] = hh;
    }
    if (q != 0.0 || hindex == 0)
        h[hindex++] = q;
    return hindex;
}

// Positive when pa, pb, pc run counterclockwise, negative when clockwise, zero when collinear.
double orient2d(double const* pa, double const* pb, double const* pc)
{
    double const detleft = (pa[0] - pc[0]) * (pb[1] - pc[1]);
    double const detright = (pa[1] - pc[1]) * (pb[0] - pc[0]);
    double const det = detleft - detright;
    double detsum;
    if (detleft > 0.0)
    {
        // Products of opposite sign cannot cancel, so the sign of det is already right.
        if (detright <= 0.0)
            return det;
        detsum = detleft + detright;
    }
    else if (detleft < 0.0)
    {
        if (detright >= 0.0)
            return det;
        detsum = -detleft - detright;
    }
    else
    {
        return det;
    }
    double errbound = kCcwErrBoundA * detsum;
    if (det >= errbound || -det >= errbound)
        return det;

    // Stage B: the exact determinant of the rounded differences.
    double const acx = pa[0] - pc[0];
    double const bcx = pb[0] - pc[0];
    double const acy = pa[1] - pc[1];
    double const bcy = pb[1] - pc[1];
    double B[4];
    CrossDiff(acx, bcy, acy, bcx, B);
    double est = Estimate(4, B);
    errbound = kCcwErrBoundB * detsum;
    if (est >= errbound || -est >= errbound)
        return est;

    double acxtail, acytail, bcxtail, bcytail;
    TwoDiffTail(pa[0], pc[0], acx, acxtail);
    TwoDiffTail(pb[0], pc[0], bcx, bcxtail);
    TwoDiffTail(pa[1], pc[1], acy, acytail);
    TwoDiffTail(pb[1], pc[1], bcy, bcytail);
    // Without tails the differences were exact and est is final.
    if (acxtail == 0.0 && acytail == 0.0 && bcxtail == 0.0 && bcytail == 0.0)
        return est;

    // Stage C: first-order correction from the tails.
    errbound = kCcwErrBoundC * detsum + kResultErrBound * Abs(est);
    est += (acx * bcytail + bcy * acxtail) - (acy * bcxtail + bcx * acytail);
    if (est >= errbound || -est >= errbound)
        return est;

    // Exact stage.
    double u[4], C1[8], C2[12], D[16];
    CrossDiff(acxtail, bcy, acytail, bcx, u);
    // Adding the tail terms to B completes the product exactly; the lengths grow to at most 8, 12
    // and 16.
    int const c1length = fast_expansion_sum_zeroelim(4, B, 4, u, C1);
    CrossDiff(acx, bcytail, acy, bcxtail, u);
    int const c2length = fast_expansion_sum_zeroelim(c1length, C1, 4, u, C2);
    CrossDiff(acxtail, bcytail, acytail, bcxtail, u);
    int const dlength = fast_expansion_sum_zeroelim(c2length, C2, 4, u, D);
    return D[dlength - 1];
}
