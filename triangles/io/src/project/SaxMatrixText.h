#pragma once

#include "math/mathcore/MMTransformMatrix.h"

#include <string>

namespace TrevSaxIO
{

/// The 16 elements row by row as the text stream writes doubles (17 significant digits).
std::string MatrixToText(MMTransformMatrix const& matrix);
/// Reads 16 numbers into the matrix; false (matrix unchanged) for fewer or a word that is no number.
bool MatrixFromText(std::string const& text, MMTransformMatrix& matrix);

} // namespace TrevSaxIO
