#pragma once

// The records of a build job's description: dimensions, scan summaries, general info, parts and
// process parameter sets. Lengths are internal units (MInternalUnits); the description carries mm.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ISAXPersistHelper;

namespace TrevAM
{
namespace BuildJob
{

/// The extent of a job or a part. Unset (and not written) while Xmin equals Xmax.
struct Dimensions
{
    std::int64_t Xmin = 0; ///< internal units
    std::int64_t Ymin = 0; ///< internal units
    std::int64_t Zmin = 0; ///< internal units
    std::int64_t Xmax = 0; ///< internal units
    std::int64_t Ymax = 0; ///< internal units
    std::int64_t Zmax = 0; ///< internal units

    bool IsSet() const { return Xmin != Xmax; }
};

/// The bounds of one slice of a layer.
struct BoundingSurface
{
    std::uint64_t PartID = 0; ///< the slice's position in the layer's slice list
    std::int64_t XMin = 0;    ///< internal units
    std::int64_t YMin = 0;    ///< internal units
    std::int64_t XMax = 0;    ///< internal units
    std::int64_t YMax = 0;    ///< internal units
};

/// Scan statistics of a data block, a layer or a part. Empty extremes are XMin = YMin = the largest
/// and XMax = YMax = the smallest 64-bit value.
struct Summary
{
    std::int64_t XMin = std::numeric_limits<std::int64_t>::max(); ///< internal units
    std::int64_t XMax = std::numeric_limits<std::int64_t>::min(); ///< internal units
    std::int64_t YMin = std::numeric_limits<std::int64_t>::max(); ///< internal units
    std::int64_t YMax = std::numeric_limits<std::int64_t>::min(); ///< internal units
    double MarkDistance = 0;                                      ///< total scan length, internal units
    double JumpDistance = 0;                                      ///< total jump length, internal units
    std::uint64_t NumMarkSegments = 0;                            ///< number of scan vectors
    std::uint64_t NumJumpSegments = 0;                            ///< number of jumps
    std::vector<BoundingSurface> BoundingSurfaceCrossSection;     ///< one entry per slice of a layer

    /// Back to the initial values.
    void Clear() { *this = Summary(); }
    /// Widens the extremes by another summary's.
    void WidenBy(Summary const& other);
};

/// A job's general information. Readers and writers made here are owned by the caller.
class IGeneralInfo
{
public:
    virtual ~IGeneralInfo() = default;
    std::unique_ptr<ISAXPersistHelper> CreateSaxPersistRead() { return _CreateSaxPersistRead(); }
    std::unique_ptr<ISAXPersistHelper> CreateSaxPersistWrite() const { return _CreateSaxPersistWrite(); }

protected:
    virtual std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() = 0;
    virtual std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite() const = 0;
};

/// The generic general info: a job name and the job's extent.
class GeneralInfo : public IGeneralInfo
{
public:
    std::string JobName;
    Dimensions JobDimensions;

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite() const override;
};

/// A process parameter set. Compare answers -1 when this set orders before the other, else 0 or 1.
class IParameterSet
{
public:
    virtual ~IParameterSet() = default;
    std::unique_ptr<ISAXPersistHelper> CreateSaxPersistRead() { return _CreateSaxPersistRead(); }
    /// A writer that writes `number` as the set's "ID".
    std::unique_ptr<ISAXPersistHelper> CreateSaxPersistWrite(std::int64_t number) const
    {
        return _CreateSaxPersistWrite(number);
    }
    int Compare(IParameterSet const& other) const { return _Compare(other); }

protected:
    virtual std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() = 0;
    virtual std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const = 0;
    /// Never -1: a set class that keeps it counts as equal to every other set in an index.
    /// 1 when this object lies at a lower address than the other, else 0.
    virtual int _Compare(IParameterSet const& other) const;
};

/// The generic parameter set: a name; keeps the default comparison.
class ParameterSet : public IParameterSet
{
public:
    std::string Name;

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const override;
};

/// The parameter sets of a job in number order, with an index of the first set of each class of
/// equal sets.
class IndexedParameterSets
{
public:
    using Pointer = boost::shared_ptr<IParameterSet>;
    /// a before b exactly when a.Compare(b) answers -1.
    struct ParameterCompare
    {
        bool operator()(Pointer const& a, Pointer const& b) const { return a->Compare(*b) == -1; }
    };

    /// With reuseEqual and an equal set already known, answers that set's number and adds nothing.
    /// Otherwise appends the set (the index keeps an earlier equal entry) and answers its number.
    std::int64_t RegisterParameterSet(Pointer const& set, bool reuseEqual);

    std::vector<Pointer> const& GetList() const { return m_list; }
    std::vector<Pointer>& GetList() { return m_list; }
    std::size_t size() const { return m_list.size(); }

private:
    std::vector<Pointer> m_list;
    std::map<Pointer, std::int64_t, ParameterCompare> m_index;
};

/// A part of a job.
class IPart
{
public:
    virtual ~IPart() = default;
    std::unique_ptr<ISAXPersistHelper> CreateSaxPersistRead() { return _CreateSaxPersistRead(); }
    /// A writer that writes `number` as the part's "ID".
    std::unique_ptr<ISAXPersistHelper> CreateSaxPersistWrite(std::int64_t number) const
    {
        return _CreateSaxPersistWrite(number);
    }

protected:
    virtual std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() = 0;
    virtual std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const = 0;
};

/// The generic part, base of the families' parts.
class Part : public IPart
{
public:
    std::string Name;
    TrevAM::BuildJob::Dimensions Dimensions;
    /// Component parts of an assembly part, written as "Component" elements.
    std::vector<boost::shared_ptr<IPart>> Components;
    /// Set by the caller only; a family may then give a part without components no binary file.
    bool SkipWhenNoComponents = false;
    /// Statistics of the part's scan vectors; the slice writer adds every block's distances.
    TrevAM::BuildJob::Summary Summary;

protected:
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistRead() override;
    std::unique_ptr<ISAXPersistHelper> _CreateSaxPersistWrite(std::int64_t number) const override;
};

} // namespace BuildJob
} // namespace TrevAM
