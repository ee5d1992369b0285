#pragma once

#include <QGraphicsEffect>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QTimer;

namespace SomeGuiUtils {

// The busy overlay: a turning sand clock over a grey copy of the widget, with
// the status texts shown one per second. While it lives the application shows
// the wait cursor, pushed once when it is made and popped once when it goes.
class GraphicsEffectSplash : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit GraphicsEffectSplash(QObject* parent = nullptr);
    ~GraphicsEffectSplash() override;

    QString currentText() const { return currentText_; }
    double angle() const { return angle_; }

public slots:
    void slotRotate();
    void slotNextText();

protected:
    void draw(QPainter* painter) override;

private:
    QPointer<QTimer> rotationTimer_;
    QPointer<QTimer> textTimer_;
    QString currentText_;
    QPixmap sandClock_;
    double angle_ = 0;
};

}  // namespace SomeGuiUtils
