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
    ui->labelDescriprion->setText(ui->labelDescriprion->text().arg(terminal->number));
    // Nothing offers addresses or keeps a program list here: the address
    // list and the list's buttons would do nothing.
    ui->ipAddr->setEnabled(false);
    ui->addToList->setEnabled(false);
    ui->delFromList->setEnabled(false);
    Bypass::log(QStringLiteral("SelectApps::SelectApps"));

    SomeGuiUtils::setWhatIsFromToolTip(this);
    auto* whatsThis = new QShortcut(QKeySequence::WhatsThis, this);
    whatsThis->setContext(Qt::WindowShortcut);
    connect(whatsThis, &QShortcut::activated, this, [] { QWhatsThis::enterWhatsThisMode(); });
}

SelectApps::~SelectApps() = default;
