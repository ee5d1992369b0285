#pragma once

#include "model/DevIfc.h"
#include "model/Terminal.h"
#include "views/TermState.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class DevEnumerator;
class DevImage;
class QAbstractButton;
class SharedDevicesHideout;

// The frame of one view that holds the pictures of its terminal's devices:
// the System block's, or one workplace's. Device pictures are dragged out of
// it and dropped onto another one, which has the engine check the new
// assignment, moves the devices between the workplaces and tells the main
// window. For a workplace it also judges whether the workplace is usable.
class DevContainer : public QFrame {
    Q_OBJECT
public:
    explicit DevContainer(QWidget* parent = nullptr);
    ~DevContainer() override;

    // Binds the container to its terminal; called once, first.
    void initialize(TerminalPtr terminal);
    TerminalPtr terminal() const { return terminal_; }
    // The view's state indicator (none for the System block); the button
    // itself is not kept.
    void setTerminalButton(QAbstractButton* button, QAbstractButton* indicator);
    void setZoom(int zoom);
    int zoom() const { return zoom_; }
    bool isSharedHideoutExpanded() const;
    SharedDevicesHideout* sharedHideout() const;

    // What the picture layout needs: display pictures side by side, and rows.
    int displayColumns() const;
    int deviceRows() const;

    // The devices of this container, shown or not, in insertion order.
    const DevIfcList& devices() const { return devices_; }
    // The pictures in the layout, the expander included.
    QList<DevImage*> pictures() const;
    const std::optional<TermState>& termState() const { return termState_; }
    // The state indicator's tool tip.
    QString termStateText() const;

    // Has every widget of the window recompute its size.
    void invalidateWindowLayouts();
    // The containers below a widget, in the order of QObject::findChildren.
    static QList<DevContainer*> containersBelow(const QObject* top);

    // Public so that the workplace's header button takes drops exactly as
    // its container does.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

signals:
    void sigDragEnterError(QString emsg);
    void sigConfigChanged(bool needReboot);
    void sigDeviceContextMenu(DevImage* devImage, bool enableTermAssign, int termNo);
    void sigStartStopDrag(bool start);
    void sigTermOperationalChanged();

public slots:
    void insertDevice(DevIfcPtr dev, bool flash);
    // A batch is laid out, judged and announced once, after all its pictures.
    void insertDevices(DevIfcList devs, bool flash);
    void removeDevice(DevIfcPtr dev);
    void slotDevImageContextMenu(QPoint pos);
    // A picture of this container starts (true) or ended (false) its drag.
    void slotStartStopDrag(bool start);
    void slotConflictResolved(QString devClassGuid, QObject* dropPlace);
    void slotExpandCollapseSharedHideout(bool bShow);
    void slotShowHideDisplaysWithoutMonitors(bool bShow);
    void recalcTermState();

private:
    // One device of a drop and the mask it is to take.
    struct Move {
        DevIfcPtr dev;
        std::uint32_t mask;
        bool needReboot;
    };

    static bool acceptsDevice(const DevIfcPtr& dev);
    // Shared with all workplaces; nothing is while there are no workplaces.
    static bool isSharedWithAll(const DevIfcPtr& dev);
    // The held devices that are this device: the object, or one of its engine record.
    DevIfcList sameDevices(const DevIfcPtr& dev) const;
    // True when a picture of its own came into the layout (not into the
    // shared-devices expander).
    bool addDevicePicture(const DevIfcPtr& dev, bool flash);
    void removeDevicePictures(const DevIfcPtr& dev);
    void takePicture(DevImage* picture);
    void updateSharedHideoutVisibility();
    void createSharedHideout();
    // The mask a device dropped here takes, when the engine accepts it; else
    // the reason the enumerator gives, if any, goes to `why`.
    std::optional<Move> planMove(const DevIfcPtr& dev, int sourceNumber, QString* why);
    // Every refused device gets one sigDragEnterError with its reason.
    bool canAcceptDevices(const DevIfcList& list, QStringList* reasons);
    void removeFromAllTerminals(const DevIfcPtr& dev);
    void addToTerminals(const DevIfcPtr& dev, std::uint32_t mask);
    // "Device ... is imposible to move to workplace", and the reason on a
    // line of its own when there is one.
    static QString refusalText(const DevIfcPtr& dev, const QString& why = QString());
    // Display outputs tell the state when a monitor comes or goes.
    void watchDisplay(const DevIfcPtr& dev, bool watch);
    // Tells, over the container, why devices cannot come here; the main
    // window has the normal texts back when the drag ends.
    void showRefusal(const QStringList& reasons);
    void setHelpTexts();

    std::optional<TermState> termState_;
    DevIfcList devices_;
    TerminalPtr terminal_;
    int zoom_ = 1;
    DevEnumerator* enumerator;
    bool showDisplaysWithoutMonitors = false;
    QPointer<SharedDevicesHideout> sharedHideout_;
    QPointer<QAbstractButton> stateIndicator;
};
