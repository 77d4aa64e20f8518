#pragma once

#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <array>
#include <map>
#include <string>

// Vector types to and from the numeric codes of the slice file formats and a readable text
// ("Up-Skin Slice Border|Support|FirstLayer"). The tables are built once, thread-safely, on first use.
namespace M2DSliceVectorTypes
{
class M2DSliceVectorTypeConvertTableFiller
{
public:
    static M2DSliceVectorTypeConvertTableFiller const& GetInstance();

    std::array<unsigned short, 13> codeOfType;           // by type key id (12: every custom type)
    std::array<M2DSliceVectorTypeInfo, 256> typeOfCode;  // by code
    std::array<std::string, 24> names;                   // display names, then short names
    std::map<std::string, e2DSliceVectorType> typeOfName; // all 24 names

private:
    M2DSliceVectorTypeConvertTableFiller();
};

unsigned short ConvertToSliType(M2DSliceVectorTypeInfo const& info);
unsigned short ConvertToFSType(M2DSliceVectorTypeInfo const& info);
// The type of a code; codes above 255 give "General".
M2DSliceVectorTypeInfo const& ConvertFromSliType(unsigned short code);
M2DSliceVectorTypeInfo const& ConvertFromFSType(unsigned short code);
std::string ConvertToString(M2DSliceVectorTypeInfo const& info);
M2DSliceVectorTypeInfo ConvertToTypeInfo(std::string const& text);
} // namespace M2DSliceVectorTypes
