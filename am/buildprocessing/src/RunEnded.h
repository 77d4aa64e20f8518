#pragma once

namespace FabrivoProcessing
{

/// Ends a run whose event handler returned from HandleError. Deliberately not a std::exception, so
/// that no step's failure handling mistakes it for a failure of its own.
struct RunEnded
{
};

} // namespace FabrivoProcessing
