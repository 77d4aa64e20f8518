/*
 * The component replacement default comes from the debug settings, read on first use.
 */
#include "am/common/objects/QRXFileContexts.h"

#include "am/common/objects/Settings.h"

namespace TrevAM
{

QRXFileContextRead::AssemblyComponents::AssemblyComponents()
    : replaceByPreprocessed(GetDebugSettings().replaceComponents)
{
}

} // namespace TrevAM
