/*
 * Sets up the generated form for one workplace, fixes the dialog size and logs; What's This help
 * is filled from the tooltips.
 */
#include "mainwindow/SelectApps.h"

#include "ui_SelectApps.h"

#include "foundation/log/Bypass.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QShortcut>
#include <QWhatsThis>

SelectApps::SelectApps(const QSharedPointer<Terminal>& terminal, QWidget* parent)
    : ModalDialog(parent), ui(std::make_unique<Ui::SelectApps>()), terminal(terminal) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    Bypass::log(QStringLiteral("SelectApps::SelectApps"));

    SomeGuiUtils::setWhatIsFromToolTip(this);
    // The standard What's This key sequence enters help mode while this window is active.
    auto* whatsThis = new QShortcut(QKeySequence::WhatsThis, this);
    whatsThis->setContext(Qt::WindowShortcut);
    connect(whatsThis, &QShortcut::activated, this, [] { QWhatsThis::enterWhatsThisMode(); });
}

SelectApps::~SelectApps() = default;
