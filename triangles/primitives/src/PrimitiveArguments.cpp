/*
 * Reads the process-wide scale by which the Create functions convert millimetres to internal
 * units.
 */
#include "PrimitiveArguments.h"

#include "common/shared/MInternalUnits.h"

namespace TrevSDK::Triangles::Primitives::Detail
{
double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}
} // namespace TrevSDK::Triangles::Primitives::Detail
