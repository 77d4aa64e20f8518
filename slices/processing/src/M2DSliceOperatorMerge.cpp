#include "slices/processing/M2DSliceOperatorMerge.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/slicedata/M2DSlice.h"

#include <vector>

void M2DSliceOperatorMerge::Operate()
{
    if (input1 == nullptr || input2 == nullptr || output == nullptr)
        return;
    _Add(input1);
    _Add(input2);
}

void M2DSliceOperatorMerge::_Add(M2DSlice* slice)
{
    if (slice == output)
        return;
    if (!mergeByType)
    {
        if (transfer)
            output->Add(*slice, true);
        else
            output->Add(static_cast<M2DSlice const&>(*slice));
        return;
    }
    {
        auto in = slice->GetBorderUpdate();
        auto out = output->GetBorderUpdate();
        out->Add(*in, transfer);
    }
    M2DSliceVectorLayer const& vectors = slice->GetVectors();
    for (M2DSliceVectorBlock const* b = vectors.GetFirstBlock(); b != nullptr; b = b->next)
    {
        M2DSliceVectorBlock* target = _FindTargetBlock(b);
        target->insert(target->end(), b->begin(), b->end());
    }
    M2DSlicePointLayer const& points = slice->GetPoints();
    for (M2DSlicePointBlock const* b = points.GetFirstBlock(); b != nullptr; b = b->next)
    {
        M2DSlicePointBlock* target = _FindTargetBlock(b);
        for (unsigned long i = 0; i < b->size(); ++i)
            target->push_back((*b)[i]);
    }
}

M2DSliceVectorBlock* M2DSliceOperatorMerge::_FindTargetBlock(M2DSliceVectorBlock const* block)
{
    auto vectors = output->GetVectorsUpdate();
    for (M2DSliceVectorBlock* b = vectors->GetFirstBlock(); b != nullptr; b = b->next)
        if (b->GetTypeInfo() == block->GetTypeInfo())
            return b;
    M2DSliceVectorBlock* b = vectors->AddNewBlock();
    b->SetTypeInfo(block->GetTypeInfo());
    return b;
}

M2DSlicePointBlock* M2DSliceOperatorMerge::_FindTargetBlock(M2DSlicePointBlock const* block)
{
    auto points = output->GetPointsUpdate();
    for (M2DSlicePointBlock* b = points->GetFirstBlock(); b != nullptr; b = b->next)
        if (b->GetTypeInfo() == block->GetTypeInfo())
            return b;
    M2DSlicePointBlock* b = points->AddNewBlock();
    b->SetTypeInfo(block->GetTypeInfo());
    return b;
}

void M2DSliceOperatorMergeAtCloseEdges::SetDirection(eDirection direction, long a, long b)
{
    m_direction = direction;
    m_a = a;
    m_b = b;
}

void M2DSliceOperatorMergeAtCloseEdges::_InitTransformation()
{
    m_forward = M2DSliceUtilities::TransformationMatrix();
    m_backward = M2DSliceUtilities::TransformationMatrix();
    switch (m_direction)
    {
    case eBorder2LeftOfBorder1:
        m_forward.MakeRotation180();
        m_backward.MakeRotation180();
        break;
    case eBorder2BelowBorder1:
        m_forward.MakeRotation270(); // counter-clockwise
        m_backward.MakeRotation90();
        break;
    case eBorder2AboveBorder1:
        m_forward.MakeRotation90(); // clockwise
        m_backward.MakeRotation270();
        break;
    default:
        break;
    }
}

void M2DSliceOperatorMergeAtCloseEdges::_TransformCoordinates()
{
    bool const negate = m_direction == eBorder2LeftOfBorder1 || m_direction == eBorder2BelowBorder1;
    m_fa = negate ? -m_a : m_a;
    m_fb = negate ? -m_b : m_b;
}

void M2DSliceOperatorMergeAtCloseEdges::_TransformBorders(bool backward)
{
    M2DSliceUtilities::TransformOptions const options;
    for (M2DSliceContourLayer* l : {m_border1, m_border2})
        M2DSliceUtilities::Transform(*l, backward ? m_backward : m_forward, options);
}

void M2DSliceOperatorMergeAtCloseEdges::_ExtendBorder(M2DSliceContourLayer* layer, long from, long to)
{
    for (M2DSliceContour* c = layer->GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        std::vector<M2DSliceContourPoint*> points;
        M2DSliceContourPoint* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            points.push_back(p);
        auto off = [&](M2DSliceContourPoint const* q) { return q->x != from && q->x != to; };
        for (M2DSliceContourPoint* q : points)
        {
            if (q->x != from)
                continue;
            q->x = to;
            if (off(q->prev))
                c->InsertAfter(q->prev, from, q->y, q->data);
            if (off(q->next))
                c->InsertAfter(q, from, q->y, q->data);
        }
    }
}

void M2DSliceOperatorMergeAtCloseEdges::_ExtendBorders()
{
    if (m_fa >= m_fb)
        return;
    long const m = static_cast<long>((m_fa + m_fb) / 2);
    _ExtendBorder(m_border1, static_cast<long>(m_fa), m);
    _ExtendBorder(m_border2, static_cast<long>(m_fb), m);
}

bool M2DSliceOperatorMergeAtCloseEdges::Operate()
{
    if (m_border1 == nullptr || m_border2 == nullptr)
        return false;
    _InitTransformation();
    _TransformCoordinates();
    std::int64_t minX, minY, maxX, maxY;
    M2DSliceUtilities::GetExtremes(*m_border1, minX, minY, maxX, maxY, m_forward);
    if (maxX != m_fa)
        return false;
    M2DSliceUtilities::GetExtremes(*m_border2, minX, minY, maxX, maxY, m_forward);
    if (minX != m_fb)
        return false;
    _TransformBorders(false);
    _ExtendBorders();
    M2DSliceUtilities::BooleanUnite(*m_border1, *m_border2, *m_border2);
    m_border1->Clear();
    _TransformBorders(true);
    return true;
}
