// The interface language, widget style, colour scheme and picture zoom, the
// fit to the screen, the start variant of the workplaces and the restart of
// the control program.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/brand/MiscUtils.h"
#include "foundation/brand/MyTranslator.h"
#include "foundation/log/Bypass.h"
#include "foundation/log/GuiLog.h"
#include "foundation/store/GuiDataStore.h"
#include "model/DevEnumerator.h"
#include "foundation/engine/TerminalsCount.h"
#include "views/DevContainer.h"
#include "views/DevContainersLayout.h"
#include "views/DevImage.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QStyle>
#include <QStyleFactory>

namespace {

void debugRecord(const QString& text) { GuiLog::Log(GuiLog::debug) << text; }

// The pictures' zoom when nothing fits them to the screen.
constexpr int kUsualZoom = 10;
// Width in cells of a display output's picture, the widest of a workplace row.
constexpr int kDisplayPictureCells = 24;

// The zoom new pictures take.
void setPicturesDefaultZoom(int zoom) { DevImage::setDefaultZoom(zoom); }

// Gives every workplace view's pictures this zoom.
void zoomWorkplaceViews(ControlForm& window, int zoom) {
    for (DevContainer* container : DevContainer::containersBelow(&window))
        container->setZoom(zoom);
}

// As many display pictures side by side as a row of workplaces needs, within
// 95 % of the screen's width.
int picturesZoom(int w95, double scale, bool landscape, int displays, int workplaces) {
    const int m = std::max(displays, workplaces);
    int perRow = 4;
    if (landscape) {
        if (m > 6)
            perRow = 8;
        else if (m >= 3)
            perRow = m + 2;
    } else if (m > 2) {
        perRow = 5;
    }
    const double z = w95 / (DevImage::cellUnit() * scale * kDisplayPictureCells * perRow);
    return z > 1 ? int(z) : 1;
}

// A scheme's name in the list: the file name without ".qss".
QString schemeName(QString fileName) { return fileName.remove(QStringLiteral(".qss"), Qt::CaseSensitive); }

void invalidateLayouts(QWidget& window) {
    if (QLayout* layout = window.layout())
        layout->invalidate();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (QLayout* layout = widget->layout())
            layout->invalidate();
    }
}

}  // namespace

// A language is offered when its file loads and translates "English" into
// the language's own name.
void ControlForm::fillLanguages() {
    const QString dir = MiscUtils::appDirPath() + QStringLiteral("/translations");
    addLanguageItem(QStringLiteral("English"), QStringLiteral("en"));
    const QStringList files = QDir(dir).entryList({QStringLiteral("lang_*.qm")}, QDir::NoFilter, QDir::NoSort);
    for (const QString& file : files) {
        QString code = file.toLower();
        code = code.mid(code.indexOf(QLatin1Char('_')) + 1);
        code = code.left(code.lastIndexOf(QLatin1Char('.')));
        if (code == QLatin1String("en"))
            continue;
        debugRecord(QStringLiteral("ControlForm::fillLanguages ") + file + QStringLiteral(" path=") + dir);
        MyTranslator translator;
        if (!translator.load(file, dir))
            continue;
        const QString name = translator.translate("ControlForm", "English");
        if (!name.isEmpty() && name != QLatin1String("English"))
            addLanguageItem(name, code);
        else
            GuiLog::logMissingResource(QStringLiteral("not found translation=") + code);
    }
    debugRecord(QStringLiteral("ControlForm::fillLanguages done"));
    selectLanguage(MiscUtils::currentLocale());
}

void ControlForm::addLanguageItem(const QString& text, const QString& code) {
    ui->langSelector->addItem(QIcon(), text, code);
}

