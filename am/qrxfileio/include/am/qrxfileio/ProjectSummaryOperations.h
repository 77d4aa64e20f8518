#pragma once

#include "am/qrxfileio/ProjectSummary.h"

#include <cstddef>
#include <cstdint>
#include <map>

class M2DSlice;
class M2DSliceStack;

namespace TrevAM
{
class Database;
class UniquePart;
} // namespace TrevAM

namespace TrevAM::Summary
{

/// The switches of a comparison; everything is compared by default.
struct SummaryCompareContext
{
    struct Platforms
    {
        bool compare = true;
    } platforms;
    struct UniqueParts
    {
        bool compare = true;
    } uniqueParts;
    struct Meshes
    {
        bool compare = true;
    } meshes;
    struct SliceStacks
    {
        bool compare = true;
    } sliceStacks;
    struct Slices
    {
        bool compare = true;
        bool compareHeights = true;
    } slices;
    struct Contours
    {
        bool compare = true;
    } contours;
    struct VectorBlocks
    {
        bool compare = true;
        bool compareLengths = true;
        /// Lengths differ when |a - b| > tolerance * a, a from the first summary.
        double tolerance = 0.0;
    } vectorBlocks;
};

struct CreateSummaryContext
{
};

struct CreateDataContext
{
};

/// Describes a build database.
class SummaryCreator
{
public:
    explicit SummaryCreator(CreateSummaryContext const& context = {}) { (void)context; }
    /// Appends the database's unique parts and platforms to `summary`; true.
    bool Convert(TrevAM::Database const& database, Database& summary);

private:
    std::map<TrevAM::UniquePart const*, std::uint64_t> m_indices;
};

/// Fills a build database with generated content matching a summary: box meshes, synthetic slice
/// stacks and platforms with part instances.
class DataCreator
{
public:
    /// Most hatch blocks a generated slice may have.
    static constexpr std::uint64_t kMaxVectorBlocks = 10000;

    explicit DataCreator(CreateDataContext const& context = {}) { (void)context; }
    /// False, the database unchanged, when a part index lies outside the database's unique parts as
    /// they will be, a slice asks for more than kMaxVectorBlocks blocks, or a position or size does
    /// not fit in 32-bit internal units.
    bool Convert(Database const& summary, TrevAM::Database& database);
};

/// Fills `stack` with one synthetic slice per summary slice, spread over the part's z extent. False,
/// the stack untouched, when a height or corner does not fit in 32-bit internal units.
bool CreateSliceStack(M2DSliceStack& stack, SliceStack const& summary, UniquePart const& part);
/// Gives the slice the part's rectangle as border and the summary's hatch blocks. False, the slice
/// untouched, when a corner does not fit in 32-bit internal units or there are more than
/// DataCreator::kMaxVectorBlocks blocks.
bool CreateSlice(M2DSlice& slice, Slice const& summary, UniquePart const& part);

/// Compares summaries under a set of switches.
class SummaryCompare
{
public:
    explicit SummaryCompare(SummaryCompareContext const& context = {}) : m_context(context) {}

    bool AreEqual(Database const& a, Database const& b) const;
    bool AreEqual(UniquePart const& a, UniquePart const& b) const;
    bool AreEqual(Mesh const& a, Mesh const& b) const;
    bool AreEqual(SliceStack const& a, SliceStack const& b) const;
    bool AreEqual(Slice const& a, Slice const& b) const;
    bool AreEqual(Contour const& a, Contour const& b) const;
    bool AreEqual(VectorBlock const& a, VectorBlock const& b) const;
    bool AreEqual(Platform const& a, Platform const& b) const;
    bool AreEqualUniqueParts(Database const& a, Database const& b) const;
    /// Platform counts and part counts, whatever the switches.
    bool AreEqualPlatforms(Database const& a, Database const& b) const;

private:
    SummaryCompareContext m_context;
};

} // namespace TrevAM::Summary
