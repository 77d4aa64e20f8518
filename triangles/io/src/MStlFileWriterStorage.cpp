// The half of MStlFileWriter that writes meshes held in a storage other than the standard one.
#include "triangles/io/MStlFileWriter.h"

#include "MStlAtomicOutputFile.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/mesh/MStlBase.h"

#include <limits>

bool MStlFileWriter::_WriteNonStandard()
{
    // The holder's element access reads through the storage's files or arrays; it is only read here.
    MStlHybrid& storage = const_cast<MStlBase*>(_mesh)->GetHybrid();
    if (storage.GetState() == MStlHybrid::Standard || !storage.OpenRead())
        return false;
    bool const colors = _options.color && storage.StartGettingTriangleColors();
    unsigned long const count = storage.GetNumTriangles();
    bool ok = true;
    for (unsigned long i = 0; ok && i < count; ++i)
    {
        if (_options.binary && _numTriangles == std::numeric_limits<unsigned int>::max())
        {
            ok = false; // the binary count cannot hold more
            break;
        }
        unsigned long v[3];
        MStlRawTriangle raw;
        ok = storage.GetTriangle(i, v[0], v[1], v[2]);
        for (int c = 0; ok && c < 3; ++c)
        {
            long x, y, z;
            ok = storage.GetVertex(v[c], x, y, z);
            raw.corners[c].Set(x, y, z);
        }
        // A triangle whose colour cannot be read is a failure; an uncoloured one gets 0xFFFF here (the
        // undefined colour), where the standard path writes 0.
        MStlColor color;
        ok = ok && (!colors || storage.GetColor(i, color));
        if (!ok)
            break;
        MStlFileTriangle triangle = _FacetOf(raw);
        triangle.attribute = ConvertTo16BitValue(colors ? color : MStlColor());
        ok = _Write(triangle);
        if (ok)
            ++_numTriangles;
    }
    ok = storage.Close() && ok;
    return ok && _CheckResult();
}
