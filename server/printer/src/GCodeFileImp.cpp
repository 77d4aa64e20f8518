#include "GCodeFileImp.h"

namespace Fabrivo::Printer
{
std::unique_ptr<IGCodeFile> CreateGCodeFile()
{
    return std::make_unique<GCodeFileImp>();
}

} // namespace Fabrivo::Printer
