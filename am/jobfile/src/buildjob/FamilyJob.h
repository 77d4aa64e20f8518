#pragma once

#include "am/jobfile/buildjob/JobModel.h"

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <stdexcept>

namespace TrevAM
{
namespace BuildJob
{
namespace FamilyJob
{

/// The item at index cast to a family's own type; null when index is past the end or the item is of another type.
template <class Own, class List>
boost::shared_ptr<Own> ItemAt(List const& list, unsigned long index)
{
    if (index >= list.size())
        return nullptr;
    return boost::dynamic_pointer_cast<Own>(list[index]);
}

/// The parameter set at index cast to a family's own type; throws when index is past the end.
template <class Own, class List>
boost::shared_ptr<Own> ParameterSetAt(List const& list, unsigned long index)
{
    if (index >= list.size())
        throw std::logic_error("parameter set index out of range");
    return boost::dynamic_pointer_cast<Own>(list[index]);
}

/// A default-constructed Own held as its base Base.
template <class Base, class Own>
boost::shared_ptr<Base> Make()
{
    return boost::shared_ptr<Base>(new Own());
}

/// Grows box to take in d; the first d taken in (any false) becomes the box.
inline void Widen(Dimensions& box, Dimensions const& d, bool& any)
{
    if (!any)
        box = d;
    box.Xmin = std::min(box.Xmin, d.Xmin);
    box.Ymin = std::min(box.Ymin, d.Ymin);
    box.Zmin = std::min(box.Zmin, d.Zmin);
    box.Xmax = std::max(box.Xmax, d.Xmax);
    box.Ymax = std::max(box.Ymax, d.Ymax);
    box.Zmax = std::max(box.Zmax, d.Zmax);
    any = true;
}

/// The box that takes in every part of the family whose dimensions are set, unset when there is none; each
/// part of the family is also handed to `each(index, part)`. Parts of another family are skipped.
template <class Part, class FamilyJobType, class Each>
Dimensions PartsBox(FamilyJobType& job, Each each)
{
    Dimensions box;
    bool any = false;
    for (std::size_t i = 0; i < job.GetParts().size(); ++i)
    {
        boost::shared_ptr<Part> const part = job.GetPart(i);
        if (!part)
            continue;
        if (part->Dimensions.IsSet())
            Widen(box, part->Dimensions, any);
        each(i, *part);
    }
    return box;
}

} // namespace FamilyJob
} // namespace BuildJob
} // namespace TrevAM
