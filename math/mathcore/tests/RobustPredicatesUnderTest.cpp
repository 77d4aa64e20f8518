// The predicates are hidden inside the library, so the test binary compiles its own copy of their
// sources to reach them.
#include "RobustInSphere.cpp"
#include "RobustOrient3d.cpp"
#include "RobustPredicates.cpp"
