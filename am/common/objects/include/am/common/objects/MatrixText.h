#pragma once

#include "fileio/sax/MStreamText.h"
#include "math/mathcore/MMTransformMatrix.h"

/// The text form of a matrix in structured files: its 16 elements row by row, each as the
/// stream writes a double (17 significant digits, then a blank), so every element reads back
/// bit for bit.
MStreamTextOut& operator<<(MStreamTextOut& out, MMTransformMatrix const& matrix);

/// Reads 16 numbers and sets the matrix from them (classifying it and computing its inverse).
/// When fewer than 16 tokens follow or one of them is not a whole number, the stream's fail
/// state is set and the matrix is left unchanged.
MStreamTextIn& operator>>(MStreamTextIn& in, MMTransformMatrix& matrix);
