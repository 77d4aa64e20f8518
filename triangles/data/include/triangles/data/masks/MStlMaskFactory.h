#pragma once

#include <map>
#include <string>
#include <vector>

class MStlBase;
class IAmANamedStlMask;
class MStlColorMaskSurfaces;

// The named masks of one mesh by unique mask ID. The factory owns every mask it registered and is the
// only party that deletes them.
class MStlMaskFactory
{
public:
    explicit MStlMaskFactory(MStlBase* mesh) : _mesh(mesh) {}
    // Destroys every mask still registered.
    ~MStlMaskFactory();
    MStlMaskFactory(MStlMaskFactory const&) = delete;
    MStlMaskFactory& operator=(MStlMaskFactory const&) = delete;

    // id unchanged when free, else the first free of id~1, id~2, ...
    void _AdjustToUniqueID(std::string& id) const;
    // Makes id unique; true when no mask is registered under it.
    bool _CheckID(std::string& id) const;
    // Enters the mask under its ID (nothing when the ID is taken); marks validity field 6.
    void _RegisterMask(IAmANamedStlMask* mask);
    // The mask under exactly that ID, or null.
    IAmANamedStlMask* GetMask(std::string const& id) const;
    // A registered clone under a unique ID made from the mask's label, or null.
    IAmANamedStlMask* CloneNamedMask(IAmANamedStlMask const* mask);
    // Unregisters the mask and deletes it when the factory held it; marks validity field 6.
    void DestroyMask(IAmANamedStlMask* mask);
    // Deletes every registered mask.
    void DestroyAllMasks();
    // Every surface colour mask in registration order (the list is cleared first).
    void GetAllSurfaceColorMasks(std::vector<MStlColorMaskSurfaces*>& out) const;

    std::vector<IAmANamedStlMask*> const& GetAllMasks() const { return _all; }
    std::vector<IAmANamedStlMask*> const& GetDataMasks() const { return _data; }
    std::vector<IAmANamedStlMask*> const& GetColorMasks() const { return _colors; }

private:
    MStlBase* _mesh;
    std::map<std::string, IAmANamedStlMask*> _byId;
    std::vector<IAmANamedStlMask*> _all;
    std::vector<IAmANamedStlMask*> _data;
    std::vector<IAmANamedStlMask*> _colors;
};
