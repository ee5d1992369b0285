// The error box's button sets and result, the dialogs' placement rule and the
// combo box that ignores the wheel, as real widgets offscreen.

#include "foundation/brand/Brand.h"
#include "foundation/widgets/ComboNoWheel.h"
#include "foundation/widgets/ModalDialog.h"
#include "foundation/widgets/ModalMessageBox.h"
#include "foundation/widgets/MsgBoxSupport.h"
#include "foundation/brand/MyTranslator.h"
#include "support/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

namespace {

// What a case expects of one button: its text, its role, and whether it is the box's default.
// operator== compares all three, so EXPECT_EQ on whole vectors checks each button fully.
struct ShownButton {
    QString text;
    QMessageBox::ButtonRole role;
    bool isDefault;
    bool operator==(const ShownButton& o) const {
        return text == o.text && role == o.role && isDefault == o.isDefault;
    }
};

// Lets gtest print mismatching buttons readably instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const ShownButton& b) {
    return out << '"' << b.text.toStdString() << "\" role " << b.role << (b.isDefault ? " default" : "");
}

class MessageBoxesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureQtApplication();
        Brand::init(false, nullptr);
        // Expands the brand macros of every translated text, as in the program.
        static MyTranslator translator;
        QApplication::installTranslator(&translator);
    }

    static std::vector<ShownButton> buttonsOf(const QMessageBox& box) {
        std::vector<ShownButton> shown;
        for (QAbstractButton* button : box.buttons()) {
            auto* push = qobject_cast<QPushButton*>(button);
            // Only a push button can be the default; qobject_cast gives null for any other kind,
            // which counts as not default.
            shown.push_back({button->text(), box.buttonRole(button), push != nullptr && push == box.defaultButton()});
        }
        // In the order the cases list them, whatever the layout's order.
        std::sort(shown.begin(), shown.end(), [](const ShownButton& a, const ShownButton& b) { return a.text < b.text; });
        return shown;
    }
};

TEST_F(MessageBoxesTest, ButtonSets) {
    QWidget mainWindow;
    auto* run = new QPushButton(QIcon(QStringLiteral(":/images/ui/reboot.png")), "Start all", &mainWindow);
    // The "run" cases look for this name in the parent's window and copy this button's text and
    // icon; otherWindow has no such button, so the box falls back to "Run".
    run->setObjectName("startTerminals");
    QWidget otherWindow;

    // Present in every case, with the reject role, and never the default.
    const ShownButton close{"Close", QMessageBox::RejectRole, false};
    struct Case {
        const char* what;
        MsgBoxData data;
        QWidget* parent;
        std::vector<ShownButton> expected;
    };
    MsgBoxData support;
    support.supportRequestType = 2;
    MsgBoxData reboot;
    reboot.rebootButton = true;
    MsgBoxData enableAndReboot = reboot;
    enableAndReboot.runButton = true;
    MsgBoxData runOnly;
    runOnly.runButton = true;
    MsgBoxData everything = enableAndReboot;
    // Reboot, run and support request together. In the "all" case, reboot and run merge into one
    // default button, and the support button is no longer default.
    everything.supportRequestType = 1;

    const std::vector<Case> cases = {
        {"title only", MsgBoxData{"t", {}, {}}, nullptr, {close}},
        {"support request", support, nullptr, {close, {"Support Request", QMessageBox::ActionRole, true}}},
        {"reboot", reboot, &mainWindow, {close, {"Reboot", QMessageBox::ResetRole, true}}},
        {"run and reboot", enableAndReboot, &mainWindow,
         {close, {"Enable ORVEL Multiseat and Reboot", QMessageBox::ResetRole, true}}},
        {"run, main window's button", runOnly, &mainWindow, {close, {"Start all", QMessageBox::ResetRole, true}}},
        {"run, no such button", runOnly, &otherWindow, {close, {"Run", QMessageBox::ResetRole, true}}},
        {"run, no parent", runOnly, nullptr, {close}},
        {"all", everything, nullptr,
         {close, {"Enable ORVEL Multiseat and Reboot", QMessageBox::ResetRole, true},
          {"Support Request", QMessageBox::ActionRole, false}}},
    };
    for (const Case& c : cases) {
        MsgBoxSupport box(c.parent, c.data);
        EXPECT_EQ(buttonsOf(box), c.expected) << c.what;
        // In each of these cases the box reports 4, whatever type the data carried.
        EXPECT_EQ(box.supportRequestType, 4) << c.what;
        EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << c.what;
    }

    MsgBoxSupport withRun(&mainWindow, runOnly);
    auto* copied = qobject_cast<QPushButton*>(withRun.defaultButton());
    ASSERT_NE(copied, nullptr);
    // Equal cache keys mean the default button shares the main window button's icon rather than
    // loading a new one.
    EXPECT_EQ(copied->icon().cacheKey(), run->icon().cacheKey());
}

