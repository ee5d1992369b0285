#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QSplashScreen;
class QWidget;

// Small helpers that the windows and dialogs share.
namespace SomeGuiUtils {

// A splash screen over the parent's window with the message centred in
// black; the caller shows and deletes it.
QSplashScreen* createSplashScreen(QWidget* parent, const QPixmap& picture, const QString& message);

// The icon of a picture of the program's resources, read once per run and
// shared by every caller. Unlike QIcon(path) it needs no suffix to know the
// picture: a name without one is not looked up in the MIME database.
QIcon pictureIcon(const QString& path);

// A picture of the program's resources, read once per run and shared by
// every caller. Its stored pixels where it has them, else the file.
QPixmap picture(const QString& path);
// The pixels the picture generator stored beside a picture of the program's
// resources, ready for a pixmap as they are; a null image where there are
// none or they cannot be trusted.
QImage storedPixels(const QString& path);

// Gives every widget of the tree that has a tool tip and no What's This help
// its tool tip as help; existing help is kept.
void setWhatIsFromToolTip(QWidget* widget);

// The text as one line: each line break (CR LF, CR, LF, and Unicode's line
// and paragraph separators) shown as the mark "\u23ce", so that a stored name
// can't spread over the lines of a header.
QString oneLine(const QString& text);

// The status texts the busy overlays show in turn.
void addSplashMessage(const QString& text, bool clearFirst);
QStringList& splashMessages();

// Puts the busy overlay on the widget unless it has one, and shows the text
// next. The caller ends it by removing the widget's graphics effect.
void startBusyEffect(QWidget* widget, const QString& text);

}  // namespace SomeGuiUtils
