// The support request window on its own, offscreen: request types and the
// report content they choose, the address and the send button, clipboard
// pastes and attachment rows.

#include "SupportRequestTestSupport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

class SupportRequestDialog : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any dialog is built, because every widget here needs
    // the Qt application to exist first.
    static void SetUpTestSuite() {
        ensureQtApplication();
        installProgramTranslator();
    }
    // Clearing the clipboard after each test keeps one test's pasted content from deciding the
    // paste button's label and state in the next.
    void TearDown() override { QApplication::clipboard()->clear(); }

    // Finds a widget by object name. A missing widget is recorded as a non-fatal failure naming
    // it, and the null pointer is still returned to the caller.
    template <typename T>
    static T* child(const SupportRequest& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QTableWidget* table(const SupportRequest& dialog) { return child<QTableWidget>(dialog, "filesTable"); }
    // In the files table, column 0 holds the row's remove button and column 1 its file button.
    // qobject_cast gives null when the cell holds no QPushButton.
    static QPushButton* rowButton(const SupportRequest& dialog, int row, int column) {
        return qobject_cast<QPushButton*>(table(dialog)->cellWidget(row, column));
    }
    static QString rowPath(const SupportRequest& dialog, int row) {
        // The full path is read from the file button's "filePath" property; the button's text
        // holds only the shown name.
        return rowButton(dialog, row, 1)->property("filePath").toString();
    }
    static QStringList rowNames(const SupportRequest& dialog) {
        QStringList names;
        for (int row = 0; row < table(dialog)->rowCount(); ++row)
            names << rowButton(dialog, row, 1)->text();
        return names;
    }
    static QString checkedChoice(const SupportRequest& dialog) {
        // Checks the four choices in this order and returns the name of the first one checked, or
        // an empty string when none is.
        for (const char* name : {"genInfo", "basicSystemInfo", "detailedSystemInfo", "detailedDebugInfo"})
            if (child<QRadioButton>(dialog, name)->isChecked())
                return QLatin1String(name);
        return {};
    }
};

