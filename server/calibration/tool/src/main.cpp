// Writes the calibration prints of the built-in printers into the folder named by its one argument.
#include "server/calibration/CalibrationPrint.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <calibration folder>\n";
        return 2;
    }
    std::vector<std::string> written;
    std::string error;
    if (!Fabrivo::Calibration::WriteBuiltInCalibrationPrints(argv[1], written, error))
    {
        std::cerr << error << "\n";
        return 1;
    }
    for (auto const& name : written)
        std::cout << argv[1] << "/" << name << "\n";
    return 0;
}
