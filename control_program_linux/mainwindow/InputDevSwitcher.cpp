/*
 * The dialog keeps the chosen key in the read-only field's "scanCode" property, where 0 means no
 * hot key. OK turns that value into the engine's 4-byte code through hotKeyCode and sends it
 * through the administrative call. The dialog closes with 1 on success and stays open with an
 * error box otherwise. Reset empties the field and Cancel closes with 0. The filter keeps typed
 * keys away from the field.
 */
#include "mainwindow/InputDevSwitcher.h"

#include "ui_InputDevSwitcher.h"

#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/widgets/MsgBoxSupport.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWhatsThis>

namespace {

const char* const kScanCode = "scanCode";
constexpr std::uint32_t kNoHotKey = 0xE0FF;
constexpr std::uint32_t kExtended = 0xE000;

}  // namespace

// Returning true swallows the event: every key press except Escape stops here, and all other event
// types pass on.
bool InputDevKeyFilter::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    return static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape;
}

InputDevSwitcher::InputDevSwitcher(QWidget* parent) : ModalDialog(parent), ui(std::make_unique<Ui::InputDevSwitcher>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // The wrapped text needs the height that goes with the fixed width.
    resize(width(), heightForWidth(width()));
    // The filter is parented to the dialog, so Qt deletes it along with the dialog.
    ui->keyPressed->installEventFilter(new InputDevKeyFilter(this));
    ui->keyPressed->setProperty(kScanCode, 0);
    ui->keyPressed->setText(QString());
    connect(ui->buttonBox, &QDialogButtonBox::clicked, this, &InputDevSwitcher::slotBtnClicked);

    SomeGuiUtils::setWhatIsFromToolTip(this);
    auto* whatsThis = new QShortcut(QKeySequence::WhatsThis, this);
    whatsThis->setContext(Qt::WindowShortcut);
    connect(whatsThis, &QShortcut::activated, this, [] { QWhatsThis::enterWhatsThisMode(); });
}

InputDevSwitcher::~InputDevSwitcher() = default;

// Codes 1 to 255 pass unchanged. Larger values keep their low byte under the 0xE000 prefix, for
// example 0x11D becomes 0xE000 | 0x1D = 0xE01D.
std::uint32_t InputDevSwitcher::hotKeyCode(int scanCode) {
    if (scanCode == 0)
        return kNoHotKey;
    if (scanCode >= 1 && scanCode <= 255)
        return std::uint32_t(scanCode);
    return kExtended | (std::uint32_t(scanCode) & 0xFFu);
}

void InputDevSwitcher::slotBtnClicked(QAbstractButton* btn) {
    auto* button = qobject_cast<QPushButton*>(btn);
    if (button == nullptr)
        return;
    switch (ui->buttonBox->standardButton(button)) {
    case QDialogButtonBox::Ok: {
        // The code is handed over by address together with its size, 4 bytes, and the call's
        // result is 0 on success.
        std::uint32_t code = hotKeyCode(ui->keyPressed->property(kScanCode).toInt());
        const std::int64_t result =
            OrvelqvLibSingleton::getInstance()->OqvCallAdminI(AdminContextInputSwitchHotKey, &code, sizeof code);
        // Only a 0 result closes the dialog. Any other result is shown as the error code while the
        // chosen key stays, so OK can be retried.
        if (result == 0) {
            done(1);
            return;
        }
        MsgBoxData box;
        box.title = tr("Hotkey Write Error");
        box.text = tr("Error writing keyboard/mouse\nworkplace switch hotkey.\nError code=%1").arg(result);
        box.iconKind = 1;
        MsgBoxSupport::showMessageBox(this, box);
        break;
    }
    case QDialogButtonBox::Cancel:
        done(0);
        break;
    // With the property back at 0, the next OK sends the "no hot key" code.
    case QDialogButtonBox::Reset:
        ui->keyPressed->setProperty(kScanCode, 0);
        ui->keyPressed->clear();
        break;
    default:
        break;
    }
}
