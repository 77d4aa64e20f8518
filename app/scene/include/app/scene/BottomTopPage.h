#pragma once

#include "app/coreqt/OperationPageBase.h"
#include "app/scene/BottomTopData.h"

#include <memory>

class IPropertyBool;
class IPropertyReal;

/// The "Lay flat" page: while it is open a click on a part picks a flat face; apply turns that part so
/// that the face becomes its bottom (or top) and sets its height. "m_face_picked" says whether a face is
/// picked, so that the page can say what apply waits for.
class BottomTopPage final : public OperationPageBase
{
public:
    explicit BottomTopPage(BaseMembers& members);
    ~BottomTopPage() override;

    void _Activate() override;
    void _Deactivate() override;
    BottomTopData& GetData() { return _data; }

private:
    void _OnApply();

    IPropertyReal* _translateValue;
    IPropertyBool* _bottomPlane;
    IPropertyBool* _keepOriginalZ;
    IPropertyBool* _facePicked;
    BottomTopData _data;
    std::unique_ptr<Listener> _pickListener;
    bool _active = false;
};
