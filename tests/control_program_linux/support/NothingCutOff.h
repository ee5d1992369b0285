#pragma once

// What a picture of a window must show: the whole of every widget.

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QWidget>

// Checks that nothing of the window is cut off: every visible widget of the
// form has at least the size it asks for and lies inside the window; what
// scrolls inside a scroll area (a workplace view's pictures) counts as
// inside.
inline void expectNothingCutOff(QWidget& window, const QString& shotName) {
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // The form's own widgets; an empty label only keeps a distance.
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !widget->isVisibleTo(&window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->text().isEmpty())
            continue;
        bool scrolled = false;
        for (QWidget* above = widget->parentWidget(); above && above != &window; above = above->parentWidget())
            scrolled = scrolled || qobject_cast<QScrollArea*>(above);
        if (scrolled)
            continue;
        const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << shotName.toStdString() << " " << name.toStdString();
        const QSize wanted = widget->minimumSizeHint();
        EXPECT_GE(widget->width(), wanted.width()) << shotName.toStdString() << " " << name.toStdString();
        const int height = widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : wanted.height();
        EXPECT_GE(widget->height(), height) << shotName.toStdString() << " " << name.toStdString();
    }
}
