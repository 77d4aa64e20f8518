#include "triangles/io/native/MStlFileIO.h"

// The body sections of the native mesh file: base information (point list, triangle list, main
// feature, curves, graphs, history), registered points, data masks and face groups. Their layouts
// are the subject of issue "Native mesh file: geometry, topology, per-element data and plugin
// payloads" (TODO); until then each reports that it is not available, so that a Save or Load with
// a mesh stops after the properties record instead of writing or reading a body nobody can read.

int MStlFileIO::_SaveStlBaseInfo(MStlBase&)
{
    return eSectionNotAvailable;
}

int MStlFileIO::_LoadStlBaseInfo(MStlBase&, std::shared_ptr<TrevSDK::Common::IProgressDelegate> const&)
{
    return eSectionNotAvailable;
}

int MStlFileIO::_SaveStlRegisteredPoints(MStlBase&)
{
    return eSectionNotAvailable;
}

int MStlFileIO::_LoadStlRegisteredPoints(MStlBase&)
{
    return eSectionNotAvailable;
}

int MStlFileIO::_SaveStlDataMasks(MStlBase&)
{
    return eSectionNotAvailable;
}

int MStlFileIO::_LoadStlDataMasks(MStlBase&)
{
    return eSectionNotAvailable;
}

int MStlFileIO::_SaveStlFaceGroups(MStlBase&)
{
    return eSectionNotAvailable;
}

int MStlFileIO::_LoadStlFaceGroups(MStlBase&)
{
    return eSectionNotAvailable;
}

int MStlFileIO::_SaveStlSurfaceList(MStlBase&)
{
    return eSectionNotAvailable;
}

int MStlFileIO::_LoadStlSurfaceList(MStlBase&)
{
    return eSectionNotAvailable;
}
