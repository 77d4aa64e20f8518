#pragma once

#include "triangles/data/mesh/MOperator.h"
#include "triangles/data/mesh/MStlItem.h"

#include <cstdint>
#include <memory>

namespace TrevSDK::Common
{
class IProgressDelegate;
}

// Removes same- and opposite-orientation duplicate triangles from a whole mesh or from one feature of a
// mesh (see MStlBaseOperatorDoubleTriangleRemover for what counts as a duplicate).
class MStlOperatorDoubleTrianglesRemover : public MOperator<MStlItem>
{
public:
    struct MParams
    {
        // What to do with one orientation class of duplicates.
        enum MOperationType : std::uint32_t
        {
            Leave = 0,      // leave them alone
            KeepFirst = 1,  // keep the first of each group, remove the others
            RemoveAll = 2   // remove every triangle of the group
        };
        MOperationType same = Leave;     // duplicates in the same cyclic order
        MOperationType opposite = Leave; // duplicates in the reverse cyclic order
    };

    MStlOperatorDoubleTrianglesRemover() = default;
    MStlOperatorDoubleTrianglesRemover(MStlItem const& item, MParams const& params) : _item(item), _params(params) {}
    void SetItem(MStlItem const& item) { _item = item; }
    void SetParams(MParams const& params) { _params = params; }
    MParams const& GetParams() const { return _params; }

    // Works on a mesh (item type 1) or a feature (type 11) and answers true; false for any other item,
    // without work, and when the progress was cancelled before anything was removed.
    bool Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress);

private:
    MStlItem _item;
    MParams _params;
};
