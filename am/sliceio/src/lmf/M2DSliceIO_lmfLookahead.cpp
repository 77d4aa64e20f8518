// How many vectors the records after a coordinate record add to its block: the reader gives the block room
// for them at once instead of letting it grow record by record.

#include "am/sliceio/M2DSliceIO_lmf.h"

namespace
{
// The record head at the read position, when the whole record lies before `limit`.
bool _RecordAt(MFile& file, long long limit, unsigned short& id, long long& recordEnd)
{
    long long const at = file.TELL();
    unsigned int length = 0;
    if (limit - at < 6 || file.ReadInt16(&id, 1) != 2 || file.ReadInt32(&length, 1) != 4)
        return false;
    recordEnd = at + 6 + (long long)length;
    return recordEnd <= limit;
}
} // namespace

std::size_t M2DSliceIO_lmf::_VectorsFollowing(unsigned short id, long long blockEnd, long long layerEnd)
{
    long long const back = m_file.TELL();
    // A record goes to the same block when it is of the same kind, part and laser values, as the reading
    // will find them.
    ReaderState s = m_state;
    BuildProperties const key{s.speed, s.focus, s.power, s.pointDistance, s.exposureTime};
    auto sameBlock = [&] {
        BuildProperties const k{s.speed, s.focus, s.power, s.pointDistance, s.exposureTime};
        return s.partId == m_state.partId && !(k < key) && !(key < k);
    };
    std::size_t total = 0;
    m_countedUntil = back;
    bool inBlock = true;
    long long limit = blockEnd;
    for (;;)
    {
        if (m_file.TELL() >= limit)
        {
            if (!inBlock)
                break;
            inBlock = false; // on in the layer section
            limit = layerEnd;
            continue;
        }
        unsigned short rid = 0;
        long long recordEnd = 0;
        if (!_RecordAt(m_file, limit, rid, recordEnd))
            break;
        long long const length = recordEnd - m_file.TELL();
        if (!inBlock)
        {
            if (rid == 2 || rid == 4)
            {
                inBlock = true; // into the block record
                limit = recordEnd;
                continue;
            }
        }
        else if (rid >= 6 && rid <= 11)
        {
            if (length != 4)
                break;
            float f = 0;
            unsigned int v = 0;
            if (rid <= 8 ? m_file.READ(&f, 1) != 1 : m_file.ReadInt32(&v, 1) != 4)
                break;
            if (rid <= 8)
                (rid == 6 ? s.power : rid == 7 ? s.speed : s.focus) = f;
            else
                (rid == 9 ? s.pointDistance : rid == 10 ? s.exposureTime : s.partId) = long(v);
        }
        else if (rid == 3 || rid == 5)
        {
            long long const width = rid == 3 ? 8 : 16;
            if (rid != id || length % width != 0 || !sameBlock())
                break;
            total += _VectorsOfRecord(rid, std::uint64_t(length / width));
            m_countedUntil = recordEnd;
        }
        if (!m_file.SEEK(recordEnd, 0))
            break;
    }
    m_file.SEEK(back, 0);
    return total;
}
