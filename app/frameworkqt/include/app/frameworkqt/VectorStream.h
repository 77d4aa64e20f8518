#pragma once

#include <istream>
#include <streambuf>
#include <utility>
#include <vector>

/// A read-only stream buffer over a vector it owns; seeks stay inside the vector.
template <typename C>
class StdVectorStreamBuf : public std::basic_streambuf<C>
{
public:
    using Base = std::basic_streambuf<C>;
    using pos_type = typename Base::pos_type;
    using off_type = typename Base::off_type;

    explicit StdVectorStreamBuf(std::vector<C>& data) : _data(std::move(data))
    {
        C* begin = _data.data();
        this->setg(begin, begin, begin + _data.size());
    }

protected:
    /// Moves the read position; -1 (and no move) for a bad direction or a
    /// position before the start or past the end.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode) override
    {
        off_type base = 0;
        if (direction == std::ios_base::beg)
            base = 0;
        else if (direction == std::ios_base::cur)
            base = this->gptr() - this->eback();
        else if (direction == std::ios_base::end)
            base = static_cast<off_type>(_data.size());
        else
            return pos_type(off_type(-1));
        return _MoveTo(base + offset);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode) override
    {
        return _MoveTo(off_type(position));
    }

private:
    pos_type _MoveTo(off_type position)
    {
        if (position < 0 || position > static_cast<off_type>(_data.size()))
            return pos_type(off_type(-1));
        C* begin = _data.data();
        this->setg(begin, begin + position, begin + _data.size());
        return pos_type(position);
    }

    std::vector<C> _data;
};

/// An input stream over a vector whose contents it takes over (the caller's
/// vector is left empty).
template <typename C>
class VectorStream : private StdVectorStreamBuf<C>, public std::basic_istream<C>
{
public:
    explicit VectorStream(std::vector<C>& data)
        : StdVectorStreamBuf<C>(data), std::basic_istream<C>(static_cast<StdVectorStreamBuf<C>*>(this))
    {
    }
};
