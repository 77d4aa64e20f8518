#pragma once

#include <cstdint>
#include <memory>

class MFile;
class MStlSurface;

// The link from a mesh surface to a surface of an external CAD model. The mesh core keeps and
// persists such links but has no implementation of its own: an application installs a factory.
class MStlCADSurfaceVirtualLink
{
public:
    // Stores the surface (not owned).
    explicit MStlCADSurfaceVirtualLink(MStlSurface* surface) : m_surface(surface) {}
    MStlCADSurfaceVirtualLink(MStlCADSurfaceVirtualLink const&) = delete;
    MStlCADSurfaceVirtualLink& operator=(MStlCADSurfaceVirtualLink const&) = delete;

    // Writes the link's data to the file; false on a failed write.
    virtual bool Write(MFile& file) const = 0;
    // Reads the link's data from the file; false on a short or corrupt record.
    virtual bool Read(MFile& file) = 0;
    // A new link for the surface (null may be passed) that a surface can own; caller owns it.
    virtual MStlCADSurfaceVirtualLink* Clone(MStlSurface* surface) const = 0;
    virtual ~MStlCADSurfaceVirtualLink() = default;
    // Reserved for the implementing application.
    virtual void _OnFirstExtension() = 0;
    // Sets the surface to null.
    virtual void Initialise() { m_surface = nullptr; }
    // The surface the link belongs to.
    virtual MStlSurface* GetStlSurface() const { return m_surface; }
    // Reserved for the implementing application.
    virtual void _OnSecondExtension() = 0;

protected:
    MStlSurface* m_surface;
};

// The process-wide maker of CAD links, installed by an application; none by default. The static
// operations take a lock, so threads may use them together.
class MStlCADSurfaceVirtualLinkFactory
{
public:
    virtual ~MStlCADSurfaceVirtualLinkFactory() = default;

    // Registers the factory (not owned: the application keeps it alive while it is registered); the
    // former one is left as it is; null unregisters.
    static void SetFactory(MStlCADSurfaceVirtualLinkFactory* factory);
    // Whether a factory is registered.
    static bool FactoryExists();
    // The registered factory, read without the lock.
    static MStlCADSurfaceVirtualLinkFactory* _GetFactory();
    // A new link for the surface (caller owns it); null without a factory.
    static MStlCADSurfaceVirtualLink* CreateLink(MStlSurface* surface);
    // The size in bytes of a link's file record; 0 without a factory.
    static std::uint16_t SizeOfLink();

protected:
    virtual MStlCADSurfaceVirtualLink* _CreateLink(MStlSurface* surface) = 0;
    virtual std::uint16_t _SizeOfLink() const = 0;
};
