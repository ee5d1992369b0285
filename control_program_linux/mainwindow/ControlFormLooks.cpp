// The interface language, widget style, colour scheme and picture zoom, the
// fit to the screen, the start variant of the workplaces and the restart of
// the control program.

#include "mainwindow/ControlForm.h"

#include "ui_ControlForm.h"

#include "foundation/brand/MiscUtils.h"
#include "foundation/brand/MyTranslator.h"
#include "foundation/log/GuiLog.h"

#include <QDir>
#include <QIcon>
#include <QLocale>

namespace {

void debugRecord(const QString& text) { GuiLog::Log(GuiLog::debug) << text; }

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

void ControlForm::slotLanguageChanged(int) {}

bool ControlForm::restartUI() { return false; }

int ControlForm::askSaveChanges(bool) { return -1; }

void ControlForm::slotStyleSelected(int) {}

void ControlForm::slotColorSchemeSelected(int) {}

void ControlForm::fitToScreen() {}

void ControlForm::slotResizeImages(int) {}

void ControlForm::slotZoomIn() {}

void ControlForm::slotZoomOut() {}

void ControlForm::slotResizeAfterMove() {}

void ControlForm::slotScreenChanged(QScreen*) {}

void ControlForm::slotStartVariantManually() {}

void ControlForm::slotStartVariantOnSystemStartup() {}

void ControlForm::slotStartVariantOnLogin1sWorkplace() {}

void ControlForm::setStartVariant(int) {}
