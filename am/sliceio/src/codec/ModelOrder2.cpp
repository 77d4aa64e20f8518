/*
 * Adaptive frequency model that turns symbols into count intervals for an arithmetic coder and
 * back. The counts sit in the leaves of a binary tree over the symbol range, and each node carries
 * the sum of its range, so a cumulated count is built from whole subtrees. Encoding looks up a
 * symbol's interval, codes it against the total, then counts the symbol; decoding finds the
 * interval around the coder's target, removes it and counts likewise. Both sides must start from
 * the same n and count the same symbols in the same order, or their intervals drift apart.
 */
#include "am/sliceio/ModelOrder2.h"

// Each symbol starts with a count of 1, so none has an empty interval.
M2DModelCumulationNode::M2DModelCumulationNode(std::uint32_t first, std::uint32_t last)
    : m_first(first), m_last(last), m_sum(last - first + 1)
{
    if (m_sum <= LeafLimit)
    {
        m_leafSize = m_sum;
        m_counts = new std::uint32_t[m_leafSize];
        for (std::uint32_t i = 0; i < m_leafSize; ++i)
            m_counts[i] = 1;
    }
    else
        Split();
}

M2DModelCumulationNode::~M2DModelCumulationNode()
{
    delete m_left;
    delete m_right;
    delete[] m_counts;
}

void M2DModelCumulationNode::Split()
{
    // For 0 to 9 the middle is 4, giving 0 to 4 and 5 to 9; the child constructors split on until
    // a range fits a leaf.
    std::uint32_t const m = (m_first + m_last) / 2;
    delete m_left;
    delete m_right;
    m_left = new M2DModelCumulationNode(m_first, m);
    m_right = new M2DModelCumulationNode(m + 1, m_last);
    delete[] m_counts;
    // A null m_counts marks an inner node, which tells the walks to go on to the children.
    m_counts = nullptr;
    m_leafSize = 0;
}

// Raises the sums along the path to the leaf, keeping them equal to the counts beneath; a symbol
// outside the range changes nothing.
void M2DModelCumulationNode::Increase(std::uint32_t s)
{
    M2DModelCumulationNode* node = this;
    while (node != nullptr && s >= node->m_first && s <= node->m_last)
    {
        node->m_sum += 1;
        if (node->m_counts != nullptr)
        {
            node->m_counts[s - node->m_first] += 1;
            return;
        }
        if (s <= node->m_left->m_last)
            node = node->m_left;
        else
            node = node->m_right;
    }
}

// The symbol must lie within the node's range, as the walk does not check it.
std::uint32_t M2DModelCumulationNode::GetCount(std::uint32_t s) const
{
    M2DModelCumulationNode const* node = this;
    while (node->m_counts == nullptr)
        node = s <= node->m_left->m_last ? node->m_left : node->m_right;
    return node->m_counts[s - node->m_first];
}

void M2DModelCumulationNode::encodeCumulate(M2DModelCumulationEncodeContext& ctx) const
{
    M2DModelCumulationNode const* node = this;
    while (node != nullptr)
    {
        if (ctx.below >= node->m_last)
        {
            ctx.lowCount += node->m_sum;
            return;
        }
        // Tested before the range check below, so that a leaf starting at below + 1 can still set
        // highCount. An inner node starting there leaves it unset for the caller to work out.
        if (node->m_counts != nullptr)
        {
            std::uint32_t i = 0;
            for (; i < node->m_leafSize && node->m_first + i <= ctx.below; ++i)
                ctx.lowCount += node->m_counts[i];
            if (i < node->m_leafSize && node->m_first + i == ctx.below + 1)
                ctx.highCount = ctx.lowCount + node->m_counts[i];
            return;
        }
        if (ctx.below < node->m_first)
            return;
        node->m_left->encodeCumulate(ctx);
        node = node->m_right;
    }
}

void M2DModelCumulationNode::decodeCumulate(M2DModelCumulationDecodeContext& ctx) const
{
    M2DModelCumulationNode const* node = this;
    while (node != nullptr && !ctx.found)
    {
        // Skipping a subtree moves symbol just past it, so a leaf is entered with symbol at its
        // m_first.
        if (ctx.target >= ctx.lowCount + node->m_sum)
        {
            ctx.lowCount += node->m_sum;
            ctx.symbol = node->m_last + 1;
            return;
        }
        if (node->m_counts != nullptr)
        {
            for (std::uint32_t i = 0; i < node->m_leafSize && !ctx.found; ++i)
            {
                std::uint32_t const c = ctx.lowCount + node->m_counts[i];
                if (ctx.target < c)
                {
                    ctx.highCount = c;
                    ctx.found = true;
                }
                else
                {
                    ctx.lowCount = c;
                    ctx.symbol += 1;
                    // The target is the first unit of the next symbol, whose end is not known yet.
                    // With fresh counts, target 1 gives symbol 1 and lowCount 1, and
                    // _DecodeCumulate then finds the end, 2.
                    if (ctx.target == c)
                        ctx.found = true;
                }
            }
            return;
        }
        node->m_left->decodeCumulate(ctx);
        node = node->m_right;
    }
}

