/*
 * Converts between the text a leaf stores and the numbers shown for it, independently of the
 * user's locale. Reading yields 0 for text that does not start with a number.
 */
#include "quillmark/ui/QtLeaves.h"

#include <charconv>
#include <cmath>
#include <locale>
#include <sstream>

namespace LeafText
{

int ReadInteger(std::string const& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    int value = 0;
    // Trailing text is ignored, so "12abc" gives 12 and "3.7" gives 3. A number too large for int
    // fails the read and gives 0.
    if (!(in >> value))
        return 0;
    return value;
}

double ReadReal(std::string const& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    if (!(in >> value))
        return 0.0;
    return value;
}

std::string WriteInteger(int value)
{
    return std::to_string(value);
}

std::string WriteReal(double value)
{
    if (!std::isfinite(value))
    {
        // Not a number the model accepts; written so that validation reports it.
        std::ostringstream out;
        out.imbue(std::locale::classic());
        out << value;
        return out.str();
    }
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double:
    // 0.1 becomes "0.1".
    auto const [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}

} // namespace LeafText
