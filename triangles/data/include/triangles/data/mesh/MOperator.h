#pragma once

// The base of operators that work on one object of type T (a mesh, a slice stack): it fixes the kind of
// object an operator serves. The derived operator keeps the object it works on.
template <class T> class MOperator
{
public:
    using ObjectType = T;

protected:
    MOperator() = default;
    ~MOperator() = default;
    MOperator(MOperator const&) = default;
    MOperator& operator=(MOperator const&) = default;
};
