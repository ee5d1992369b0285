/*
 * A DevImage whose content is a push button in a vertical layout, with a label over it for the
 * activity sign. A click flips expanded, refreshes the button's text, icon and tooltip, and emits
 * sigExpanded. setExpanded refreshes the same way but emits nothing. Each added device's activity
 * signal recomputes whether any held device is active. It has no picture and no overlays, and it
 * answers no to drag queries.
 */
#include "views/SharedDevicesHideout.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

SharedDevicesHideout::SharedDevicesHideout(QWidget* parent) : DevImage(parent) {
    auto* layout = new QVBoxLayout;
    // SetMaximumSize makes the layout set this widget's maximum size to the layout's maximum.
    layout->setSizeConstraint(QLayout::SetMaximumSize);
    setSizeType(4);
    button_ = QSharedPointer<QPushButton>(new QPushButton(this));
    button_->setObjectName(QStringLiteral("sharedDevicesHideout"));
    button_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setWhatsThis(tr("Press to show or hide devices shared with all workplaces."));
    connect(button_.data(), &QPushButton::clicked, this, &SharedDevicesHideout::slotShowHideClicked);
    layout->addWidget(button_.data());
    setLayout(layout);
    // Over the button, and no obstacle to its clicks.
    activitySign_ = new QLabel(this);
    activitySign_->setObjectName(QStringLiteral("sharedDevicesActivity"));
    // Clicks pass through the label to the button beneath it.
    activitySign_->setAttribute(Qt::WA_TransparentForMouseEvents);
    activitySign_->setScaledContents(true);
    activitySign_->setPixmap(SomeGuiUtils::picture(QStringLiteral(":images/sign/detect_bar.png")));
    // Hidden until a device is active. updateButton sets the text before the first click.
    activitySign_->hide();
    updateButton();
}

SharedDevicesHideout::~SharedDevicesHideout() = default;

QUuid SharedDevicesHideout::classGuid() const { return DevClassIds::COMPUTER_CLASS; }

void SharedDevicesHideout::updateTips() { slotActivityChanged(); }

QPixmap SharedDevicesHideout::getCleanPicture() { return QPixmap(); }

QList<QPixmap> SharedDevicesHideout::getOverlays() { return {}; }

void SharedDevicesHideout::startDrag(QMouseEvent*, bool, bool queryOnly, bool* answer) {
    // A query is answered with no, so no drag starts. A call that is not a query does nothing.
    if (queryOnly && answer)
        *answer = false;
}

void SharedDevicesHideout::deviceAdded(DevIfcPtr dev) {
    // Let go with every other connection when the device leaves.
    connect(dev.data(), &DevIfc::sigActivityChanged, this, &SharedDevicesHideout::slotActivityChanged);
}

void SharedDevicesHideout::slotActivityChanged() {
    // Any one active device is enough; an empty list gives false and hides the sign.
    const bool active =
        std::any_of(devices.cbegin(), devices.cend(), [](const DevIfcPtr& dev) { return dev->active(); });
    if (active) {
        // The sign is resized and raised before it is shown, so it covers the whole widget and
        // stays above the button.
        activitySign_->setGeometry(rect());
        activitySign_->raise();
    }
    activitySign_->setVisible(active);
}

// The size comes from the layout, meaning the button's hint plus the margins.
QSize SharedDevicesHideout::sizeHint() const { return layout()->sizeHint(); }

void SharedDevicesHideout::setExpanded(bool on) {
    expanded = on;
    updateButton();
}

void SharedDevicesHideout::slotShowHideClicked() {
    expanded = !expanded;
    updateButton();
    emit sigExpanded(expanded);
}

// Paints as a plain QLabel, bypassing any painting DevImage adds.
void SharedDevicesHideout::paintEvent(QPaintEvent* event) { QLabel::paintEvent(event); }

void SharedDevicesHideout::resizeEvent(QResizeEvent* event) {
    DevImage::resizeEvent(event);
    // Keeps the sign covering the whole widget after each resize.
    activitySign_->setGeometry(rect());
}

void SharedDevicesHideout::updateButton() {
    if (expanded) {
        button_->setToolTip(tr("Hide shared devices"));
        button_->setIcon(SomeGuiUtils::pictureIcon(QStringLiteral(":images/ui/triangl_open.png")));
        button_->setText(tr("Shared devices"));
    } else {
        button_->setToolTip(tr("Show shared devices"));
        button_->setIcon(SomeGuiUtils::pictureIcon(QStringLiteral(":images/ui/triangl_close.png")));
        button_->setText(tr("Hidden shared devices"));
    }
    // The text changes the button's size hint, so the layout is invalidated to recompute sizeHint.
    layout()->invalidate();
}
