#pragma once

#include "model/DevIfc.h"
#include "views/PictureLooks.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QUuid>

#include <vector>

class DevContainer;
class QMouseEvent;

// The picture of one device (rarely several of one kind) in the workplace
// views, the device dialogs and the USB tree: a base picture of the device's
// kind, the signs of its state on top, and the devices' short names. It
// builds its tool tip and What's This text from the devices and starts the
// drag that moves them to another workplace. Each device class has its own
// subclass, made by the device's DevIfc::createImage.
class DevImage : public QLabel {
    Q_OBJECT
public:
    // Size types 0 to 4 index the size table; a picture has none (5) until
    // its subclass sets one.
    static constexpr int kNoSizeType = 5;
    static constexpr int kOwnedFlashTicks = 21;
    static constexpr int kFlashTickMs = 200;

    explicit DevImage(QWidget* parent, bool flag = false);
    ~DevImage() override;

    // Picture size in cells of a size type; an invalid size for other values.
    static QSize cellsOf(int sizeType);
    // Pixels per cell.
    static int cellUnit();
    // The zoom new pictures get; the main window fits it to the screen.
    static int defaultZoom();
    static void setDefaultZoom(int zoom);
    // How long a just plugged-in device flashes, in seconds; kept as a count
    // of 200 ms ticks.
    static void setSecondsToFlashInsertedDevice(unsigned seconds);
    static unsigned secondsToFlashInsertedDevice();
    static unsigned insertFlashTicks();

    virtual QString className() const;
    virtual QUuid classGuid() const = 0;
    virtual void insertedIntoContainer(bool first);
    // Rebuilds the tool tip, status tip, help context and the shared flag.
    virtual void updateTips();
    virtual QPixmap getCleanPicture() = 0;
    // The signs drawn over the base picture, in drawing order.
    virtual QList<QPixmap> getOverlays();
    virtual void drawBadge(const QString& text);
    virtual quint64 mergeState(quint64 a, quint64 b);
    // Drags the picture's devices, and the devices that must go with them,
    // out of their container. With queryOnly it only tells through *answer
    // whether there is anything to drag.
    virtual void startDrag(QMouseEvent* event, bool ctrlHeld, bool queryOnly, bool* answer);
    virtual void addCompanionDevices(DevIfcList& list);
    virtual QPixmap getDragImage();
    virtual void devImageChangeRequired(DevIfc* device);
    virtual void deviceAdded(DevIfcPtr dev);

    QSize sizeHint() const override;

    void setSizeType(int type);
    int sizeType() const { return sizeType_; }
    // Fixes the widget size to the size type's cells times the zoom.
    void setZoom(int zoom);
    int zoom() const { return zoom_; }

    void addDevice(DevIfcPtr dev);
    void removeDevice(DevIfcPtr dev);
    // Moves whenever a picture that sits in a widget, and so may be in a
    // layout that ordered it by its kind, gains or loses a device in a way
    // that changes whether it shows a device of every workplace.
    static quint64 placedKindsVersion();
    // A device with the same engine record is shown.
    bool containsDevice(DevIfcPtr dev) const;
    bool hasDeviceOnAllWorkplaces() const;
    // This very object is one of the devices; false for null.
    bool showsDevice(const DevIfc* dev) const;
    // One of the devices is a display output with a monitor.
    bool hasDisplayWithMonitor() const;
    bool isShared() const { return shared_; }
    void setDragable(bool on);
    bool isDragable();
    // The tool tip as plain text, one line a device; the widget's tool tip
    // shows it as escaped rich text, since device names come from hardware.
    QString toolTipText() const { return toolTipText_; }

    void updatePicture();
    void updatePictureAndNotify();

    // While one lives, pictures only note that they must be drawn again, and
    // are drawn once when the last one ends: a pass of the enumerator draws
    // a picture as its device arrives and again as each thing it shows
    // (monitors, names, state) follows, and a picture costs more than all
    // else a device does.
    class UpdateHold {
    public:
        UpdateHold();
        ~UpdateHold();
        UpdateHold(const UpdateHold&) = delete;
        UpdateHold& operator=(const UpdateHold&) = delete;
    };
    // The container a drag starts from; null when there is none.
    DevContainer* ownerContainer() const;

    // Round status lamps; x, y and the diameter are relative to the width.
    int addIndicator(double x, double y, double diameter);
    void removeIndicator(int index);
    void setIndicatorOn(int index, bool on);
    QRect indicatorRect(int index) const;

    int insertFlashCountdown() const { return insertFlashCountdown_; }
    int ownedFlashCountdown() const { return ownedFlashCountdown_; }

    DevIfcList devices;
    // Pictures shown for information only never start a drag.
    bool dragDisabled = false;
    bool inUsbTree = false;

signals:
    void sigNeedRedraw();

public slots:
    void slotChangePictureRequired();
    void slotNameChanged();
    void slotFlashInserted();
    void slotInsertedTimer();
    void slotFlashOwnedByNode();
    void slotOwnedByNodeTimer();
    void slotDevImageChangeRequired();
    void recalcDragable();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;

    // The clean picture of the last composition.
    QPixmap cleanPicture;

private:
    // Shows the look of the devices' current state, made once for all
    // pictures that look the same; nothing when it is shown already. The
    // devices' short names are the picture's own: they are written on it as
    // it is drawn.
    void composePicture();
    // The look with the short names written on it, at the look's size.
    QPixmap withNames(const QPixmap& look) const;
    PictureLooks::Look look_;
    QString names_;

    bool updateHeld_ = false;
    bool notifyHeld_ = false;
    struct Indicator {
        double x;
        double y;
        double diameter;
        bool on;
    };

    // A label at a point relative to the canvas, its font a fraction of the
    // canvas's height.
    static void drawLabel(QPainter& painter, const QString& text, const QSize& canvas, double rx, double ry,
                          int alignment, double fraction);
    // The tool tip line's ending that tells where the device is assigned;
    // sets *shared when it names several or all workplaces.
    static QString assignmentSuffix(DevIfc* dev, bool* shared);

    int sizeType_ = kNoSizeType;
    int zoom_;
    // Not a QVector: GCC 12's release build takes its append for a write
    // into Qt's shared empty array, which append never writes to (it
    // allocates first): a false alarm that would hide real ones.
    std::vector<Indicator> indicators_;
    QColor indicatorColors_[2];
    QPoint dragStart_;
    int insertFlashCountdown_ = 0;
    bool shared_ = false;
    int ownedFlashCountdown_ = 0;
    bool draggable_ = false;
    QString toolTipText_;
    // One timer per flash: asking for a flash again while one runs starts it
    // over instead of running two countdowns at once.
    QTimer insertFlashTimer_;
    QTimer ownedFlashTimer_;
};
