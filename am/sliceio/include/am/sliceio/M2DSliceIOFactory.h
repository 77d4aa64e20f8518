#pragma once

#include "am/sliceio/I2DSliceIO.h"

#include <boost/shared_ptr.hpp>

// Makes the reader/writer of a layer-file format from its file-type code. Codes of formats that this
// library does not hold (yet) give none.
class M2DSliceIOFactory
{
public:
    // A new format object for the code (owned by the caller), or null for an unknown code. The file-type
    // code is not stored: the caller sets it with SetFileType.
    static I2DSliceIO* CreateSliceIO(short code);
    // CreateSliceIO under shared ownership; empty for an unknown code.
    static boost::shared_ptr<I2DSliceIO> GetSliceIO(short code);
};