bool ControlForm::selectLanguage(const QString& code) {
    if (code.isEmpty()) {
        debugRecord(QStringLiteral("ControlForm::selectLanguage begin 1"));
        QString name = QLocale::system().name().toLower();
        bool found = selectLanguage(name);
        if (!found) {
            const int underscore = name.indexOf(QLatin1Char('_'));
            if (underscore >= 0) {
                debugRecord(QStringLiteral("ControlForm::selectLanguage end 3"));
                name = name.left(underscore);
                found = selectLanguage(name);
            } else {
                debugRecord(QStringLiteral("ControlForm::selectLanguage end 2"));
            }
        }
        if (found)
            debugRecord(QStringLiteral("ControlForm::selectLanguage end 1=") + name);
        return found;
    }
    debugRecord(QStringLiteral("ControlForm::selectLanguage begin 2"));
    const int index = ui->langSelector->findData(code.toLower(), Qt::UserRole, Qt::MatchFixedString);
    if (index >= 0) {
        ui->langSelector->setCurrentIndex(index);
        debugRecord(QStringLiteral("ControlForm::selectLanguage end 4"));
        return true;
    }
    const int underscore = code.indexOf(QLatin1Char('_'));
    if (underscore >= 0) {
        debugRecord(QStringLiteral("ControlForm::selectLanguage end 6"));
        return selectLanguage(code.left(underscore));
    }
    debugRecord(QStringLiteral("ControlForm::selectLanguage end 5"));
    return false;
}

void ControlForm::slotLanguageChanged(int idx) {
    if (idx < 0)
        return;
    const QString old = MiscUtils::currentLocale();
    const QString code = ui->langSelector->itemData(idx).toString();
    if (code == old)
        return;
    MiscUtils::selectLocale(code);
    if (MiscUtils::currentLocale() == old)
        selectLanguage(old);
    else
        restartUI();
}

// The new language takes effect in a new process. It is started first, from
// the program's own file: the old one quits only once the new one runs, so a
// failed start leaves the administrator with a working window.
bool ControlForm::restartUI() {
    if (reallyQuit)
        return false;
    bool unsavedKept = false;
    if (ui->applyBtn->isEnabled()) {
        const int answer = askSaveChanges(true);
        if (answer == -1 || (answer == 1 && !applyConfig(false)))
            return false;
        unsavedKept = answer == 0;
        ui->applyBtn->setEnabled(false);
    }
    if ((configRebootNeeded || serviceRebootNeeded) && askRebootNow())
        return rebootSystem();

    Bypass::log(QStringLiteral("ControlForm::restartUI"));
    const QString program = QCoreApplication::applicationFilePath();
    if (!QProcess::startDetached(program, QCoreApplication::arguments().mid(1))) {
        GuiLog::Log(GuiLog::error) << "ControlForm::restartUI can't start " << program;
        ui->applyBtn->setEnabled(unsavedKept);
        QMessageBox::critical(this, tr("Restart failed"),
                              tr("$(BRAND_PROG_NAME) could not be started again:\n%1\n"
                                 "The new language takes effect at the next start.")
                                  .arg(program),
                              QMessageBox::Ok);
        return false;
    }
    reallyQuit = true;
    QCoreApplication::quit();
    return true;
}

