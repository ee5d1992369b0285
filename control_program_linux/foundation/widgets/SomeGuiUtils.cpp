/*
 * Helpers the windows share. The splash text queue is one function-static list: addSplashMessage
 * and startBusyEffect push texts into it, and GraphicsEffectSplash takes them from the front once
 * a second.
 */
#include "foundation/widgets/SomeGuiUtils.h"

#include "foundation/widgets/GraphicsEffectSplash.h"

#include <QSplashScreen>
#include <QWidget>

namespace SomeGuiUtils {

QSplashScreen* createSplashScreen(QWidget* parent, const QPixmap& picture, const QString& message) {
    auto* splash = new QSplashScreen(picture);
    // QSplashScreen makes its window see-through when the picture has an
    // alpha channel, and without a compositing manager X shows the
    // see-through parts (the logo's rounded corners) black. The window's own
    // background shows there instead.
    splash->setAttribute(Qt::WA_TranslucentBackground, false);
    splash->setAttribute(Qt::WA_NoSystemBackground, false);
    // Changing the parent resets the window flags, so the splash's own flags are passed to keep it
    // a separate splash window.
    if (parent)
        splash->setParent(parent->window(), splash->windowFlags());
    splash->showMessage(message, Qt::AlignCenter, Qt::black);
    return splash;
}

void setWhatIsFromToolTip(QWidget* widget) {
    if (!widget)
        return;
    if (widget->whatsThis().isEmpty() && !widget->toolTip().isEmpty())
        widget->setWhatsThis(widget->toolTip());
    // Walks the whole child tree depth first, skipping children that are not widgets.
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            setWhatIsFromToolTip(static_cast<QWidget*>(child));
    }
}

QStringList& splashMessages() {
    static QStringList messages;
    return messages;
}

void addSplashMessage(const QString& text, bool clearFirst) {
    if (clearFirst)
        splashMessages().clear();
    splashMessages().append(text);
}

void startBusyEffect(QWidget* widget, const QString& text) {
    // setGraphicsEffect would delete an existing effect, so a running overlay is kept and only its
    // text queue changes.
    if (!qobject_cast<GraphicsEffectSplash*>(widget->graphicsEffect()))
        widget->setGraphicsEffect(new GraphicsEffectSplash());
    // Clearing first makes the new text the next one shown, instead of waiting behind older texts.
    if (!text.isEmpty())
        addSplashMessage(text, true);
}

QString oneLine(const QString& text) {
    static const QString mark(QChar(0x23ce));
    QString line;
    line.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A CR before an LF is skipped, so the LF alone gives one mark: "a", CR LF, "b", LF, "c"
        // becomes a, mark, b, mark, c.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0b) ||
                               c == QChar(0x0c) || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
        if (lineBreak)
            line += mark;
        else
            line += c;
    }
    return line;
}

}  // namespace SomeGuiUtils
