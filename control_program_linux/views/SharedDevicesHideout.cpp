#include "views/SharedDevicesHideout.h"

#include "foundation/engine/DeviceClassIds.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

SharedDevicesHideout::SharedDevicesHideout(QWidget* parent) : DevImage(parent) {
    auto* layout = new QVBoxLayout;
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
    updateButton();
}

SharedDevicesHideout::~SharedDevicesHideout() = default;

QUuid SharedDevicesHideout::classGuid() const { return DevClassIds::COMPUTER_CLASS; }

void SharedDevicesHideout::updateTips() {}

QPixmap SharedDevicesHideout::getCleanPicture() { return QPixmap(); }

QList<QPixmap> SharedDevicesHideout::getOverlays() { return {}; }

void SharedDevicesHideout::startDrag(QMouseEvent*, bool, bool queryOnly, bool* answer) {
    if (queryOnly && answer)
        *answer = false;
}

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

void SharedDevicesHideout::paintEvent(QPaintEvent* event) { QLabel::paintEvent(event); }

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
    layout()->invalidate();
}
