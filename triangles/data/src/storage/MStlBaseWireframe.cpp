/*
 * Switches the wireframe on and off through one pointer whose null value means disabled; enabling
 * twice keeps the first object, and an angle set while disabled is dropped.
 */
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlDataWireFrame.h"

// The mesh's side of its wireframe: it makes, owns, validates and deletes it.

void MStlBase::EnableWireframe()
{
    if (_wireframe == nullptr)
        _wireframe = new MStlDataWireFrame(this);
}

void MStlBase::DisableWireframe()
{
    delete _wireframe;
    _wireframe = nullptr;
}

MStlDataWireFrame* MStlBase::GetWireframe(bool validate,
                                          std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) const
{
    // In any hybrid state but Standard the wireframe is returned as it stands, without validation.
    if (_wireframe != nullptr && validate && _hybrid.GetState() == MStlHybrid::Standard)
        _wireframe->Validate(false, progress);
    return _wireframe;
}

void MStlBase::SetWireframeAngle(float angle, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (_wireframe == nullptr || _wireframe->GetAngle() == angle)
        return;
    _wireframe->SetAngle(angle);
    _wireframe->Validate(true, progress);
}
