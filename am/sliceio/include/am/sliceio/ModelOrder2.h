#pragma once

#include "am/sliceio/M2DArithmeticCoder.h"

#include <cstdint>

// A binary tree of symbol ranges holding cumulative frequencies. Leaves hold plain arrays of at most
// LeafLimit counts; a larger node is split at its middle.
class M2DModelCumulationNode
{
public:
    static constexpr std::uint32_t LeafLimit = 200;

    // Walk state of a range query for a symbol (below = the symbol minus one).
    struct M2DModelCumulationEncodeContext
    {
        std::uint32_t below = 0;
        std::uint32_t lowCount = 0;
        std::uint32_t highCount = 0;
    };
    // Walk state of a search for the symbol whose range contains target.
    struct M2DModelCumulationDecodeContext
    {
        std::uint32_t target = 0;
        std::uint32_t symbol = 0;
        std::uint32_t lowCount = 0;
        std::uint32_t highCount = 0;
        bool found = false;
    };

    // A leaf of [first, last] with every frequency 1 when it has at most LeafLimit symbols, else split.
    M2DModelCumulationNode(std::uint32_t first, std::uint32_t last);
    ~M2DModelCumulationNode();
    M2DModelCumulationNode(M2DModelCumulationNode const&) = delete;
    M2DModelCumulationNode& operator=(M2DModelCumulationNode const&) = delete;

    // Splits a fresh node (all frequencies 1) into two halves.
    void Split();
    // Adds 1 to the frequency of symbol s.
    void Increase(std::uint32_t s);
    void encodeCumulate(M2DModelCumulationEncodeContext& ctx) const;
    void decodeCumulate(M2DModelCumulationDecodeContext& ctx) const;
    // The frequency of s (s must lie in the node's range).
    std::uint32_t GetCount(std::uint32_t s) const;

    bool IsLeaf() const { return m_counts != nullptr; }
    std::uint32_t GetFirst() const { return m_first; }
    std::uint32_t GetLast() const { return m_last; }
    std::uint32_t GetSum() const { return m_sum; }
    M2DModelCumulationNode const* GetLeft() const { return m_left; }
    M2DModelCumulationNode const* GetRight() const { return m_right; }

private:
    M2DModelCumulationNode* m_left = nullptr;
    M2DModelCumulationNode* m_right = nullptr;
    std::uint32_t m_first;
    std::uint32_t m_last;
    std::uint32_t m_sum;
    std::uint32_t m_leafSize = 0;
    std::uint32_t* m_counts = nullptr;
};

// The abstract model that drives a coder.
class ModelI2
{
public:
    virtual ~ModelI2() = default;
    // The coder (not owned).
    void SetCoder(M2DArithmeticCoder* coder) { m_coder = coder; }
    virtual void _Encode(unsigned symbol) = 0;
    virtual unsigned _Decode() = 0;

protected:
    M2DArithmeticCoder* m_coder = nullptr;
};

// The adaptive model of the symbols 0 to N, N being the terminator: every symbol starts with frequency 1
// and grows by 1 each time it is coded; there is no rescaling. The total passed to the coder grows by one
// per coded symbol and must stay at or below M2DArithmeticCoder::MaxTotal; HasCapacity tells whether it
// does. An encoder and a decoder with models of the same N that code the same symbols stay in step.
class ModelOrder2 : public ModelI2
{
public:
    ModelOrder2() : ModelOrder2(256) {}
    explicit ModelOrder2(unsigned long n);
    ~ModelOrder2() override;
    ModelOrder2(ModelOrder2 const&) = delete;
    ModelOrder2& operator=(ModelOrder2 const&) = delete;

    // Rebuilds the model for the symbols 0 to n.
    void init(unsigned long n);

    // Codes s (at most N) and counts it; nothing without a coder.
    void _Encode(unsigned s) override;
    // Codes the terminator's unit without changing the model.
    void FinishEncode();
    // Decodes one symbol into s and counts it; false when it is the terminator N.
    bool DecodeNext(unsigned& s);
    unsigned _Decode() override;
    // Decodes one symbol without counting it.
    void FinishDecode();

    // The range [lowCount, highCount) of s, without coding.
    void _EncodeCumulate(unsigned long s, unsigned long& lowCount, unsigned long& highCount) const;
    // The symbol whose range holds target, and that range, without coding.
    unsigned long _DecodeCumulate(unsigned long target, unsigned long& lowCount,
                                  unsigned long& highCount) const;

    unsigned long GetMaxCoderValue() const { return m_symbolCount - 1; }
    unsigned long GetNumSymbolsEncoded() const { return m_symbolsEncoded; }
    unsigned long GetNumBitsWritten() const { return m_bitsWritten; }
    std::uint32_t GetTotalFrequency() const { return m_totalFrequency; }
    // True when `count` more symbols can be coded without the total passing the coder's limit.
    bool HasCapacity(unsigned long long count) const
    {
        return m_totalFrequency + count <= M2DArithmeticCoder::MaxTotal;
    }
    M2DModelCumulationNode const* GetRoot() const { return m_root; }

private:
    void _Count(std::uint32_t s);

    std::uint32_t m_symbolCount = 0;
    M2DModelCumulationNode* m_root = nullptr;
    std::uint32_t m_totalFrequency = 0;
    std::uint32_t m_symbolsEncoded = 0;
    std::uint32_t m_bitsWritten = 0;
};
