#include "foundation/widgets/SomeGuiUtils.h"

#include "foundation/widgets/GraphicsEffectSplash.h"

#include <QSplashScreen>
#include <QWidget>

namespace SomeGuiUtils {

QSplashScreen* createSplashScreen(QWidget* parent, const QPixmap& picture, const QString& message) {
    auto* splash = new QSplashScreen(picture);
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
    if (!qobject_cast<GraphicsEffectSplash*>(widget->graphicsEffect()))
        widget->setGraphicsEffect(new GraphicsEffectSplash());
    if (!text.isEmpty())
        addSplashMessage(text, true);
}

}  // namespace SomeGuiUtils
