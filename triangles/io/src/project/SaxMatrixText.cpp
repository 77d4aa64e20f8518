/*
 * Turns a transform matrix into text and back through a local array of 16 doubles, so that text
 * which fails to parse stops before the matrix is touched.
 */
#include "project/SaxMatrixText.h"

#include "fileio/sax/MStreamText.h"

namespace TrevSaxIO
{

std::string MatrixToText(MMTransformMatrix const& matrix)
{
    double elements[16];
    matrix.ConvertToDouble16(elements);
    MStreamTextOut out;
    for (double e : elements)
        out << e;
    return out.str();
}

bool MatrixFromText(std::string const& text, MMTransformMatrix& matrix)
{
    double elements[16];
    MStreamTextIn in(text);
    for (double& e : elements)
    {
        in >> e;
        if (in.fail())
            return false;
    }
    // Anything after the sixteenth number is not looked at.
    return matrix.MakeFromDouble16(elements);
}

} // namespace TrevSaxIO