TEST_F(SupportRequestDialog, RequestTypesChooseTheReportContent) {
    SupportRequest dialog(nullptr);
    auto* types = child<QComboBox>(dialog, "requestType");
    auto* genInfo = child<QRadioButton>(dialog, "genInfo");
    auto* group = child<QGroupBox>(dialog, "reportItems");
    // A new window starts as "Just a question".
    EXPECT_EQ(types->currentText(), "Just a question");
    EXPECT_EQ(checkedChoice(dialog), "genInfo");
    EXPECT_FALSE(group->isEnabled());
    // Without Qt::WA_QuitOnClose, closing this window does not end the application.
    EXPECT_FALSE(dialog.testAttribute(Qt::WA_QuitOnClose));

    struct Case {
        int type;
        QString item;
        QString checked;
        bool genInfoEnabled;
    };
    // The order alternates between enabled and disabled groups, so each switch is tested both
    // ways. Out-of-range types land on the nearest end: 9 gives "Other issues" and -3 gives "Just
    // a question".
    const Case cases[] = {
        {4, "Other issues", "basicSystemInfo", false},
        {3, "My PC keeps hanging, restarting or glitching", "detailedSystemInfo", false},
        {2, "ORVEL Multiseat does not work or brings an error at start", "basicSystemInfo", false},
        {0, "Just a question", "genInfo", true},
        {9, "Other issues", "basicSystemInfo", false},
        {-3, "Just a question", "genInfo", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        dialog.setRequestType(c.type);
        EXPECT_EQ(types->currentText(), c.item);
        EXPECT_EQ(checkedChoice(dialog), c.checked);
        // Its own state: for "Just a question" the whole group is off.
        EXPECT_EQ(genInfo->isEnabledTo(group), c.genInfoEnabled);
        EXPECT_EQ(group->isEnabled(), !c.genInfoEnabled);
        // The debug choice stays disabled whatever the request type.
        EXPECT_FALSE(child<QRadioButton>(dialog, "detailedDebugInfo")->isEnabled());
    }
    // Within an enabled group the administrator picks either system choice.
    dialog.setRequestType(SupportRequest::OtherIssues);
    child<QRadioButton>(dialog, "detailedSystemInfo")->click();
    EXPECT_EQ(checkedChoice(dialog), "detailedSystemInfo");
}

TEST_F(SupportRequestDialog, SendNeedsAnAnswerAddressAndADescription) {
    SupportRequest dialog(nullptr);
    auto* email = child<QLineEdit>(dialog, "fromEmail");
    auto* description = child<QPlainTextEdit>(dialog, "requestText");
    auto* send = child<QPushButton>(dialog, "sendButton");
    struct Case {
        QString address;
        QString description;
        bool enabled;
    };
    // The address check ignores case, and a description of only whitespace counts as empty. At the
    // support domain, only the "support" mailbox is accepted.
    const Case cases[] = {
        {"admin@example.org", "Workplace 2 stays black", true},
        {"ADMIN@Example.ORG", "x", true},
        {"admin@example.org", "  \n\t ", false},
        {"admin@example.pool", "x", false},
        {"admin@", "x", false},
        {"", "x", false},
        {"someone@tavolabs-help.example", "x", false},
        {"support@tavolabs-help.example", "x", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " / " + c.description.toStdString());
        email->setText(c.address);
        description->setPlainText(c.description);
        EXPECT_EQ(send->isEnabled(), c.enabled);
    }
    // The button also follows typed keys, not only setPlainText: " " stays disabled, and typing
    // "a" makes " a", which enables it.
    description->setPlainText(" ");
    EXPECT_FALSE(send->isEnabled());
    QTest::keyClicks(description, "a");
    EXPECT_TRUE(send->isEnabled());
}

TEST_F(SupportRequestDialog, PresetAddressIsKeptOnlyWhenItCanBeAnswered) {
    SupportRequest dialog(nullptr);
    const struct {
        QString given;
        QString kept;
    } cases[] = {
        {"  Admin@Example.ORG ", "admin@example.org"},
        {"admin@example.pool", ""},
        {"someone@tavolabs-help.example", ""},
        {"sales@tavolabs-help.example", "sales@tavolabs-help.example"},
        {"no address", ""},
    };
    // Each address given is trimmed and lowercased. One that cannot be answered leaves the field
    // empty instead of keeping the previous value.
    for (const auto& c : cases) {
        dialog.setEmail(c.given);
        EXPECT_EQ(child<QLineEdit>(dialog, "fromEmail")->text(), c.kept) << c.given.toStdString();
    }
}

TEST_F(SupportRequestDialog, PastesBecomeAttachmentsOfTheirOwn) {
    SupportRequest dialog(nullptr);
    auto* paste = child<QPushButton>(dialog, "pasteButton");
    QClipboard* clipboard = QApplication::clipboard();

    clipboard->clear();
    EXPECT_EQ(paste->text(), "Paste");
    // With an empty clipboard, the button keeps its plain label and is disabled.
    EXPECT_FALSE(paste->isEnabled());

    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    clipboard->setImage(image);
    EXPECT_EQ(paste->text(), "Paste Image");
    EXPECT_TRUE(paste->isEnabled());
    // Two clicks on the same image give two separate attachments, clipboard_1.png and
    // clipboard_2.png.
    paste->click();
    paste->click();

    // The clipboard takes ownership of the QMimeData passed to setMimeData, so no delete follows.
    auto* html = new QMimeData;
    html->setHtml("<b>Grüße</b>");
    clipboard->setMimeData(html);
    EXPECT_EQ(paste->text(), "Paste HTML");
    paste->click();

    clipboard->setText("one\ntwo");
    EXPECT_EQ(paste->text(), "Paste Text");
    paste->click();

    // One counter numbers all pastes across types: 1 and 2 are images, 3 is HTML, 4 is text.
    ASSERT_EQ(rowNames(dialog), QStringList({"clipboard_1.png", "clipboard_2.png", "clipboard_3.html", "clipboard_4.txt"}));
    const QFileInfo first(rowPath(dialog, 0));
    // The file on disk has its own name starting with "img"; the "clipboard_N" name is only shown
    // in the row.
    EXPECT_TRUE(first.fileName().startsWith("img")) << first.fileName().toStdString();
    // The pasted files sit in a folder only this user can enter.
    EXPECT_EQ(QFile::permissions(first.path()) & 0x0077, 0) << first.path().toStdString();
    EXPECT_EQ(QImage(first.filePath()).convertToFormat(QImage::Format_RGB32), image);
    QFile htmlFile(rowPath(dialog, 2));
    ASSERT_TRUE(htmlFile.open(QIODevice::ReadOnly));
    // The pasted HTML is wrapped in an html element with a UTF-8 charset meta tag, so "Grüße"
    // survives as UTF-8 bytes.
    EXPECT_EQ(htmlFile.readAll(),
              QString("<html><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/><b>Grüße</b></html>")
                  .toUtf8());
    QFile textFile(rowPath(dialog, 3));
    ASSERT_TRUE(textFile.open(QIODevice::ReadOnly));
    // Text is stored as UTF-16 little-endian with a byte order mark and CRLF line ends.
    // "one\r\ntwo" is 8 characters, giving 16 bytes plus the 2-byte mark, which makes 18.
    EXPECT_EQ(textFile.readAll(), QByteArray("\xFF\xFEo\0n\0e\0\r\0\n\0t\0w\0o\0", 18));
    EXPECT_EQ(rowButton(dialog, 3, 1)->toolTip(), rowPath(dialog, 3));

    // Removing a pasted file's row deletes the file; a file of the
    // administrator's own stays.
    const QString pastedImage = rowPath(dialog, 0);
    rowButton(dialog, 0, 0)->click();
    EXPECT_FALSE(QFile::exists(pastedImage));
    QTemporaryDir own;
    const QString ownFile = own.filePath("notes.txt");
    QFile(ownFile).open(QIODevice::WriteOnly);
    // A file added directly, not pasted, is not deleted when its row goes.
    dialog.addFileRow(ownFile, false, QString());
    EXPECT_EQ(rowNames(dialog).last(), "notes.txt");
    rowButton(dialog, table(dialog)->rowCount() - 1, 0)->click();
    EXPECT_TRUE(QFile::exists(ownFile));
    // Removing rows does not renumber the others: clipboard_2 to clipboard_4 keep their names.
    EXPECT_EQ(rowNames(dialog), QStringList({"clipboard_2.png", "clipboard_3.html", "clipboard_4.txt"}));

    // A reset takes the pasted files with it; the count goes on.
    const QString pastedText = rowPath(dialog, 2);
    // A reset empties the table and deletes the pasted files, but the paste counter is not reset,
    // so the next paste is clipboard_5.
    dialog.resetRequest();
    EXPECT_EQ(table(dialog)->rowCount(), 0);
    EXPECT_FALSE(QFile::exists(pastedText));
    clipboard->setText("again");
    paste->click();
    EXPECT_EQ(rowNames(dialog), QStringList({"clipboard_5.txt"}));

    // A paste that fails says so and leaves no empty file behind.
    const QStringList before = QDir(first.path()).entryList(QDir::Files);
    auto* broken = new QMimeData;
    // A null image cannot be written, so this paste fails.
    broken->setImageData(QImage());
    clipboard->setMimeData(broken);
    ModalAnswers boxes({QMessageBox::Ok});
    paste->click();
    EXPECT_EQ(boxes.titles(), QStringList({"Image write error"}));
    EXPECT_EQ(QDir(first.path()).entryList(QDir::Files), before);
    // Only the clipboard_5 row from before remains; the failed paste added none.
    EXPECT_EQ(table(dialog)->rowCount(), 1);
}

TEST_F(SupportRequestDialog, AttachedFileOpensByItsPath) {
    QTemporaryDir folder;
    // Characters that mean something in an address text.
    const QString path = folder.filePath("shot #1 of 100% ?.png");
    QFile(path).open(QIODevice::WriteOnly);
    SupportRequest dialog(nullptr);
    dialog.addFileRow(path, false, QString());
    UrlCatcher files("file");
    rowButton(dialog, 0, 1)->click();
    ASSERT_EQ(files.opened.size(), 1);
    EXPECT_TRUE(files.opened[0].isLocalFile());
    // The opened URL converts back to exactly the same path, so none of those characters were
    // misread.
    EXPECT_EQ(files.opened[0].toLocalFile(), path);
}

// The window goes with its pasted files and the private folder.
TEST_F(SupportRequestDialog, NothingOutlivesTheWindow) {
    QString folder;
    {
        SupportRequest dialog(nullptr);
        QApplication::clipboard()->setText("text");
        child<QPushButton>(dialog, "pasteButton")->click();
        folder = QFileInfo(rowPath(dialog, 0)).path();
        EXPECT_TRUE(QFileInfo::exists(folder));
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace
