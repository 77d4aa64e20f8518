// Prints the analyser's printing time (s) and filament (mm) of a G-code file: "<seconds> <mm>".
#include "ParseAndWait.h"
#include "server/printer/IGCodeFile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s file.gcode\n", argv[0]);
        return 2;
    }
    auto file = Fabrivo::Printer::CreateGCodeFile();
    PrinterTest::ParseAndWait(*file, argv[1]);
    if (file->ParseFailed())
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("%.3f %.4f\n", file->GetEstimatedPrintingTime(), file->GetFilament());
    return 0;
}
