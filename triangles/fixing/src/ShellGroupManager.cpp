/*
 * Sorts a mesh's shells into groups and records which groups collide. The analysis first writes a
 * group number for each triangle into a mask, then copies each group into a temporary mesh and
 * lets a collision detector fill a square relation table. While the mask exists, counts and
 * indices refer to groups; before an analysis and after Clear they refer to the shells of the
 * shell manager.
 */
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlShellManager.h"
#include "triangles/dataqueries/MUserOperatorCollisionDetectorWithToleranceMultipart.h"
#include "triangles/fixing/MStlBaseOperatorFixNormals.h"

#include <algorithm>

using Groups = MStlBaseOperatorFixNormals::ShellGroupManager;

Groups::ShellGroupManager() = default;
Groups::~ShellGroupManager() = default;

void Groups::SetStl(MStlBase* mesh)
{
    _shellManager = mesh != nullptr ? MStlShellManager::GetDependency(mesh, true) : nullptr;
}

void Groups::AnalyseShellGroups(MStlBase* mesh, std::map<int, int> const& superShellOfShell)
{
    if (mesh == nullptr)
        return;
    _Initialize(mesh, superShellOfShell);
    _DetectShellIntersections(mesh);
}

unsigned long Groups::GetShellNum()
{
    if (_groupMask)
        return _count;
    return _shellManager != nullptr ? _shellManager->GetNumberShells() : 0;
}

unsigned long Groups::GetShellIndex(MStlTriangle const& t)
{
    if (_groupMask)
        return _groupMask->GetInfo(t);
    // Without a shell manager, or for a triangle that belongs to no shell, the answer is
    // 4294967295, which callers must treat as "no index".
    if (_shellManager == nullptr)
        return 4294967295ul;
    MMTriangleCollection* c = _shellManager->GetTriangleCollection(const_cast<MStlTriangle*>(&t));
    return c != nullptr ? c->GetIndex() : 4294967295ul;
}

unsigned char Groups::GetRelation(unsigned long a, unsigned long b) const
{
    // A number outside the table answers 0, the same as two groups that do not collide. After
    // Clear the table is empty, so this holds for any pair.
    if (a >= _relation.size() || b >= _relation.size())
        return 0;
    return _relation[a][b];
}

bool Groups::IsInGroupWith(MStlTriangle const& a, MStlTriangle const& b) const
{
    if (!_groupMask || _relation.empty())
        return false;
    unsigned long const ga = _groupMask->GetInfo(a), gb = _groupMask->GetInfo(b);
    if (ga >= _relation.size() || gb >= _relation.size())
        return false;
    return _relation[ga][gb] == 2 || _relation[gb][ga] == 2;
}

void Groups::Clear()
{
    // The shell manager stays, so indices fall back to plain shells. _count keeps its old value,
    // but GetShellNum reads it only while the mask exists.
    _relation.clear();
    _groupMask.reset();
}

void Groups::_Initialize(MStlBase* mesh, std::map<int, int> const& superShellOfShell)
{
    _shellManager = MStlShellManager::GetDependency(mesh, true);
    if (_shellManager == nullptr)
        return;
    // The order matters: the mask must exist before group numbers are written into it, and _count,
    // which sizes the table, is known only afterwards.
    _groupMask = std::make_unique<MDataMask<MStlTriangle, unsigned long>>(mesh->GetMasks(), ~0ul);
    _CreateContiguousMapFromSuperShells(mesh, superShellOfShell);
    _relation.assign(_count, std::vector<unsigned char>(_count, 0));
}

void Groups::_CreateContiguousMapFromSuperShells(MStlBase*, std::map<int, int> const& superShellOfShell)
{
    _count = 0;
    // A shell the map lacks forms a group of its own, numbered after the map's groups.
    unsigned long next = 0;
    for (auto const& [shell, group] : superShellOfShell)
        if (group >= 0)
            next = std::max(next, static_cast<unsigned long>(group) + 1);
    std::uint64_t const n = _shellManager->GetNumberShells();
    for (std::uint64_t s = 0; s < n; ++s)
    {
        auto it = superShellOfShell.find(static_cast<int>(s));
        // A negative group counts as missing. With three shells and the map {0: 5}, next starts at
        // 6: shell 0 gets 5, shells 1 and 2 get 6 and 7, and _count ends at 8 with groups 0 to 4
        // empty.
        unsigned long const g =
            it != superShellOfShell.end() && it->second >= 0 ? static_cast<unsigned long>(it->second) : next++;
        _count = std::max(_count, g + 1);
        for (auto t = _shellManager->GetShell(s)->BeginTriangle(); !t.AtEnd(); ++t)
            _groupMask->SetInfo(**t, g);
    }
}

void Groups::_DetectShellIntersections(MStlBase* mesh)
{
    if (!_groupMask)
        return;
    std::vector<std::unique_ptr<MStlBase>> parts;
    MUserOperatorCollisionDetectorWithToleranceMultipart detector;
    // Empty groups get a part too, so that part numbers equal group numbers and the detector's
    // pairs can index _relation directly.
    for (unsigned long g = 0; g < _count; ++g)
    {
        parts.push_back(std::make_unique<MStlBase>());
        detector.AddPart(parts.back().get(), MMTransformMatrix());
    }
    mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        unsigned long const g = _groupMask->GetInfo(t);
        // A triangle that no shell claimed still carries the mask's initial value, the largest
        // unsigned long, and is left out.
        if (g >= parts.size())
            return;
        MStlBase& part = *parts[g];
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = part.AddPoint(t.GetPoint(k), false);
        part.AddTriangle(p[0], p[1], p[2]);
    });
    for (auto& part : parts)
        part->RecalculateNormals(false);
    MUserOperatorCollisionDetectorWithToleranceMultipart::MParams params;
    params.tolerance = 0.0;
    detector.SetAllParams(params);
    detector.Operate();
    std::vector<std::pair<unsigned long, unsigned long>> pairs;
    detector.GetCollisions(pairs);
    // Each pair is entered both ways, so the order of the arguments does not matter to
    // GetRelation.
    for (auto const& [a, b] : pairs)
        if (a < _count && b < _count)
            _relation[a][b] = _relation[b][a] = 2;
    for (auto& row : _relation)
        for (auto& v : row)
            if (v != 2)
                v = 0;
}
