#pragma once

#include "am/common/properties/PropertyValueEncodings.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/MMTransformStack.h"

// The property value type "PositionMatrix": a 4x4 transformation matrix. Its creator is
// registered when the library loads.
//
//   structured file  the 16 elements row by row as text (see MatrixText.h)
//   undo form        16 doubles of 8 bytes row by row, in the file's byte order (128 bytes)
//   equality         the matrix equality of transforms; deleted marks are not compared
//   merge            the other's matrix is taken

template <> std::string GetTypeOfProperty<MMTransformMatrix>(MMTransformMatrix const&);

/// The 16 elements as trimmed character data; the writer's result.
bool WriteValueOfProperty(MMTransformMatrix const& value, MSAXWriter& writer);
/// False, the matrix unchanged, for an empty text, fewer than 16 numbers or a word that is not
/// a number; otherwise the matrix takes the 16 numbers.
bool HandleValueOfProperty(MMTransformMatrix& value, MSAXReader& reader);
/// The 128-byte undo form; false when the file failed.
bool WriteValueOfProperty(MMTransformMatrix const& value, MFile& file);
/// False, the matrix unchanged, when fewer than 128 bytes remain or the read failed.
bool ReadValueOfProperty(MMTransformMatrix& value, MFile& file);
