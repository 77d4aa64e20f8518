#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>

#include <memory>
#include <mutex>

class ApplicationContext;
class Part;

/// The picture of one part in the part list (QML "PartThumbnail" of "trevalis.scene"): the thumbnail
/// the part's scene item last rendered, scaled into the item. Blank while the part has none, while a new
/// one is awaited, or without a part or application context.
class PartThumbnail : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QVariant m_application_context READ getApplicationContext WRITE setApplicationContext)
    Q_PROPERTY(int m_part_id READ getPartId WRITE setPartId)
    Q_PROPERTY(bool m_updating_image READ getUpdatingImage NOTIFY updatingImageChanged)
public:
    explicit PartThumbnail(QQuickItem* parent = nullptr);
    ~PartThumbnail() override;

    /// Kept only when it holds the program's Qt application context; registers on the part either way.
    void setApplicationContext(QVariant const& context);
    QVariant getApplicationContext() const { return _contextValue; }
    /// A new identifier moves the registration from the previous part to this one (-1: none).
    void setPartId(int id);
    int getPartId() const { return _partId; }
    /// True without a part or context, and while a new picture is awaited.
    bool getUpdatingImage() const;
    void paint(QPainter* painter) override;

signals:
    void updatingImageChanged();

private:
    /// What a part's handler, on whichever thread changes the part, reaches of the item while it lives.
    struct Gate
    {
        std::mutex lock;
        PartThumbnail* item = nullptr;
    };

    std::shared_ptr<Part> _GetPart();
    /// Moves the registration to the part named by the identifier and takes its stored picture; false (and
    /// nothing registered) without a part identifier or a context.
    bool _RegisterPartUpdate();
    void _Unregister();
    /// Takes the part's picture, turned top row first; a null one leaves the item blank until the next.
    void _TakeImage(QImage image);
    /// Hands what is to be shown to paint() and asks for a repaint; tells the view when it is `announce`d or
    /// when m_updating_image differs from `wasUpdating`.
    void _Repaint(bool wasUpdating, bool announce);
    /// Hands what paint() draws (the picture, or none while it must stay blank) to the render thread.
    void _UpdateShown();

    QVariant _contextValue;
    int _partId = -1;
    struct Registration; // the part and the handler registered on it
    std::unique_ptr<Registration> _registration;
    QImage _image;
    ApplicationContext* _context = nullptr;
    bool _updating = false;
    std::shared_ptr<Gate> _gate;
    /// What paint() draws, on the render thread: set on the item's thread under the lock, copied under it.
    std::mutex _shownLock;
    QImage _shown;
};

/// Registers the scene's QML types ("PartThumbnail" in "trevalis.scene" 1.0).
void RegisterSceneQmlTypes();
