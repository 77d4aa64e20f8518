#include "am/sliceio/M2DSliceIOFactory.h"

#include "am/sliceio/M2DSliceIO_clf.h"
#include "am/sliceio/M2DSliceIO_gcode.h"

I2DSliceIO* M2DSliceIOFactory::CreateSliceIO(short code)
{
    switch (code)
    {
    case 49:
        return new M2DSliceIO_clf();
    case 50:
        return new M2DSliceIO_gcode();
    // The CLI (0, 8, 9, 35, 36), SLI (3), SLC (4), laser-machine (44 to 48, 51, 53, 54) and CLF (49) formats
    // are made here once they exist; until then their codes give none, as every unknown code does.
    default:
        return nullptr;
    }
}

boost::shared_ptr<I2DSliceIO> M2DSliceIOFactory::GetSliceIO(short code)
{
    return boost::shared_ptr<I2DSliceIO>(CreateSliceIO(code));
}
