#include "am/common/objects/MatrixText.h"

#include <cstdlib>
#include <string>

namespace
{

// The whole token must be a number: MStreamTextIn's own extraction turns any word into 0.
bool ParseDouble(std::string const& token, double& value)
{
    if (token.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size();
}

} // namespace

MStreamTextOut& operator<<(MStreamTextOut& out, MMTransformMatrix const& matrix)
{
    double elements[16];
    matrix.ConvertToDouble16(elements);
    for (double element : elements)
        out << element;
    return out;
}

MStreamTextIn& operator>>(MStreamTextIn& in, MMTransformMatrix& matrix)
{
    double elements[16];
    for (double& element : elements)
    {
        std::string token;
        if (!(static_cast<std::istream&>(in) >> token) || !ParseDouble(token, element))
        {
            in.setstate(std::ios::failbit);
            return in;
        }
    }
    matrix.MakeFromDouble16(elements);
    return in;
}