ModelOrder2::ModelOrder2(unsigned long n)
{
    init(n);
}

ModelOrder2::~ModelOrder2()
{
    delete m_root;
}

void ModelOrder2::init(unsigned long n)
{
    delete m_root;
    // If the allocation below throws, the destructor must not meet the freed tree.
    m_root = nullptr;
    m_symbolCount = static_cast<std::uint32_t>(n + 1);
    // The tree has one symbol more than can be coded, and the total leaves its count out: for n =
    // 3 the root's sum is 5 and the total 4.
    m_root = new M2DModelCumulationNode(0, static_cast<std::uint32_t>(n + 1));
    m_totalFrequency = static_cast<std::uint32_t>(n + 1);
    m_symbolsEncoded = 0;
    m_bitsWritten = 0;
}

void ModelOrder2::_EncodeCumulate(unsigned long s, unsigned long& lowCount, unsigned long& highCount) const
{
    M2DModelCumulationNode::M2DModelCumulationEncodeContext ctx;
    if (s > 0)
    {
        ctx.below = static_cast<std::uint32_t>(s - 1);
        m_root->encodeCumulate(ctx);
    }
    if (s == 0 || ctx.highCount == 0)
        ctx.highCount = ctx.lowCount + m_root->GetCount(static_cast<std::uint32_t>(s));
    lowCount = ctx.lowCount;
    highCount = ctx.highCount;
}

unsigned long ModelOrder2::_DecodeCumulate(unsigned long target, unsigned long& lowCount,
                                           unsigned long& highCount) const
{
    M2DModelCumulationNode::M2DModelCumulationDecodeContext ctx;
    ctx.target = static_cast<std::uint32_t>(target);
    m_root->decodeCumulate(ctx);
    // A target past every symbol (a corrupt stream) lands on the uncoded extra symbol; keep it in range.
    if (ctx.symbol >= m_symbolCount)
        ctx.symbol = m_symbolCount - 1;
    if (ctx.highCount == 0 || ctx.highCount <= ctx.lowCount)
    {
        M2DModelCumulationNode::M2DModelCumulationEncodeContext enc;
        if (ctx.symbol > 0)
        {
            enc.below = ctx.symbol - 1;
            m_root->encodeCumulate(enc);
        }
        if (ctx.symbol == 0 || enc.highCount == 0)
            enc.highCount = enc.lowCount + m_root->GetCount(ctx.symbol);
        ctx.lowCount = enc.lowCount;
        ctx.highCount = enc.highCount;
    }
    lowCount = ctx.lowCount;
    highCount = ctx.highCount;
    return ctx.symbol;
}

void ModelOrder2::_Count(std::uint32_t s)
{
    m_root->Increase(s);
    m_totalFrequency += 1;
}

void ModelOrder2::_Encode(unsigned s)
{
    if (m_coder == nullptr || s >= m_symbolCount)
        return;
    m_symbolsEncoded += 1;
    unsigned long low = 0, high = 0;
    _EncodeCumulate(s, low, high);
    m_bitsWritten +=
        m_coder->Encode(static_cast<unsigned>(low), static_cast<unsigned>(high), m_totalFrequency);
    // Counted only after coding, because the decoder knows just the symbols before this one.
    _Count(s);
}

void ModelOrder2::FinishEncode()
{
    if (m_coder == nullptr)
        return;
    // The top unit of the total lies in the interval of symbol n; nothing is counted for it.
    m_coder->Encode(m_totalFrequency - 1, m_totalFrequency, m_totalFrequency);
}

bool ModelOrder2::DecodeNext(unsigned& s)
{
    if (m_coder == nullptr)
    {
        // Gives the same end value as a finished stream, so _Decode stops and returns it.
        s = GetMaxCoderValue();
        return false;
    }
    unsigned const target = m_coder->DecodeTarget(m_totalFrequency);
    unsigned long low = 0, high = 0;
    unsigned long const symbol = _DecodeCumulate(target, low, high);
    m_coder->Decode(static_cast<unsigned>(low), static_cast<unsigned>(high));
    _Count(static_cast<std::uint32_t>(symbol));
    s = static_cast<unsigned>(symbol);
    return s != GetMaxCoderValue();
}

unsigned ModelOrder2::_Decode()
{
    unsigned s = 0;
    while (DecodeNext(s))
    {
    }
    return s;
}

void ModelOrder2::FinishDecode()
{
    if (m_coder == nullptr)
        return;
    unsigned const target = m_coder->DecodeTarget(m_totalFrequency);
    unsigned long low = 0, high = 0;
    // Only the interval matters here, to move the coder on; the symbol is dropped uncounted.
    _DecodeCumulate(target, low, high);
    m_coder->Decode(static_cast<unsigned>(low), static_cast<unsigned>(high));
}
