/*
 * Shows a part's stored thumbnail as a Qt Quick item and follows its changes. Setting the context
 * or the part id looks the part up, moves the data handler to it and takes its present picture.
 * The handler copies the pixels where the part calls it and queues the rest to the item's thread,
 * where _TakeImage and _Repaint change the state. _UpdateShown then publishes the picture that
 * paint reads under a lock. The gate, shared with the handler, tells it whether the item still
 * exists.
 */
#include "app/scene/PartThumbnail.h"

#include "app/core/ApplicationContext.h"
#include "app/core/Part.h"
#include "app/core/PartDatabase.h"
#include "app/frameworkqt/ApplicationContextBaseQt.h"
#include "common/shared/Event.h"

#include <QPainter>
#include <QPointer>
#include <QtQml>

namespace
{

/// A copy of the part's stored picture turned top row first; null without one.
QImage CopyThumbnail(Part const& part)
{
    int const width = static_cast<int>(part.GetThumbnailWidth()), height = static_cast<int>(part.GetThumbnailHeight());
    unsigned char const* pixels = part.GetThumbnailPixels();
    if (width <= 0 || height <= 0 || pixels == nullptr)
        return QImage();
    // The inner image only wraps the part's pixels, four bytes each without row padding; mirrored
    // makes the image that may outlive them.
    return QImage(pixels, width, height, width * 4, QImage::Format_RGBA8888).mirrored(false, true);
}

} // namespace

// The part is held weakly, so an item on show does not keep a removed part alive.
struct PartThumbnail::Registration
{
    std::weak_ptr<Part> part;
    EventHandlerId handler;
};

PartThumbnail::PartThumbnail(QQuickItem* parent)
    : QQuickPaintedItem(parent), _registration(std::make_unique<Registration>()), _gate(std::make_shared<Gate>())
{
    _gate->item = this;
    _UpdateShown();
}

PartThumbnail::~PartThumbnail()
{
    {
        // A handler that holds the lock finishes posting before the item goes on to be destroyed;
        // one that comes later finds null and returns.
        std::lock_guard guard(_gate->lock);
        _gate->item = nullptr;
    }
    _Unregister();
}

void PartThumbnail::setApplicationContext(QVariant const& value)
{
    if (value == _contextValue)
        return;
    // Read before anything changes, so that _Repaint can tell whether the property took another
    // value.
    bool const wasUpdating = getUpdatingImage();
    // A value that holds no application context is not stored and the former one stays in use.
    if (qobject_cast<ApplicationContextBaseQt*>(value.value<QObject*>()) != nullptr)
    {
        _contextValue = value;
        // Dropped so that _GetPart resolves the pointer again from the new value.
        _context = nullptr;
    }
    _Repaint(wasUpdating, _RegisterPartUpdate());
}

void PartThumbnail::setPartId(int id)
{
    if (id == _partId)
        return;
    bool const wasUpdating = getUpdatingImage();
    _partId = id;
    _Repaint(wasUpdating, _RegisterPartUpdate());
}

bool PartThumbnail::getUpdatingImage() const
{
    return _partId == -1 || !_contextValue.isValid() || _updating;
}

std::shared_ptr<Part> PartThumbnail::_GetPart()
{
    if (_context == nullptr)
    {
        auto* base = qobject_cast<ApplicationContextBaseQt*>(_contextValue.value<QObject*>());
        _context = base != nullptr ? dynamic_cast<ApplicationContext*>(base->GetApplicationContext()) : nullptr;
    }
    if (_context == nullptr)
        return nullptr;
    for (std::shared_ptr<Part> const& part : _context->GetPartDatabase().GetAllParts())
        if (static_cast<long long>(part->GetID()) == _partId)
            return part;
    return nullptr;
}

void PartThumbnail::_Unregister()
{
    if (std::shared_ptr<Part> previous = _registration->part.lock())
        previous->RemoveDataChangedHandler(_registration->handler);
    _registration->part.reset();
}

bool PartThumbnail::_RegisterPartUpdate()
{
    // The old handler goes first, even when no new part is found, so the item listens to one part
    // at most.
    _Unregister();
    if (_partId == -1 || !_contextValue.isValid())
        return false;
    std::shared_ptr<Part> const part = _GetPart();
    if (!part)
    {
        // No such part: nothing of the previous one stays on show.
        _TakeImage(QImage());
        return true;
    }
    // The handler gets a plain pointer: the part stores it, and a shared pointer there would make
    // the part own itself.
    Part* const raw = part.get();
    _registration->handler = part->AddDataChangedHandler([gate = _gate, raw](Part::DataChanged const& change) {
        // The pixels as they are now, shown on the item's thread when its event loop next turns.
        if (!change.thumbnail_invalidated && !change.thumbnail_changed)
            return;
        // Copied here and not in the queued call, which runs later, when the part's pixels may
        // have changed or gone. A mere invalidation needs no copy.
        QImage const image = change.thumbnail_changed ? CopyThumbnail(*raw) : QImage();
        bool const invalidated = change.thumbnail_invalidated;
        std::lock_guard guard(gate->lock);
        if (gate->item == nullptr)
            return;
        QMetaObject::invokeMethod(
            gate->item,
            [item = QPointer<PartThumbnail>(gate->item), image, invalidated] {
                // The item can be destroyed between the posting and this call.
                if (!item)
                    return;
                bool const wasUpdating = item->getUpdatingImage();
                // Invalidation wins when both marks are set: the item goes blank until a later
                // change brings a picture.
                if (invalidated)
                {
                    item->_updating = true;
                    item->_Repaint(wasUpdating, true);
                    return;
                }
                item->_TakeImage(image);
                item->_Repaint(wasUpdating, !image.isNull());
            },
            Qt::QueuedConnection);
    });
    _registration->part = part;
    // A row made anew (while the list scrolls) shows the stored picture at once.
    _TakeImage(CopyThumbnail(*part));
    return true;
}

void PartThumbnail::_TakeImage(QImage image)
{
    // A null image leaves the old _image in place, but _updating keeps it from being shown.
    _updating = image.isNull();
    if (!_updating)
        _image = std::move(image);
}

void PartThumbnail::_Repaint(bool wasUpdating, bool announce)
{
    // The new picture is published before the repaint is asked for, so that paint finds it.
    _UpdateShown();
    update();
    // The announcement is forced where the flag alone would hide a change, such as going from one
    // part with a picture to another: it is false before and after.
    if (announce || getUpdatingImage() != wasUpdating)
        emit updatingImageChanged();
}

void PartThumbnail::_UpdateShown()
{
    bool const blank = _partId == -1 || !_contextValue.isValid() || _updating;
    std::lock_guard const lock(_shownLock);
    _shown = blank ? QImage() : _image;
}

void PartThumbnail::paint(QPainter* painter)
{
    // Qt Quick calls this on its render thread while the item's thread waits; the lock orders the picture
    // for ThreadSanitizer too, which cannot see Qt's own wait.
    QImage shown;
    {
        std::lock_guard const lock(_shownLock);
        // QImage shares its data, so this copy is cheap and the lock is not held while drawing.
        shown = _shown;
    }
    // The picture is stretched to the item's size whatever its proportions; a null one draws
    // nothing.
    if (!shown.isNull())
        painter->drawImage(QRectF(0, 0, width(), height()), shown);
}

void RegisterSceneQmlTypes()
{
    // This has to run before QML that imports the module is loaded.
    qmlRegisterType<PartThumbnail>("trevalis.scene", 1, 0, "PartThumbnail");
}
