#include "am/qrxfileio/QRXFileWriter.h"

namespace TrevAM
{

bool QRXFileWriter::WriteFile(std::string const&)
{
    // The project-file container is not built yet; writing nothing and saying so keeps an existing
    // file intact and lets the caller report the failure.
    return false;
}

} // namespace TrevAM
