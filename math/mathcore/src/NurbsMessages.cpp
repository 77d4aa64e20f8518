/*
 * Turns a status from the NURBS routines into a message and tells whether it is an error. The low
 * six bits carry one error code, while the bits above are independent warnings. A status of 0
 * leaves the message as it was.
 */
#include "math/mathcore/NurbsRoutines.h"

namespace Nurbs
{

namespace
{

// Table order decides which warning is shown: each match replaces the message, so 0x240 ends with
// the text for 0x200.
constexpr struct Warning
{
    int bit;
    char const* text;
} kWarnings[] = {
    {0x40, "Curve Parametrisation Warning"},
    {0x80, "Close status in u-direction Warning"},
    {0x100, "Close status in v-direction Warning"},
    {0x200, "Order in u-direction Warning"},
    {0x400, "Order in v-direction Warning"},
    {0x800, "Number of Control Points in u-direction Warning"},
    {0x1000, "Number of Control Points in v-direction Warning"},
};

} // namespace

bool NURBS_ERROR_HANDLING(std::string& message, int status)
{
    int const code = status & 0x3f;
    switch (code)
    {
    case 0:
        break;
    case 1:
        message = "Memory Error";
        break;
    case 5:
        message = "Measurment Point Error";
        break;
    case 6:
        message = "Parametrisation Error";
        break;
    case 7:
        message = "Close Status Error in u direction";
        break;
    case 8:
        message = "Close Status Error in v direction";
        break;
    case 9:
        message = "u - order Error";
        break;
    case 10:
        message = "v - order Error";
        break;
    case 11:
        message = "Number of Control Points Error in u-direction";
        break;
    case 12:
        message = "Number of Control Points Error in v-direction";
        break;
    case 16:
        message = "Least Square Fit Error";
        break;
    default:
        message = "Unknown Error";
        break;
    }
    // Runs after the error text is chosen, so a warning bit replaces it; the return value still
    // depends on the code alone.
    for (auto const& warning : kWarnings)
        if (status & warning.bit)
            message = warning.text;
    return code != 0;
}

} // namespace Nurbs