// Runs showMessageBox and clicks the button with this text once the box is up.
MsgBoxSupport::Choice clickIn(const MsgBoxData& data, QWidget* parent, const QString& buttonText,
                              QMessageBox::Icon* icon = nullptr, QString* text = nullptr, int* type = nullptr) {
    // A zero timer fires only once an event loop runs, which is the modal loop of showMessageBox,
    // so activeModalWidget is then the box. The lambda copies the pointers; the caller's variables
    // behind them outlive it because showMessageBox blocks until the box closes.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<MsgBoxSupport*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        if (icon) *icon = box->icon();
        if (text) *text = box->text();
        if (type) *type = box->supportRequestType;
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == buttonText) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << buttonText.toStdString();
        // Without a matching button the box is rejected, so showMessageBox still returns instead
        // of waiting forever.
        box->reject();
    });
    return MsgBoxSupport::showMessageBox(parent, data);
}

TEST_F(MessageBoxesTest, TheCallerLearnsWhichButtonClosedTheBox) {
    QWidget mainWindow;
    MsgBoxData data;
    data.title = "Apply";
    data.text = "<b>Dell</b> monitor";
    data.rebootButton = true;
    data.supportRequestType = 7;
    // iconKind 1 shows Critical; the run-only data below leaves it unset and shows Warning.
    data.iconKind = 1;
    QMessageBox::Icon icon{};
    QString text;
    int type = 0;
    EXPECT_EQ(clickIn(data, &mainWindow, "Reboot", &icon, &text, &type), MsgBoxSupport::Choice::Reboot);
    EXPECT_EQ(icon, QMessageBox::Critical);
    // The text is passed through unchanged, tags included.
    EXPECT_EQ(text, "<b>Dell</b> monitor");
    EXPECT_EQ(type, 7);
    EXPECT_EQ(clickIn(data, &mainWindow, "Support Request"), MsgBoxSupport::Choice::SupportRequest);
    EXPECT_EQ(clickIn(data, &mainWindow, "Close"), MsgBoxSupport::Choice::Close);

    MsgBoxData run;
    run.runButton = true;
    EXPECT_EQ(clickIn(run, &mainWindow, "Run", &icon, &text), MsgBoxSupport::Choice::Run);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(text, "");
}

TEST_F(MessageBoxesTest, DeviceNamesInTheTextAreNotMarkup) {
    MsgBoxData data;
    data.text = "<img src=x>";
    MsgBoxSupport box(nullptr, data);
    // With plain text format, "<img src=x>" is shown as characters and not loaded as an image.
    EXPECT_EQ(box.textFormat(), Qt::PlainText);
}

TEST_F(MessageBoxesTest, ADialogIsCentredOverItsParentWindowOnItsFirstShowOnly) {
    QWidget window;
    window.setGeometry(100, 100, 401, 301);
    window.show();
    ModalDialog dialog(&window);
    dialog.resize(200, 100);
    dialog.show();
    const QRect outer = window.frameGeometry();
    const QRect own = dialog.frameGeometry();
    // (401 - w) / 2 and (301 - h) / 2 end in .5 and round upwards.
    EXPECT_EQ(own.topLeft(), outer.topLeft() + QPoint(qRound((outer.width() - own.width()) / 2.0),
                                                      qRound((outer.height() - own.height()) / 2.0)));
    // Cleared by the first show, so the later show keeps the position set by move.
    EXPECT_FALSE(dialog.firstShow);

    dialog.hide();
    dialog.move(5, 7);
    dialog.show();
    EXPECT_EQ(dialog.pos(), QPoint(5, 7));
}

TEST_F(MessageBoxesTest, ADialogOfAChildWidgetOpensRightBelowIt) {
    QWidget window;
    window.setGeometry(50, 60, 400, 300);
    auto* header = new QWidget(&window);
    header->setGeometry(30, 40, 120, 20);
    window.show();
    ModalDialog dialog(header);
    dialog.show();
    // The dialog's top left sits on the header's last row (height − 1, here y 19 for height 20),
    // mapped to screen coordinates. ModalMessageBox follows the same rule.
    EXPECT_EQ(dialog.pos(), header->mapToGlobal(QPoint(0, header->height() - 1)));

    ModalMessageBox box(header);
    box.show();
    EXPECT_EQ(box.pos(), header->mapToGlobal(QPoint(0, header->height() - 1)));
}

TEST_F(MessageBoxesTest, ADialogOverAFullScreenWindowKeepsQtsPlacement) {
    QWidget window;
    window.showFullScreen();
    QDialog plain(&window);
    plain.resize(200, 100);
    plain.show();
    ModalDialog dialog(&window);
    dialog.resize(200, 100);
    dialog.show();
    // A plain QDialog of the same size shows where Qt alone would put it; equal positions mean the
    // custom placement was skipped.
    EXPECT_EQ(dialog.pos(), plain.pos());
}

TEST_F(MessageBoxesTest, TheWheelDoesNotChangeTheCombo) {
    ComboNoWheel combo(nullptr);
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(1);
    // An angle delta of (0, −120) is one notch down.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&combo, &wheel);
    EXPECT_EQ(combo.currentIndex(), 1);
    // The event is left unaccepted, so Qt passes it on to the parent widgets, such as a scroll
    // area around the combo.
    EXPECT_FALSE(wheel.isAccepted());
}

}  // namespace
