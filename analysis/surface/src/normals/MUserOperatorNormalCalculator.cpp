/*
 * Computes a surface normal at a point of a triangle, given by three corner weights, in one of two
 * ways chosen by the method parameter. Preprocess builds either an engine that blends vertex
 * normals or a quadric fitting helper, and drops the other. The setters only store the model and
 * parameters, so a change reaches the queries with the next successful Preprocess. Until an engine
 * exists, QueryResult returns 1 and leaves the output normal untouched. The model is held by plain
 * pointer and has to outlive the queries.
 */
#include "analysis/surface/normals/MUserOperatorNormalCalculator.h"

#include "analysis/surface/curvature/MQuadricFittingHelper.h"
#include "analysis/surface/normals/MStlBaseMaskOperatorComputePointNormalVectors.h"
#include "math/mathcore/MMScaledLength.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

namespace
{
constexpr double kMinWeight = 0.0003452669770922512;

using PointNormals = MStlBaseMaskOperatorComputePointNormalVectors;

// Interpolates the vertex normals of one weighting method.
class VertexNormalEngine
{
public:
    VertexNormalEngine(MStlBase const* model, int method) : m_model(model)
    {
        m_normals.SetStl(const_cast<MStlBase*>(model));
        m_normals.SetMethod(static_cast<PointNormals::ePointNormalMethod>(method));
    }

    // The weights need not sum to one, because the blend is rescaled to unit length. With weights
    // 0.5, 0.5, 0 and corner normals (1, 0, 0) and (0, 1, 0) the sum is (0.5, 0.5, 0), its length
    // is 0.707 and the result is (0.707, 0.707, 0).
    MMPoint3d<double> GetNormal(MStlTriangle const& t, double const* weights) const
    {
        MMPoint3d<double> sum(0, 0, 0);
        for (int i = 0; i < 3; ++i)
        {
            // The negated comparison also skips a NaN weight, which a plain "less or equal" test
            // would let through into the sum.
            if (!(weights[i] > kMinWeight))
                continue;
            MMPoint3d<float> n;
            m_normals.ComputeNormalCurrentMethod(n, *t.GetPoint(i));
            sum += MMPoint3d<double>(n.x, n.y, n.z) * weights[i];
        }
        double const length = MMScaledLength(sum.x, sum.y, sum.z);
        if (length > 0.0)
            return sum * (1.0 / length);
        // Reached when no weight counted or the corner normals cancelled out, where there is no
        // length to divide by. The stored triangle normal is returned without rescaling.
        float const* n = t.GetNormal();
        return {n[0], n[1], n[2]};
    }

private:
    MStlBase const* m_model;
    PointNormals m_normals;
};
} // namespace

class MUserOperatorNormalCalculator::ImplDetail
{
public:
    void SetInput(MStlBase const* model) { m_model = model; }
    void SetParams(MParams const& params)
    {
        m_radius = params.m_radius;
        m_method = params.m_method;
    }

    // From the calculator's methods to the point-normal methods: 0 to 6 stay, others become CURV.
    int ConvertQuadricMethod() const
    {
        static int const table[7] = {PointNormals::SIMPLE, PointNormals::WEIGHED, PointNormals::ANGLE,
                                     PointNormals::SELR,   PointNormals::ELR,     PointNormals::SQELR,
                                     PointNormals::CURV};
        // The range test has to come before the lookup: a method of -1 or 7 would read outside the
        // table.
        return m_method >= 0 && m_method < 7 ? table[m_method] : PointNormals::CURV;
    }

    int Preprocess()
    {
        // Failing here leaves the engines alone, so one prepared earlier still answers for the
        // model it was built with.
        if (m_model == nullptr)
            return 1;
        // The engine of the other kind goes, so that queries follow the method prepared last.
        if (m_method == QUADRIC_FITTING)
        {
            m_vertexEngine.reset();
            MQuadricFittingHelperBase::MParams params;
            params.m_radius = m_radius;
            params.m_curvatureType = 1;
            params.m_method = 2;
            params.m_cosMaxNormalAngle = -1.0;
            params.m_neighbourhoodMode = MQuadricFittingHelperBase::eFixedRadius;
            params.m_minPointCount = 8;
            params.m_sampleSpacing = 0.0;
            params.m_refineNormal = true;
            // Released first because make_unique builds the new helper before the assignment frees
            // the old one; otherwise both would exist for a moment.
            m_quadricEngine.reset();
            m_quadricEngine = std::make_unique<MQuadricFittingHelper<MStlBaseContainer>>(
                MCurvatureContainer<MStlBaseContainer>(const_cast<MStlBase*>(m_model)), params, nullptr);
        }
        else
        {
            m_quadricEngine.reset();
            m_vertexEngine = std::make_unique<VertexNormalEngine>(m_model, ConvertQuadricMethod());
        }
        return 0;
    }

    bool IsPrepared() const { return m_vertexEngine != nullptr || m_quadricEngine != nullptr; }

    // Precondition: Preprocess has succeeded. Without a vertex engine the quadric helper is
    // dereferenced unchecked, which is why QueryResult asks IsPrepared first.
    MMPoint3d<double> GetNormal(MStlTriangle* t, double const* weights) const
    {
        if (m_vertexEngine != nullptr)
            return m_vertexEngine->GetNormal(*t, weights);
        return m_quadricEngine
            ->_GetCurvatureAndNormalOfTrianglePointByQuadricsFitting(
                t, MMPoint3d<double>(weights[0], weights[1], weights[2]),
                MQuadricFittingHelperBase::eNormalFromNeighbourhood, 0.0)
            .normal;
    }

private:
    MStlBase const* m_model = nullptr;
    double m_radius = 10000.0;
    int m_method = QUADRIC_FITTING;
    std::unique_ptr<VertexNormalEngine> m_vertexEngine;
    // The helper keeps scratch state per query; queries through a const calculator still use it.
    mutable std::unique_ptr<MQuadricFittingHelper<MStlBaseContainer>> m_quadricEngine;
};

MUserOperatorNormalCalculator::MUserOperatorNormalCalculator() : m_impl(std::make_unique<ImplDetail>()) {}

MUserOperatorNormalCalculator::~MUserOperatorNormalCalculator() = default;

void MUserOperatorNormalCalculator::SetInputModel(MStlBase const* model)
{
    m_impl->SetInput(model);
}

void MUserOperatorNormalCalculator::SetParams(MParams params)
{
    m_impl->SetParams(params);
}

int MUserOperatorNormalCalculator::Preprocess()
{
    return m_impl->Preprocess();
}

int MUserOperatorNormalCalculator::QueryResult(MMPoint3d<double>& normal, MStlTriangle* triangle,
                                               double const* weights) const
{
    if (!m_impl->IsPrepared())
        return 1;
    normal = m_impl->GetNormal(triangle, weights);
    return 0;
}
