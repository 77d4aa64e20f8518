/*
 * Turns a numeric file type code into a new reader and writer object for that format. Codes that
 * differ only in a variant share a class and may set a flag on it. An unlisted code gives null,
 * which the caller has to test for.
 */
#include "am/sliceio/M2DSliceIOFactory.h"

#include "am/sliceio/M2DSliceIO_bltlc.h"
#include "am/sliceio/M2DSliceIO_clf.h"
#include "am/sliceio/M2DSliceIO_cli.h"
#include "am/sliceio/M2DSliceIO_gcode.h"
#include "am/sliceio/M2DSliceIO_lmf.h"
#include "am/sliceio/M2DSliceIO_mtt.h"
#include "am/sliceio/M2DSliceIO_slc.h"
#include "am/sliceio/M2DSliceIO_slm.h"
#include "am/sliceio/M2DSliceIO_sli_3ds.h"
#include "am/sliceio/M2DSliceIO_wza.h"

// The caller owns the result. Nothing is cached, so two calls with one code give two independent
// objects.
I2DSliceIO* M2DSliceIOFactory::CreateSliceIO(short code)
{
    switch (code)
    {
    case 0:
    case 8:
    case 9:
    case 36:
    case 35:
    {
        auto* cli = new M2DSliceIO_cli();
        // Code 35 selects the form with 16-bit values, the other codes of this group the one with
        // 32-bit values.
        cli->binaryFormat = code == 35 ? 0 : 1;
        cli->labelsByVectorType = false;
        return cli;
    }
    case 3:
        return new M2DSliceIO_sli_3ds();
    case 4:
        return new M2DSliceIO_slc();
    case 49:
        return new M2DSliceIO_clf();
    case 50:
        return new M2DSliceIO_gcode();
    case 44:
    case 45:
    case 46:
        return new M2DSliceIO_lmf();
    case 47:
    case 48:
        return new M2DSliceIO_slm(code == 48);
    case 51:
        return new M2DSliceIO_mtt(false);
    case 53:
        return new M2DSliceIO_bltlc();
    case 54:
        return new M2DSliceIO_wza();
    // Every other code gives none.
    default:
        return nullptr;
    }
}

boost::shared_ptr<I2DSliceIO> M2DSliceIOFactory::GetSliceIO(short code)
{
    // Takes over ownership; a null result becomes a pointer that tests false.
    return boost::shared_ptr<I2DSliceIO>(CreateSliceIO(code));
}