int ControlForm::askSaveChanges(bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    const auto answer = QMessageBox::question(
        this, tr("Save Changes?"), tr("You have changed $(BRANDUP) settings.\nDo you want to save changes?"), buttons,
        QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return 1;
    return answer == QMessageBox::No ? 0 : -1;
}

void ControlForm::slotStyleSelected(int) {
    const QString text = ui->interfaceStyleSelector->currentText();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // The style the window was built with already (see applyStartStyle): a
    // new one of the same kind would only polish every widget once more.
    if (QApplication::style()->objectName().compare(text, Qt::CaseInsensitive) == 0 &&
        QStyleFactory::keys().contains(text)) {
        ui->interfaceStyleSelector->setCurrentText(text);
        fitToScreen();
        return;
    }
    if (QStyle* style = QStyleFactory::create(text)) {
        QApplication::setStyle(style);
        ui->interfaceStyleSelector->setCurrentText(text);
        fitToScreen();
    }
}

// The style the settings will choose (the stored one when Qt knows it, else
// the first of the list, as readSettings picks it), set before the form's
// widgets exist: set after them, it polishes every one of them twice.
void ControlForm::applyStartStyle() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const QStringList keys = QStyleFactory::keys();
    if (keys.isEmpty())
        return;
    GuiDataStore::SettingsPtr settings = GuiDataStore::openSettings();
    QString name = GuiDataStore::value(settings, QStringLiteral("uiStyle"), QString()).toString();
    if (!keys.contains(name))
        name = keys.front();
    if (QApplication::style()->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return;
    if (QStyle* style = QStyleFactory::create(name))
        QApplication::setStyle(style);
}

// A scheme is the file whose name, without ".qss", is the name listed: a name
// that is part of another file's path ("Dark" in "DarkBlue.qss") must not
// pick that file.
void ControlForm::slotColorSchemeSelected(int) {
    const QString text = ui->colorSchemeSelector->currentText();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (text == tr("System default")) {
        qApp->setStyleSheet(QString());
        fitToScreen();
        return;
    }
    QDirIterator it(MiscUtils::appDirPath() + QStringLiteral("/Skins"), {QStringLiteral("*.qss")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (schemeName(it.fileName()) != text)
            continue;
        QFile file(it.filePath());
        if (!file.open(QIODevice::ReadOnly)) {
            GuiLog::Log(GuiLog::warning) << "ControlForm::slotColorSchemeSelected can't open " << it.filePath();
            return;
        }
        const QByteArray bytes = file.readAll();
        const int end = bytes.indexOf('\0');
        qApp->setStyleSheet(QString::fromLatin1(end < 0 ? bytes : bytes.left(end)));
        ui->colorSchemeSelector->setCurrentText(text);
        fitToScreen();
        return;
    }
}

void ControlForm::fitToScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const bool updatesWereEnabled = updatesEnabled();
    setUpdatesEnabled(false);

    const double scale = startPixelRatio > 0 ? screen->devicePixelRatio() / startPixelRatio : 1.0;
    const QSize available = screen->availableSize();
    const int w95 = int(0.95 * available.width());
    const int h85 = int(0.85 * available.height());
    const QSize size(qRound(w95 / scale), qRound(h85 / scale));
    if (qobject_cast<DevContainersLayout*>(ui->computerModel->layout()))
        DevContainersLayout::setLayoutMax(size);
    invalidateLayouts(*this);
    resize(size);

    if (adjustTermIconsSizes) {
        const int zoom = picturesZoom(w95, scale, screen->isLandscape(screen->orientation()),
                                      int(DevEnumerator::instance()->displayAdapterCount()), terminalsCount());
        setPicturesDefaultZoom(zoom);
        if (zoom != imageZoom)
            slotResizeImages(zoom - imageZoom);
    } else {
        // Pictures made from now on take the usual size; those shown keep theirs.
        setPicturesDefaultZoom(kUsualZoom);
    }
    resize(size);
    setUpdatesEnabled(updatesWereEnabled);
}

void ControlForm::slotResizeImages(int delta) {
    const int zoom = imageZoom + delta;
    if (zoom < 1 || zoom > 1000)
        return;
    imageZoom = zoom;
    zoomWorkplaceViews(*this, zoom);
    invalidateLayouts(*this);
}

void ControlForm::slotZoomIn() { slotResizeImages(1); }

void ControlForm::slotZoomOut() { slotResizeImages(-1); }

void ControlForm::slotResizeAfterMove() { fitToScreen(); }

void ControlForm::slotScreenChanged(QScreen* screen) {
    if (screen)
        startPixelRatio = screen->devicePixelRatio();
}

void ControlForm::slotStartVariantManually() {
    Terminal::setStartVariant(1);
    slotConfigChanged(false);
}

void ControlForm::slotStartVariantOnSystemStartup() {
    Terminal::setStartVariant(2);
    slotConfigChanged(false);
}

void ControlForm::slotStartVariantOnLogin1sWorkplace() {
    Terminal::setStartVariant(3);
    slotConfigChanged(false);
}

void ControlForm::setStartVariant(int variant) {
    switch (variant) {
    case 1:
        ui->rbManually->setChecked(true);
        break;
    case 2:
        ui->rbOnSystemStartup->setChecked(true);
        break;
    case 3:
        ui->rbOnLogin1stWorkplace->setChecked(true);
        break;
    default:
        GuiLog::Log(GuiLog::error) << "ControlForm::setStartVariant with variant = " << variant;
        break;
    }
}
