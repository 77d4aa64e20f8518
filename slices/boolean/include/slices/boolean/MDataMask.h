#pragma once
// Per-element value arrays of the line graph, indexed by an element's mask
// index and kept sized by the graph that registers them.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

struct M2dGraphPoint;
struct M2dGraphLine;

// The mesh core has mask classes of the same names; these are the line
// graph's own, in a namespace of their own so that both libraries can be
// linked into one program.
namespace Bool2d
{
/// A per-element value array registered with an owner that sizes it.
class IDataMask
{
public:
    virtual ~IDataMask() = default;
    /// Grows or shrinks the array to `n` entries; new entries get the default.
    virtual void _SetSize(size_t n) = 0;
    /// Sets entry `i` to the default value.
    virtual void _SetDefault(size_t i) = 0;
    /// Copies entry `from` to entry `to`.
    virtual void CopyInfo(size_t from, size_t to) = 0;
    /// Exchanges entries `a` and `b`.
    virtual void SwapInfo(size_t a, size_t b) = 0;
    /// True for masks over graph points, false for masks over graph lines.
    virtual bool _IsPointMask() const = 0;
};

/// One value of type T per element of type E (M2dGraphPoint or M2dGraphLine).
template <typename E, typename T> class MDataMask : public IDataMask
{
public:
    explicit MDataMask(T defaultValue = T{}) : _default(std::move(defaultValue)) {}
    void _SetSize(size_t n) override { _values.resize(n, _default); }
    void _SetDefault(size_t i) override { _values[i] = _default; }
    void CopyInfo(size_t from, size_t to) override { _values[to] = _values[from]; }
    void SwapInfo(size_t a, size_t b) override { std::swap(_values[a], _values[b]); }
    bool _IsPointMask() const override { return std::is_same_v<E, M2dGraphPoint>; }

    /// The value of the element with mask index `i` (i below the owner's index count).
    T& operator[](size_t i) { return _values[i]; }
    const T& operator[](size_t i) const { return _values[i]; }
    const T& GetDefault() const { return _default; }

private:
    T _default;
    std::vector<T> _values;
};
} // namespace Bool2d
