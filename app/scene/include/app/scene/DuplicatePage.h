#pragma once

#include "app/coreqt/OperationPageBase.h"

#include <utility>
#include <vector>

class IPropertyInteger;
class IPropertyReal;

/// The "Duplicate" page: copies of the visible selected parts along X, along Y or in a grid, each cell one
/// selection width plus the spacing further on. The copies are named after their cell and not selected.
class DuplicatePage final : public OperationPageBase
{
public:
    explicit DuplicatePage(BaseMembers& members);

    /// The cells (column, row) that `extra` copies take for an arrangement (0 X, 1 Y, 2 grid); none for
    /// another arrangement or fewer than one copy.
    static std::vector<std::pair<int, int>> Cells(int extra, int along);

private:
    void _OnApply();

    IPropertyInteger* _extra;
    IPropertyReal* _spacing;
    IPropertyInteger* _along;
};
