#include "mainwindow/InputDevSwitcher.h"

#include "ui_InputDevSwitcher.h"

#include "foundation/engine/EngineAdminCallback.h"
#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/widgets/MsgBoxSupport.h"
#include "foundation/widgets/SomeGuiUtils.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QWhatsThis>

#include <unordered_map>

namespace {

const char* const kScanCode = "scanCode";
constexpr std::uint32_t kNoHotKey = 0xE0FF;
constexpr int kExtended = 0xE000;

}  // namespace

int InputDevKeyFilter::scanCodeOfKey(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad's keys have codes of their own; they are not offered.
    if (modifiers.testFlag(Qt::KeypadModifier))
        return 0;
    static const std::unordered_map<int, int> codes = {
        {Qt::Key_1, 0x02}, {Qt::Key_2, 0x03}, {Qt::Key_3, 0x04}, {Qt::Key_4, 0x05}, {Qt::Key_5, 0x06},
        {Qt::Key_6, 0x07}, {Qt::Key_7, 0x08}, {Qt::Key_8, 0x09}, {Qt::Key_9, 0x0A}, {Qt::Key_0, 0x0B},
        {Qt::Key_Minus, 0x0C}, {Qt::Key_Equal, 0x0D}, {Qt::Key_Backspace, 0x0E}, {Qt::Key_Tab, 0x0F},
        {Qt::Key_Q, 0x10}, {Qt::Key_W, 0x11}, {Qt::Key_E, 0x12}, {Qt::Key_R, 0x13}, {Qt::Key_T, 0x14},
        {Qt::Key_Y, 0x15}, {Qt::Key_U, 0x16}, {Qt::Key_I, 0x17}, {Qt::Key_O, 0x18}, {Qt::Key_P, 0x19},
        {Qt::Key_BracketLeft, 0x1A}, {Qt::Key_BracketRight, 0x1B}, {Qt::Key_Return, 0x1C},
        {Qt::Key_A, 0x1E}, {Qt::Key_S, 0x1F}, {Qt::Key_D, 0x20}, {Qt::Key_F, 0x21}, {Qt::Key_G, 0x22},
        {Qt::Key_H, 0x23}, {Qt::Key_J, 0x24}, {Qt::Key_K, 0x25}, {Qt::Key_L, 0x26}, {Qt::Key_Semicolon, 0x27},
        {Qt::Key_Apostrophe, 0x28}, {Qt::Key_QuoteLeft, 0x29}, {Qt::Key_Backslash, 0x2B},
        {Qt::Key_Z, 0x2C}, {Qt::Key_X, 0x2D}, {Qt::Key_C, 0x2E}, {Qt::Key_V, 0x2F}, {Qt::Key_B, 0x30},
        {Qt::Key_N, 0x31}, {Qt::Key_M, 0x32}, {Qt::Key_Comma, 0x33}, {Qt::Key_Period, 0x34},
        {Qt::Key_Slash, 0x35}, {Qt::Key_Space, 0x39},
        {Qt::Key_F1, 0x3B}, {Qt::Key_F2, 0x3C}, {Qt::Key_F3, 0x3D}, {Qt::Key_F4, 0x3E}, {Qt::Key_F5, 0x3F},
        {Qt::Key_F6, 0x40}, {Qt::Key_F7, 0x41}, {Qt::Key_F8, 0x42}, {Qt::Key_F9, 0x43}, {Qt::Key_F10, 0x44},
        {Qt::Key_F11, 0x57}, {Qt::Key_F12, 0x58},
        {Qt::Key_Home, kExtended | 0x47}, {Qt::Key_Up, kExtended | 0x48}, {Qt::Key_PageUp, kExtended | 0x49},
        {Qt::Key_Left, kExtended | 0x4B}, {Qt::Key_Right, kExtended | 0x4D}, {Qt::Key_End, kExtended | 0x4F},
        {Qt::Key_Down, kExtended | 0x50}, {Qt::Key_PageDown, kExtended | 0x51},
        {Qt::Key_Insert, kExtended | 0x52}, {Qt::Key_Delete, kExtended | 0x53},
    };
    const auto it = codes.find(key);
    return it == codes.end() ? 0 : it->second;
}

bool InputDevKeyFilter::eventFilter(QObject* obj, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* press = static_cast<QKeyEvent*>(event);
    if (press->key() == Qt::Key_Escape)
        return false;
    // Held Ctrl or Shift alone, or a key no hot key can use: nothing changes.
    const int code = scanCodeOfKey(press->key(), press->modifiers());
    if (code != 0) {
        obj->setProperty(kScanCode, code);
        if (auto* field = qobject_cast<QLineEdit*>(obj))
            field->setText(QKeySequence(press->key()).toString(QKeySequence::NativeText));
    }
    return true;
}

InputDevSwitcher::InputDevSwitcher(QWidget* parent) : ModalDialog(parent), ui(std::make_unique<Ui::InputDevSwitcher>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    // The wrapped text needs the height that goes with the fixed width.
    resize(width(), heightForWidth(width()));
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

std::uint32_t InputDevSwitcher::hotKeyCode(int scanCode) {
    if (scanCode == 0)
        return kNoHotKey;
    if (scanCode >= 1 && scanCode <= 255)
        return std::uint32_t(scanCode);
    return std::uint32_t(kExtended) | (std::uint32_t(scanCode) & 0xFFu);
}

void InputDevSwitcher::slotBtnClicked(QAbstractButton* btn) {
    auto* button = qobject_cast<QPushButton*>(btn);
    if (button == nullptr)
        return;
    switch (ui->buttonBox->standardButton(button)) {
    case QDialogButtonBox::Ok: {
        std::uint32_t code = hotKeyCode(ui->keyPressed->property(kScanCode).toInt());
        const std::int64_t result =
            OrvelqvLibSingleton::getInstance()->OqvCallAdminI(AdminContextInputSwitchHotKey, &code, sizeof code);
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
    case QDialogButtonBox::Reset:
        ui->keyPressed->setProperty(kScanCode, 0);
        ui->keyPressed->clear();
        break;
    default:
        break;
    }
}
