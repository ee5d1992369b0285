// The device pictures of the workplace views, the signs drawn over them and
// the workplace state icons.
//
// A picture of size type 0 (6 x 6 cells) is drawn on 120 x 120 pixels, type 1
// (18 x 6) on 360 x 120 and type 2 (24 x 12) on 480 x 240: twice the size the
// views show at the default zoom, in the shape of its cells. A sign has the
// size of the base pictures of its size type, so it is simply drawn over
// them; its strokes have the same width at every size type, so the signs
// look alike on every picture. Devices are drawn front on, with a soft
// shadow and light from the top left. The corners stay free for the signs:
// the shared sign top left, the activity lamp top right, the hub level
// bottom left and the audio state bottom right; the audio input's level bar
// runs up the right edge. A display output's short name is cut out of the
// monitor's screen at 80 % of its width and 60 % of its height.

#include "picture_kit.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <cmath>
#include <utility>

namespace {

const QSize kCell1(120, 120);
const QSize kCell3(360, 120);
const QSize kCell4(480, 240);
// The fold bar is as wide as a size type 2 picture and a quarter of its height; only the detect
// sign is drawn at this size.
const QSize kFoldBar(480, 60);

const QColor kGraphite(52, 57, 65);
const QColor kOutline(36, 40, 46);
const QColor kPlastic(226, 230, 236);
const QColor kSilver(178, 186, 196);
// The blue of USB 3 socket tongues, of the band on the tablet pen and of the generation 3 badge.
const QColor kUsb3Blue(24, 110, 220);
const QColor kYellow(245, 197, 24);
// The green of the owned sign's frame and, darkened, of its corner brackets.
const QColor kHighlight(40, 200, 90);

QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
    // The gradient runs from the rectangle's own top to its bottom, so a fill matches the part it
    // is made for wherever that part sits in the picture.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QLinearGradient horizontal(const QRectF& r, const QColor& left, const QColor& right) {
    // As vertical, but from the left edge of r to its right edge.
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, left);
    g.setColorAt(1, right);
    return g;
}

// A soft shadow below and right of a shape.
void shadow(QPainter& p, const QPainterPath& shape, double offset = 4) {
    // Saved and restored so the caller's pen and brush survive the shadow.
    p.save();
    p.setPen(Qt::NoPen);
    // Three copies of the shape, each black at alpha 16, are pushed further right and down on each
    // pass. Where they overlap the shade adds up, so the shadow is darkest next to the shape. With
    // the default offset 4 the copies sit at (2.3, 3.3), (3.7, 4.7) and (5, 6).
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 16));
        p.drawPath(shape.translated(offset * i / 3.0 + 1, offset * i / 3.0 + 2));
    }
    p.restore();
}

QPainterPath roundedRect(const QRectF& r, double radius) {
    QPainterPath path;
    // One radius for both axes, in pixels.
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A plastic or metal part: shadow, gradient body and a thin dark outline.
void body(QPainter& p, const QPainterPath& shape, const QBrush& fill, const QColor& outline = kOutline,
          double outlineWidth = 2) {
    // The shadow goes first so the body covers the part of it under the shape. body leaves the
    // outline pen and the fill brush set on the painter, so callers set their own before drawing
    // on.
    shadow(p, shape);
    p.setPen(stroke(outline, outlineWidth));
    p.setBrush(fill);
    p.drawPath(shape);
}

// The USB sign: a trident with a circle, a square and an arrow head.
void usbTrident(QPainter& p, const QPointF& base, double size, const QColor& colour) {
    // Every measure is a share of size, so the sign scales: size 40 on the USB stick, 10 on the
    // hub's top. The stroke is 8 % of it.
    const double w = size * 0.08;
    p.save();
    p.setPen(stroke(colour, w));
    p.setBrush(colour);
    // top lies size above base; the stem stops 0.2 size below it, where the arrow head's base
    // lies.
    const QPointF top(base.x(), base.y() - size);
    p.drawLine(base, QPointF(top.x(), top.y() + size * 0.2));
    const QPolygonF head({top, QPointF(top.x() - size * 0.12, top.y() + size * 0.2),
                          QPointF(top.x() + size * 0.12, top.y() + size * 0.2)});
    p.drawPolygon(head);
    p.setBrush(Qt::NoBrush);
    // The left arm leaves the stem 0.3 size above base and ends at the circle; the right arm
    // leaves higher, at 0.42, and ends at the square.
    p.drawPolyline(QPolygonF({QPointF(base.x(), base.y() - size * 0.3), QPointF(base.x() - size * 0.3, base.y() - size * 0.5),
                              QPointF(base.x() - size * 0.3, base.y() - size * 0.65)}));
    p.drawPolyline(QPolygonF({QPointF(base.x(), base.y() - size * 0.42), QPointF(base.x() + size * 0.3, base.y() - size * 0.6),
                              QPointF(base.x() + size * 0.3, base.y() - size * 0.72)}));
    p.setBrush(colour);
    // A radius of 0.08 size puts the circle's lower edge at the end of the left arm.
    p.drawEllipse(QPointF(base.x() - size * 0.3, base.y() - size * 0.72), size * 0.08, size * 0.08);
    p.drawRect(QRectF(base.x() + size * 0.22, base.y() - size * 0.86, size * 0.16, size * 0.16));
    // A filled disc at the root of the stem.
    p.drawEllipse(base, size * 0.11, size * 0.11);
    p.restore();
}

// ---- Input devices --------------------------------------------------------

void drawMouse(QPainter& p) {
    // The cable is drawn first and starts at (60, 30), inside the body whose top is at 26, so the
    // body hides its end.
    p.setPen(stroke(kGraphite, 4));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable(QPointF(60, 30));
    cable.cubicTo(QPointF(60, 16), QPointF(74, 20), QPointF(76, 4));
    p.drawPath(cable);

    const QRectF r(34, 26, 52, 84);
    QPainterPath shape;
    // Four cubic curves run round the body clockwise from the top middle; it is widest at y 62 on
    // both sides.
    shape.moveTo(60, r.top());
    shape.cubicTo(QPointF(80, r.top()), QPointF(r.right(), 40), QPointF(r.right(), 62));
    shape.cubicTo(QPointF(r.right(), 96), QPointF(78, r.bottom()), QPointF(60, r.bottom()));
    shape.cubicTo(QPointF(42, r.bottom()), QPointF(r.left(), 96), QPointF(r.left(), 62));
    shape.cubicTo(QPointF(r.left(), 40), QPointF(40, r.top()), QPointF(60, r.top()));
    body(p, shape, horizontal(r, QColor(246, 248, 251), QColor(172, 181, 193)), QColor(70, 77, 88), 2.5);

    // The buttons: a seam down the middle and one across.
    p.setPen(stroke(QColor(90, 98, 110), 2));
    // The middle seam runs from the top down to y 62; the cross seam sags to y 68 in the middle.
    p.drawLine(QPointF(60, r.top() + 2), QPointF(60, 62));
    QPainterPath seam(QPointF(r.left() + 1, 60));
    seam.quadTo(QPointF(60, 68), QPointF(r.right() - 1, 60));
    p.drawPath(seam);
    // The wheel.
    p.setPen(stroke(kOutline, 1.5));
    p.setBrush(vertical(QRectF(55, 34, 10, 18), QColor(110, 118, 128), QColor(40, 44, 50)));
    p.drawRoundedRect(QRectF(55, 34, 10, 18), 4, 4);
    // A sheen on the left button.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 120));
    p.drawEllipse(QRectF(40, 38, 9, 18));
}

// One key of a keyboard.
void key(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 22, 26));
    // The dark copy 1.5 pixels lower shows only under the key's bottom edge, a lip that makes the
    // key look raised.
    p.drawRoundedRect(r.translated(0, 1.5), 2.5, 2.5);
    p.setBrush(vertical(r, QColor(248, 249, 251), QColor(204, 210, 218)));
    p.drawRoundedRect(r, 2.5, 2.5);
}

void drawKeyboard(QPainter& p) {
    p.setPen(stroke(kGraphite, 4));
    p.setBrush(Qt::NoBrush);
    QPainterPath cable(QPointF(180, 22));
    cable.cubicTo(QPointF(180, 10), QPointF(200, 12), QPointF(204, 2));
    p.drawPath(cable);

    // The slab fills the 360 x 120 picture of size type 1 but for 10 pixels at the left and right.
    const QRectF slab(10, 20, 340, 88);
    body(p, roundedRect(slab, 12), vertical(slab, QColor(84, 91, 102), QColor(40, 44, 51)));

    // Keys in units of one key: the main block of fifteen units and the
    // number block of four, five rows.
    const double left = 22, top = 31, unit = 16.2, gap = 2.6, rowPitch = 14.2, keyHeight = 11.4;
    // Each row's widths add up to 15 units, so every row ends at the same right edge: 13 x 1 + 2,
    // 1.5 + 12 + 1.5, 1.75 + 11 + 2.25, 2.25 + 10 + 2.75 and 1.5 + 1 + 1.5 + 7 + 1.5 + 1 + 1.5.
    const QList<QList<double>> mainRows = {
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2},
        {1.5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1.5},
        {1.75, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.25},
        {2.25, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2.75},
        {1.5, 1, 1.5, 7, 1.5, 1, 1.5},
    };
    for (int row = 0; row < mainRows.size(); ++row) {
        double x = left;
        for (double width : mainRows[row]) {
            // A key is its units less the gap while x moves on by whole units, so neighbours stay
            // gap apart. The 2-unit key that ends the first row is 2 x 16.2 - 2.6 = 29.8 pixels
            // wide.
            key(p, QRectF(x, top + row * rowPitch, width * unit - gap, keyHeight));
            x += width * unit;
        }
    }
    // Leaves 0.6 units of space after the 15-unit block: numLeft is 22 + 15.6 x 16.2 = 274.72, and
    // the four columns end at 339.52, inside the slab's right edge at 350.
    const double numLeft = left + 15.6 * unit;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 4; ++col) {
            // On the bottom row the key in column 0 is two units wide and covers column 1, which
            // is skipped.
            if (row == 4 && col == 1)
                continue;
            const double width = (row == 4 && col == 0) ? 2 : 1;
            key(p, QRectF(numLeft + col * unit, top + row * rowPitch, width * unit - gap, keyHeight));
        }
    }
    // Lock lamps above the number block.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // Only the first of the three lamps is lit.
        p.setBrush(i == 0 ? QColor(90, 230, 120) : QColor(30, 70, 40));
        p.drawEllipse(QPointF(numLeft + 10 + i * 14, 25.5), 2.2, 2.2);
    }
}

void drawJoystick(QPainter& p) {
    // Base.
    QPainterPath base;
    // The base runs from x 16 to 104 and y 80 to 108, its corners rounded by quadratic curves.
    base.moveTo(26, 80);
    base.lineTo(94, 80);
    base.quadTo(104, 80, 104, 92);
    base.lineTo(104, 98);
    base.quadTo(104, 108, 94, 108);
    base.lineTo(26, 108);
    base.quadTo(16, 108, 16, 98);
    base.lineTo(16, 92);
    base.quadTo(16, 80, 26, 80);
    body(p, base, vertical(QRectF(16, 80, 88, 28), QColor(88, 95, 106), QColor(34, 38, 44)));
    p.setPen(stroke(kOutline, 1.5));
    p.setBrush(vertical(QRectF(36, 74, 48, 14), QColor(120, 128, 140), QColor(60, 66, 75)));
    p.drawEllipse(QRectF(36, 74, 48, 14));
    // Fire button.
    p.setBrush(vertical(QRectF(86, 86, 12, 8), QColor(255, 110, 100), QColor(180, 30, 30)));
    p.drawEllipse(QRectF(86, 86, 12, 8));
    // Stick, slightly tilted, and its ball.
    p.setPen(stroke(kOutline, 12));
    p.drawLine(QPointF(60, 80), QPointF(66, 36));
    p.setPen(stroke(QColor(150, 158, 168), 8));
    p.drawLine(QPointF(60, 80), QPointF(66, 36));
    p.setPen(stroke(QColor(220, 224, 230), 2.5));
    p.drawLine(QPointF(58.5, 76), QPointF(63.5, 40));
    // The focal point (60, 20) lies up and left of the ball's centre (66, 28), so the ball is lit
    // from the top left like every picture here.
    QRadialGradient ball(QPointF(62, 24), 18, QPointF(60, 20));
    ball.setColorAt(0, QColor(255, 150, 140));
    ball.setColorAt(0.5, kRed);
    ball.setColorAt(1, QColor(120, 20, 20));
    p.setPen(stroke(QColor(100, 16, 16), 2));
    p.setBrush(ball);
    p.drawEllipse(QPointF(66, 28), 15, 15);
}

void drawGamepad(QPainter& p) {
    QPainterPath shape = roundedRect(QRectF(16, 36, 88, 36), 18);
    QPainterPath grips;
    grips.addEllipse(QRectF(12, 44, 38, 56));
    grips.addEllipse(QRectF(70, 44, 38, 56));
    // The body and the two grip ovals are united into one path, and simplified removes the inner
    // edges, so body draws a single outline and shadow.
    shape = shape.united(grips).simplified();
    body(p, shape, vertical(QRectF(12, 36, 96, 64), QColor(96, 104, 116), QColor(36, 40, 46)));
    // Direction pad.
    p.setPen(stroke(kOutline, 1.2));
    p.setBrush(QColor(205, 210, 218));
    // The cross is two rounded bars united and simplified, so no seam shows where they meet.
    QPainterPath pad = roundedRect(QRectF(27, 50, 24, 8), 2).united(roundedRect(QRectF(35, 42, 8, 24), 2));
    p.drawPath(pad.simplified());
    // Four buttons.
    const QPointF centre(82, 54);
    // Offsets from centre: the four buttons sit 8 pixels above, right of, below and left of it.
    const struct {
        QPointF at;
        QColor colour;
    } buttons[] = {{{0, -8}, QColor(60, 200, 90)},
                   {{8, 0}, QColor(235, 70, 70)},
                   {{0, 8}, QColor(60, 130, 235)},
                   {{-8, 0}, QColor(245, 200, 40)}};
    for (const auto& button : buttons) {
        p.setBrush(button.colour);
        p.drawEllipse(centre + button.at, 4.5, 4.5);
    }
    // Thumb sticks.
    for (const QPointF& stick : {QPointF(48, 76), QPointF(72, 76)}) {
        p.setBrush(QColor(28, 31, 36));
        p.drawEllipse(stick, 8, 8);
        // A dark ring of radius 8 around a lighter cap of radius 6.
        p.setBrush(vertical(QRectF(stick.x() - 6, stick.y() - 6, 12, 12), QColor(130, 138, 150), QColor(60, 66, 75)));
        p.drawEllipse(stick, 6, 6);
    }
}

void drawPenTablet(QPainter& p) {
    const QRectF slab(12, 40, 96, 62);
    body(p, roundedRect(slab, 9), vertical(slab, QColor(76, 83, 94), QColor(34, 38, 44)));
    const QRectF area(26, 49, 68, 44);
    p.setPen(stroke(QColor(110, 118, 130), 1.5));
    p.setBrush(vertical(area, QColor(70, 77, 88), QColor(52, 57, 65)));
    p.drawRoundedRect(area, 3, 3);
    // Corner marks of the active area.
    p.setPen(stroke(QColor(150, 158, 170), 2));
    for (const QPointF& c : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
        // dx and dy point from the corner towards the area's centre, so each mark is an L just
        // inside its corner whose 7-pixel arms run inwards.
        const double dx = c.x() < area.center().x() ? 7 : -7;
        const double dy = c.y() < area.center().y() ? 7 : -7;
        const QPointF in(c.x() + dx * 0.45, c.y() + dy * 0.45);
        p.drawPolyline(QPolygonF({in + QPointF(dx, 0), in, in + QPointF(0, dy)}));
    }
    // Express keys.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 128, 140));
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(16, 52 + i * 12, 6, 9), 2, 2);
    // The pen, its tip on the tablet.
    const QPointF tip(56, 76), end(98, 12);
    // The pen is drawn in layers: a dark outline from the tip, the light barrel from (60, 70), a
    // blue band, then the dark nib from the tip to (60, 70) over the rest.
    p.setPen(stroke(kOutline, 10));
    p.drawLine(tip, end);
    p.setPen(stroke(QColor(200, 206, 214), 7));
    p.drawLine(QPointF(60, 70), end);
    p.setPen(stroke(kUsb3Blue, 7));
    p.drawLine(QPointF(67, 59), QPointF(70, 54));
    p.setPen(stroke(QColor(30, 33, 38), 3));
    p.drawLine(tip, QPointF(60, 70));
    // Where it touches.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 200, 255, 90));
    p.drawEllipse(tip, 7, 3.5);
}

// Two rings around a touch, the outer one fainter.
void ripples(QPainter& p, const QPointF& touch, QColor colour, double outer, double inner) {
    p.setBrush(Qt::NoBrush);
    // The outer ring keeps 55 % of the colour's alpha and the inner ring all of it: a colour with
    // alpha 130 gives rings of about 72 and 130.
    for (const auto& [radius, alpha] : {std::make_pair(outer, 0.55), std::make_pair(inner, 1.0)}) {
        QColor ring = colour;
        ring.setAlphaF(colour.alphaF() * alpha);
        p.setPen(stroke(ring, 2.5));
        p.drawEllipse(touch, radius, radius);
    }
}

void drawTouchpad(QPainter& p) {
    const QRectF pad(16, 18, 88, 64);
    body(p, roundedRect(pad, 10), vertical(pad, QColor(236, 239, 243), QColor(176, 184, 195)), QColor(96, 104, 116));
    for (int i = 0; i < 2; ++i) {
        // Two buttons 43 pixels wide, at x 16 and 61, leave a 2-pixel gap and together span the
        // pad's 88 pixels.
        const QRectF button(16 + i * 45, 86, 43, 16);
        body(p, roundedRect(button, 5), vertical(button, QColor(214, 219, 226), QColor(160, 168, 180)),
             QColor(96, 104, 116));
    }
    // A finger's touch and its ripples.
    const QPointF touch(68, 48);
    ripples(p, touch, QColor(30, 120, 200, 130), 20, 13);
    // The dot is lighter at the touch and reaches kBlue at its edge, 7 pixels out.
    QRadialGradient dot(touch, 7);
    dot.setColorAt(0, QColor(90, 170, 240));
    dot.setColorAt(1, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    p.drawEllipse(touch, 7, 7);
}

// A touch screen: a panel with a lit screen, and a finger touching it.
void drawTouchscreen(QPainter& p) {
    const QRectF panel(8, 12, 104, 74);
    body(p, roundedRect(panel, 9), vertical(panel, QColor(76, 83, 94), QColor(30, 33, 38)), kOutline, 2.5);
    // The screen is the panel less a 7-pixel bezel, 9 pixels at the bottom.
    const QRectF screen = panel.adjusted(7, 7, -7, -9);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, QColor(92, 164, 232));
    glass.setColorAt(1, QColor(188, 226, 252));
    p.setPen(stroke(QColor(12, 14, 16), 1.2));
    p.setBrush(glass);
    p.drawRect(screen);
    // A few tiles on the screen, as a touch screen's desktop has.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(screen.left() + 6 + i * 16, screen.top() + 6, 11, 11), 2.5, 2.5);
    // The touch and its ripples, where the finger is.
    ripples(p, QPointF(64, 56), QColor(255, 255, 255, 200), 17, 10);
    // The finger, from below right, its tip on the touch.
    QPainterPath finger;
    // The finger starts at its tip beside the touch and runs down to the bottom right corner;
    // drawn after the ripples, it covers part of them.
    finger.moveTo(56, 58);
    finger.cubicTo(QPointF(56, 50), QPointF(68, 48), QPointF(71, 56));
    finger.lineTo(96, 104);
    finger.quadTo(99, 112, 90, 116);
    finger.lineTo(80, 118);
    finger.quadTo(72, 118, 70, 110);
    finger.closeSubpath();
    body(p, finger, horizontal(QRectF(56, 48, 44, 70), QColor(248, 214, 186), QColor(214, 160, 124)),
         QColor(120, 76, 50), 2);
    // The nail.
    p.setPen(stroke(QColor(160, 110, 84), 1.2));
    p.setBrush(QColor(255, 232, 218));
    p.drawEllipse(QRectF(59, 52, 9, 7));
}

void drawScanner(QPainter& p) {
    // Lid, open.
    const QPolygonF lid({QPointF(24, 54), QPointF(96, 54), QPointF(90, 18), QPointF(30, 18)});
    QPainterPath lidPath;
    lidPath.addPolygon(lid);
    lidPath.closeSubpath();
    // The lid is drawn first so the base, drawn after it, covers its lower edge and its shadow.
    body(p, lidPath, vertical(QRectF(24, 18, 72, 36), QColor(210, 216, 224), QColor(168, 176, 188)));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    // A white sheet on the inside of the lid.
    p.drawPolygon(QPolygonF({QPointF(34, 24), QPointF(86, 24), QPointF(89, 46), QPointF(31, 46)}));
    // Base: top with the glass, and front.
    const QPolygonF top({QPointF(22, 56), QPointF(98, 56), QPointF(108, 74), QPointF(12, 74)});
    QPainterPath base;
    base.addPolygon(top);
    base.addRect(QRectF(12, 74, 96, 24));
    // The trapezoid of the top and the rectangle of the front meet at y 74; simplified makes them
    // one outline with one shadow.
    body(p, base.simplified(), vertical(QRectF(12, 56, 96, 42), QColor(226, 230, 236), QColor(150, 158, 170)));
    p.setPen(stroke(kOutline, 1.2));
    p.setBrush(vertical(QRectF(22, 59, 76, 13), QColor(60, 80, 100), QColor(30, 44, 60)));
    p.drawPolygon(QPolygonF({QPointF(27, 59), QPointF(93, 59), QPointF(100, 71), QPointF(20, 71)}));
    // The scanning light across the glass.
    QLinearGradient light(QPointF(0, 60), QPointF(0, 70));
    light.setColorAt(0, QColor(120, 240, 255, 0));
    light.setColorAt(0.5, QColor(150, 250, 255, 240));
    light.setColorAt(1, QColor(120, 240, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawPolygon(QPolygonF({QPointF(52, 59), QPointF(60, 59), QPointF(58, 71), QPointF(49, 71)}));
    p.setPen(stroke(QColor(96, 104, 116), 1.5));
    // The edge between the top and the front.
    p.drawLine(QPointF(14, 74), QPointF(106, 74));
    // Buttons on the front.
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(88, 86), 3.5, 3.5);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(98, 86), 3.5, 3.5);
}

// A USB stick: the placeholder for a device whose kind is not known.
void drawUsbAny(QPainter& p) {
    p.save();
    // Moved to (60, 62) and turned 35 degrees to the left, so the stick is drawn upright about its
    // own centre; restore undoes both.
    p.translate(60, 62);
    p.rotate(-35);
    const QRectF plug(-11, -50, 22, 20);
    // The plug, from y -50 to -30, is drawn before the stick, which starts at -31 and so overlaps
    // its lower edge.
    body(p, roundedRect(plug, 2), horizontal(plug, QColor(235, 238, 242), QColor(150, 158, 170)), QColor(90, 98, 110));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 66, 75));
    p.drawRect(QRectF(-6, -45, 4, 4));
    p.drawRect(QRectF(2, -45, 4, 4));
    const QRectF stick(-16, -31, 32, 70);
    body(p, roundedRect(stick, 9), horizontal(stick, QColor(70, 150, 230), QColor(20, 80, 160)), kDarkBlue);
    // The sign's base sits 26 below the centre, and at size 40 its top reaches 14 above it.
    usbTrident(p, QPointF(0, 26), 40, Qt::white);
    p.restore();
}

// ---- Audio ----------------------------------------------------------------

void driver(QPainter& p, const QPointF& c, double r) {
    // Three circles from centre c and radius r: a dark rim, a cone of 0.82 r lit from the top
    // left, and a cap of 0.32 r.
    p.setPen(stroke(QColor(20, 22, 26), 3));
    p.setBrush(QColor(28, 31, 36));
    p.drawEllipse(c, r, r);
    QRadialGradient cone(c, r * 0.85, c - QPointF(r * 0.25, r * 0.3));
    cone.setColorAt(0, QColor(110, 118, 130));
    cone.setColorAt(1, QColor(24, 27, 31));
    p.setPen(Qt::NoPen);
    p.setBrush(cone);
    p.drawEllipse(c, r * 0.82, r * 0.82);
    QRadialGradient cap(c - QPointF(r * 0.1, r * 0.12), r * 0.35);
    cap.setColorAt(0, QColor(200, 206, 214));
    cap.setColorAt(1, QColor(70, 76, 86));
    p.setBrush(cap);
    p.drawEllipse(c, r * 0.32, r * 0.32);
}

void drawSpeaker(QPainter& p) {
    const QRectF box(28, 10, 54, 100);
    body(p, roundedRect(box, 8), horizontal(box, QColor(98, 106, 118), QColor(42, 46, 53)));
    driver(p, QPointF(55, 33), 11);
    driver(p, QPointF(55, 76), 21);
    // Sound.
    p.setBrush(Qt::NoBrush);
    p.setPen(stroke(kBlue, 5));
    // drawArc takes angles in sixteenths of a degree. Both arcs are centred at (66, 60) and open
    // around the horizontal to the right: the near arc of radius 26 spans ±40° and the fainter one
    // of radius 40 spans ±35°.
    p.drawArc(QRectF(66 - 26, 60 - 26, 52, 52), -40 * 16, 80 * 16);
    p.setPen(stroke(QColor(30, 120, 200, 140), 5));
    p.drawArc(QRectF(66 - 40, 60 - 40, 80, 80), -35 * 16, 70 * 16);
}

void drawMic(QPainter& p) {
    // Stand.
    p.setPen(stroke(kOutline, 7));
    p.drawLine(QPointF(54, 74), QPointF(54, 98));
    p.setPen(stroke(QColor(110, 118, 130), 3));
    p.drawLine(QPointF(53, 76), QPointF(53, 96));
    const QRectF foot(26, 94, 56, 16);
    // A lambda called in place builds the foot's ellipse path, since body takes a path.
    body(p, [&] {
        QPainterPath path;
        path.addEllipse(foot);
        return path;
    }(), vertical(foot, QColor(100, 108, 120), QColor(36, 40, 46)));
    // Yoke.
    p.setBrush(Qt::NoBrush);
    p.setPen(stroke(kOutline, 7));
    // A start of 180° and a span of 180° run counter-clockwise from the left through the bottom,
    // so the yoke is the lower half of the circle. It is drawn dark and wide, then grey and
    // narrow.
    p.drawArc(QRectF(30, 26, 48, 48), 180 * 16, 180 * 16);
    p.setPen(stroke(QColor(130, 138, 150), 3));
    p.drawArc(QRectF(30, 26, 48, 48), 180 * 16, 180 * 16);
    // Head with its grille.
    const QRectF head(36, 8, 36, 56);
    const QPainterPath capsule = roundedRect(head, 18);
    body(p, capsule, horizontal(head, QColor(238, 241, 245), QColor(140, 148, 160)));
    p.save();
    // The clip keeps the grille lines inside the capsule; restore removes it before the band is
    // drawn.
    p.setClipPath(capsule);
    p.setPen(stroke(QColor(70, 77, 88, 110), 1.2));
    // Lines every 5 pixels each way, starting 4 pixels in, make the grille's grid.
    for (double y = head.top() + 4; y < head.bottom(); y += 5)
        p.drawLine(QPointF(head.left(), y), QPointF(head.right(), y));
    for (double x = head.left() + 4; x < head.right(); x += 5)
        p.drawLine(QPointF(x, head.top()), QPointF(x, head.bottom()));
    p.restore();
    p.setPen(stroke(kOutline, 1.5));
    p.setBrush(vertical(QRectF(36, 40, 36, 7), QColor(90, 98, 110), QColor(40, 44, 50)));
    p.drawRect(QRectF(36, 40, 36, 7));
}

// ---- USB hubs -------------------------------------------------------------

// A USB-A socket; USB 3 sockets have a blue tongue.
void socket(QPainter& p, const QRectF& r, bool usb3) {
    p.setPen(stroke(QColor(16, 18, 21), 1.2));
    p.setBrush(QColor(30, 33, 38));
    p.drawRoundedRect(r, 1.5, 1.5);
    p.setPen(Qt::NoPen);
    // The tongue fills the upper 38 % of the socket, 2 pixels in from its edges.
    p.setBrush(usb3 ? kUsb3Blue : QColor(230, 233, 237));
    p.drawRect(QRectF(r.left() + 2, r.top() + 2, r.width() - 4, r.height() * 0.38));
}

// A hub box, front on, with its sockets; the box's top is lit. Returns the
// front face.
QRectF hubBox(QPainter& p, const QRectF& front, int sockets, bool dark, bool usb3) {
    // The top face is a strip depth pixels high above front, 8 pixels shorter at each end for
    // perspective; the front's bottom corners are rounded with radius 5.
    const double depth = 12;
    QPainterPath shape;
    shape.moveTo(front.left() + 8, front.top() - depth);
    shape.lineTo(front.right() - 8, front.top() - depth);
    shape.lineTo(front.right(), front.top());
    shape.lineTo(front.right(), front.bottom() - 5);
    shape.quadTo(front.right(), front.bottom(), front.right() - 5, front.bottom());
    shape.lineTo(front.left() + 5, front.bottom());
    shape.quadTo(front.left(), front.bottom(), front.left(), front.bottom() - 5);
    shape.lineTo(front.left(), front.top());
    shape.closeSubpath();
    const QColor top = dark ? QColor(88, 95, 106) : QColor(244, 246, 249);
    const QColor bottom = dark ? QColor(36, 40, 46) : QColor(150, 158, 170);
    // The gradient covers the top face and the front together, so the lit top flows into the
    // front.
    body(p, shape, vertical(QRectF(front.left(), front.top() - depth, front.width(), front.height() + depth), top, bottom));
    p.setPen(stroke(dark ? QColor(120, 128, 140) : QColor(255, 255, 255), 1.5));
    // A light line on the edge between the top face and the front.
    p.drawLine(QPointF(front.left() + 1, front.top()), QPointF(front.right() - 1, front.top()));
    // The sockets share the width less 6 pixels at each side, each 16 wide and centred in its
    // share. With width 96 and 4 sockets the share is 21, and the first socket starts at 12 + 6 +
    // 2.5 = 20.5. With 0 sockets the loop draws none.
    const double pitch = (front.width() - 12) / sockets;
    for (int i = 0; i < sockets; ++i)
        socket(p, QRectF(front.left() + 6 + i * pitch + (pitch - 16) / 2, front.center().y() - 3, 16, 9), usb3);
    return front;
}

void hubCable(QPainter& p) {
    p.setPen(stroke(kGraphite, 5));
    p.setBrush(Qt::NoBrush);
    // The cable runs from the box's top face up to the plug.
    p.drawLine(QPointF(60, 44), QPointF(60, 26));
    const QRectF plugBody(51, 12, 18, 15);
    p.setPen(stroke(kOutline, 1.5));
    p.setBrush(vertical(plugBody, QColor(90, 98, 110), QColor(40, 44, 50)));
    p.drawRoundedRect(plugBody, 3, 3);
    p.setBrush(horizontal(QRectF(53, 2, 14, 10), QColor(240, 242, 245), QColor(150, 158, 170)));
    p.drawRect(QRectF(53, 2, 14, 10));
}

void drawUsbHub(QPainter& p) {
    hubCable(p);
    hubBox(p, QRectF(12, 56, 96, 32), 4, false, false);
    // The sign sits on the box's top face, which spans y 44 to 56, with its base at 53.
    usbTrident(p, QPointF(60, 53), 10, kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 200, 110));
    p.drawEllipse(QPointF(98, 50), 2.5, 2.5);
}

void drawUsb3Hub(QPainter& p) {
    hubCable(p);
    hubBox(p, QRectF(12, 56, 96, 32), 4, true, true);
    // A blue light along the top, as USB 3 hubs often have.
    p.setPen(stroke(QColor(80, 170, 255), 2.5));
    p.drawLine(QPointF(30, 50), QPointF(90, 50));
}

// A hub that also drives a monitor: a small monitor on top of the box, its
// sockets and a video socket; the generation in a badge.
void drawVideoHub(QPainter& p, int generation) {
    // Generation 3 gets the dark box, blue socket tongues and a blue badge. Any other number gets
    // the light box, white tongues and an orange badge, with that number written in it.
    const bool gen3 = generation == 3;
    // The monitor it drives.
    const QRectF screen(30, 6, 60, 38);
    body(p, roundedRect(screen, 4), vertical(screen, QColor(70, 76, 86), QColor(34, 38, 44)));
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0, kScreen.lighter(112));
    glass.setColorAt(1, kBlue.darker(120));
    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawRect(screen.adjusted(4, 4, -4, -4));
    p.setBrush(kGraphite);
    p.drawRect(QRectF(55, 44, 10, 10));

    const QRectF front(12, 62, 96, 30);
    // hubBox draws no sockets here; the two USB sockets are placed by hand at the left, leaving
    // room for the video socket and the badge.
    hubBox(p, front, 0, gen3, gen3);
    socket(p, QRectF(20, 72, 16, 9), gen3);
    socket(p, QRectF(40, 72, 16, 9), gen3);
    // A video socket: a trapezoid.
    p.setPen(stroke(QColor(16, 18, 21), 1.2));
    p.setBrush(QColor(30, 33, 38));
    p.drawPolygon(QPolygonF({QPointF(62, 71), QPointF(82, 71), QPointF(82, 78), QPointF(79, 81), QPointF(65, 81),
                             QPointF(62, 78)}));
    // The generation.
    const QPointF badge(96, 77);
    p.setPen(stroke(Qt::white, 1.5));
    p.setBrush(gen3 ? kUsb3Blue : kOrange);
    p.drawEllipse(badge, 8.5, 8.5);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size keeps the digit the same size in the 120-pixel picture whatever the screen's
    // resolution.
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The digit is centred in an 18-pixel square around the badge.
    p.drawText(QRectF(badge.x() - 9, badge.y() - 9, 18, 18), Qt::AlignCenter, QString::number(generation));
}

// ---- Display output -------------------------------------------------------

void drawDisplayOutput(QPainter& p, bool withMonitor) {
    // The frame fills 440 x 188 of the 480 x 240 picture, leaving the bottom for the stand.
    const QRectF frame(20, 8, 440, 188);
    const QColor frameTop = withMonitor ? QColor(70, 76, 86) : QColor(128, 133, 140);
    const QColor frameBottom = withMonitor ? QColor(30, 33, 38) : QColor(84, 89, 96);
    // Stand first, so the frame's shadow falls on it.
    const QRectF neck(220, 190, 40, 26);
    p.setPen(Qt::NoPen);
    // The neck has no outline and is drawn before the frame, which hides its top.
    p.setBrush(horizontal(neck, frameBottom.lighter(150), frameBottom));
    p.drawRect(neck);
    const QRectF foot(150, 212, 180, 18);
    body(p, roundedRect(foot, 9), vertical(foot, frameTop, frameBottom));
    body(p, roundedRect(frame, 14), vertical(frame, frameTop, frameBottom), kOutline, 2.5);

    // The screen is the frame less a 14-pixel border, 16 pixels at the bottom, where the power
    // lamp sits.
    const QRectF screen = frame.adjusted(14, 14, -14, -16);
    // A lit screen is a light sky, an unused one a light grey: the short
    // name is written on it in black.
    if (withMonitor) {
        QLinearGradient glass(screen.topLeft(), screen.bottomRight());
        glass.setColorAt(0, QColor(92, 164, 232));
        glass.setColorAt(0.6, QColor(150, 204, 248));
        glass.setColorAt(1, QColor(188, 226, 252));
        p.setBrush(glass);
    } else {
        p.setBrush(vertical(screen, QColor(176, 181, 188), QColor(206, 210, 215)));
    }
    p.setPen(stroke(QColor(12, 14, 16), 1.5));
    p.drawRect(screen);
    p.save();
    // The clip keeps the wave and the reflection on the glass.
    p.setClipRect(screen);
    if (withMonitor) {
        // A calm wave on the desktop, away from where the name goes.
        QPainterPath wave(QPointF(screen.left(), screen.bottom() - 40));
        // The wave lies only in the left 260 pixels of the screen and in its lower part.
        wave.cubicTo(QPointF(screen.left() + 90, screen.bottom() - 90), QPointF(screen.left() + 170, screen.bottom() - 10),
                     QPointF(screen.left() + 260, screen.bottom() - 50));
        wave.lineTo(QPointF(screen.left() + 260, screen.bottom()));
        wave.lineTo(screen.bottomLeft());
        wave.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawPath(wave);
    }
    // A reflection across the glass.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, withMonitor ? 30 : 16));
    // The reflection is a band from the left edge, 150 pixels wide at the top and narrowing to 60
    // at the bottom.
    p.drawPolygon(QPolygonF({screen.topLeft(), QPointF(screen.left() + 150, screen.top()),
                             QPointF(screen.left() + 60, screen.bottom()), screen.bottomLeft()}));
    p.restore();
    // Power lamp: lit only with a monitor.
    p.setPen(Qt::NoPen);
    p.setBrush(withMonitor ? QColor(90, 230, 120) : QColor(70, 74, 80));
    // The lamp sits in the bottom border, 24 pixels in from the right.
    p.drawEllipse(QPointF(frame.right() - 24, frame.bottom() - 8), 3, 3);
}

// ---- Signs ----------------------------------------------------------------

// A frame around the whole picture: a soft glow inside, a solid edge.
void frameSign(QPainter& p, const QSize& size, const QColor& colour, double width) {
    // Inset by half the stroke plus one pixel, so the whole stroke stays inside the picture: a
    // width of 6 insets by 4.
    const QRectF edge = QRectF(QPointF(0, 0), size).adjusted(width / 2 + 1, width / 2 + 1, -width / 2 - 1, -width / 2 - 1);
    QColor glow = colour;
    glow.setAlpha(50);
    p.setBrush(Qt::NoBrush);
    p.setPen(stroke(glow, width * 1.4));
    // The glow is a fainter stroke 1.4 times as wide, a further 0.9 stroke widths inside the edge,
    // with a smaller corner radius to follow it.
    p.drawRoundedRect(edge.adjusted(width * 0.9, width * 0.9, -width * 0.9, -width * 0.9), 10, 10);
    p.setPen(stroke(colour, width));
    p.drawRoundedRect(edge, 12, 12);
}

void drawShared(QPainter& p) {
    // The three dots form a triangle in the top left corner. Their positions do not depend on
    // size, so one function serves every size type.
    const QPointF dots[] = {QPointF(15, 30), QPointF(33, 30), QPointF(24, 15)};
    for (const QPointF& dot : dots) {
        QRadialGradient fill(dot - QPointF(2, 2), 8);
        fill.setColorAt(0, QColor(120, 190, 255));
        fill.setColorAt(1, kDarkBlue);
        p.setPen(stroke(Qt::white, 2.2));
        p.setBrush(fill);
        p.drawEllipse(dot, 7.5, 7.5);
    }
}

void drawDetect(QPainter& p, const QSize& size) {
    frameSign(p, size, kOrange, 5);
    // The lamp stands 17 pixels from the top and right edges of whatever size it is given: at
    // (103, 17) on a 120-pixel picture and at (463, 17) on the fold bar.
    const QPointF lamp(size.width() - 17, 17);
    QRadialGradient fill(lamp - QPointF(2, 2), 10);
    fill.setColorAt(0, QColor(255, 220, 150));
    fill.setColorAt(1, QColor(236, 120, 10));
    p.setPen(stroke(Qt::white, 2.2));
    p.setBrush(fill);
    p.drawEllipse(lamp, 9, 9);
}

void drawPlugged(QPainter& p, const QSize& size) { frameSign(p, size, kRed, 6); }

void drawOwned(QPainter& p, const QSize& size) {
    // The widest of the three frames: detect uses 5, plugged 6 and owned 7.
    frameSign(p, size, kHighlight, 7);
    // Corner brackets, so a highlighted picture stands out from an active one.
    p.setPen(stroke(kHighlight.darker(130), 5));
    // Each bracket is an L 4 pixels in from its corner, with arms 18 pixels long.
    const double inset = 4, arm = 18;
    const double w = size.width(), h = size.height();
    p.drawPolyline(QPolygonF({QPointF(inset, inset + arm), QPointF(inset, inset), QPointF(inset + arm, inset)}));
    p.drawPolyline(QPolygonF({QPointF(w - inset - arm, inset), QPointF(w - inset, inset), QPointF(w - inset, inset + arm)}));
    p.drawPolyline(QPolygonF({QPointF(inset, h - inset - arm), QPointF(inset, h - inset), QPointF(inset + arm, h - inset)}));
    p.drawPolyline(
        QPolygonF({QPointF(w - inset - arm, h - inset), QPointF(w - inset, h - inset), QPointF(w - inset, h - inset - arm)}));
}

// Grey dots along the bottom left: one for each hub between this hub and
// the computer.
void drawLevel(QPainter& p, int dots) {
    // The dots sit 16 pixels apart from x 16 on a row at y 106. Six dots reach x 96, whose rim
    // ends at 102.5, inside the 120-pixel picture.
    for (int i = 0; i < dots; ++i) {
        const QPointF dot(16 + i * 16, 106);
        QRadialGradient fill(dot - QPointF(1.5, 1.5), 7);
        fill.setColorAt(0, QColor(190, 196, 204));
        fill.setColorAt(1, QColor(90, 98, 110));
        p.setPen(stroke(Qt::white, 1.8));
        p.setBrush(fill);
        p.drawEllipse(dot, 6.5, 6.5);
    }
}

void drawAttention(QPainter& p) {
    const QPolygonF triangle({QPointF(95, 70), QPointF(116, 110), QPointF(74, 110)});
    // The triangle is first drawn white with a 7-pixel pen. That halo still shows around the dark
    // edge of the yellow triangle drawn over it.
    p.setPen(stroke(Qt::white, 7));
    p.setBrush(Qt::white);
    p.drawPolygon(triangle);
    p.setPen(stroke(QColor(110, 84, 0), 3));
    p.setBrush(vertical(QRectF(74, 70, 42, 40), QColor(255, 220, 80), QColor(236, 170, 0)));
    p.drawPolygon(triangle);
    p.setPen(stroke(QColor(40, 30, 0), 5));
    p.drawLine(QPointF(95, 83), QPointF(95, 96));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 30, 0));
    p.drawEllipse(QPointF(95, 103.5), 3, 3);
}

// A plug, crossed out.
void drawUnplugged(QPainter& p) {
    // The white rectangle is a halo behind the plug. The prongs above and the cable below are
    // drawn before the body, which covers their ends.
    p.setPen(stroke(Qt::white, 4));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(80, 84, 26, 22), 4, 4);
    p.setPen(stroke(QColor(60, 66, 75), 5));
    p.drawLine(QPointF(87, 72), QPointF(87, 86));
    p.drawLine(QPointF(99, 72), QPointF(99, 86));
    p.drawLine(QPointF(93, 104), QPointF(93, 114));
    p.setPen(stroke(kOutline, 1.5));
    p.setBrush(vertical(QRectF(80, 84, 26, 22), QColor(150, 158, 170), QColor(70, 77, 88)));
    p.drawRoundedRect(QRectF(81, 85, 24, 20), 4, 4);
    // The slash is drawn white and wide, then red and narrower over it, so a white edge parts it
    // from the plug.
    p.setPen(stroke(Qt::white, 10));
    p.drawLine(QPointF(74, 74), QPointF(112, 112));
    p.setPen(stroke(kRed, 6));
    p.drawLine(QPointF(74, 74), QPointF(112, 112));
}

// The input level bar up the right edge, fully lit; the picture shows the
// part of it below the level.
void drawAudioLevel(QPainter& p) {
    const int segments = 8;
    const double bottom = 108, top = 30, x = 101, width = 12;
    // The 8 segments share the 78 pixels from y 108 up to 30, 9.75 each. Counting from the bottom,
    // segments 0 to 4 are green, 5 and 6 yellow, and 7 red.
    const double pitch = (bottom - top) / segments;
    for (int i = 0; i < segments; ++i) {
        const QColor colour = i < 5 ? QColor(46, 204, 64) : i < 7 ? kYellow : QColor(231, 60, 50);
        // Each segment is its share less 1.2 pixels above and below: segment 0 spans y 99.45 to
        // 106.8.
        const QRectF segment(x, bottom - (i + 1) * pitch + 1.2, width, pitch - 2.4);
        p.setPen(stroke(QColor(255, 255, 255, 200), 1.5));
        p.setBrush(vertical(segment, colour.lighter(125), colour.darker(110)));
        p.drawRoundedRect(segment, 2, 2);
    }
}

// ---- Workplace state and the expander -------------------------------------

void stateDisc(QPainter& p, const QColor& colour) {
    // The 56-pixel disc leaves a 4-pixel margin in the 64-pixel icon; the gradient's centre (26,
    // 22) lies up and left of the disc's centre (32, 32).
    QRadialGradient fill(QPointF(26, 22), 36);
    fill.setColorAt(0, colour.lighter(135));
    fill.setColorAt(1, colour.darker(112));
    p.setPen(stroke(colour.darker(140), 2.5));
    p.setBrush(fill);
    p.drawEllipse(QRectF(4, 4, 56, 56));
}

void drawStateOk(QPainter& p) {
    stateDisc(p, kGreen);
    p.setPen(stroke(Qt::white, 7));
    p.setBrush(Qt::NoBrush);
    // A tick: down to (28, 43), then up to (46, 22).
    p.drawPolyline(QPolygonF({QPointF(18, 33), QPointF(28, 43), QPointF(46, 22)}));
}

void drawStatePartial(QPainter& p) {
    stateDisc(p, QColor(236, 160, 20));
    p.setPen(stroke(Qt::white, 7));
    // An exclamation mark: a bar and a dot below it.
    p.drawLine(QPointF(32, 16), QPointF(32, 36));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 47), 4.5, 4.5);
}

void drawStateNotUsable(QPainter& p) {
    stateDisc(p, kRed);
    p.setPen(stroke(Qt::white, 7));
    // Two crossed strokes.
    p.drawLine(QPointF(21, 21), QPointF(43, 43));
    p.drawLine(QPointF(43, 21), QPointF(21, 43));
}

void drawStateOff(QPainter& p) {
    stateDisc(p, QColor(140, 146, 154));
    p.setPen(stroke(Qt::white, 6));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 125° and spans 290°, ending at 55°, so the gap is the 70° around the top,
    // where the stroke stands.
    p.drawArc(QRectF(17, 18, 30, 30), 125 * 16, 290 * 16);
    p.drawLine(QPointF(32, 13), QPointF(32, 31));
}

void drawTriangle(QPainter& p, bool open) {
    // The open triangle points down, the closed one right.
    const QPolygonF shape = open ? QPolygonF({QPointF(14, 22), QPointF(50, 22), QPointF(32, 44)})
                                 : QPolygonF({QPointF(22, 14), QPointF(44, 32), QPointF(22, 50)});
    p.setPen(stroke(kGrey.darker(120), 5));
    p.setBrush(kGrey.darker(120));
    p.drawPolygon(shape);
}

}  // namespace

void addDevicePictures(PictureTable& table) {
    // The size of the state icons and of the expander triangles.
    const QSize icon(64, 64);
    // The key suffix of each sign and the picture size of its size type.
    const std::pair<const char*, QSize> signSizes[] = {{"1cell", kCell1}, {"3cell", kCell3}, {"4cell", kCell4}};
    for (const auto& [cells, size] : signSizes) {
        const QString tail = QStringLiteral("_%1.png").arg(QLatin1String(cells));
        // A plain copy that the lambdas below capture by value, so each entry keeps its own size.
        const QSize s = size;
        // drawShared draws only in the top left corner, so the same function serves all three
        // sizes.
        table[QStringLiteral("images/sign/shared") + tail] = {s, drawShared};
        table[QStringLiteral("images/sign/detect") + tail] = {s, [s](QPainter& p) { drawDetect(p, s); }};
        table[QStringLiteral("images/sign/plugged") + tail] = {s, [s](QPainter& p) { drawPlugged(p, s); }};
        table[QStringLiteral("images/sign/owned") + tail] = {s, [s](QPainter& p) { drawOwned(p, s); }};
    }
    // Level signs with 1 to 6 dots, keyed 1lev.png to 6lev.png, all at size type 0.
    for (int dots = 1; dots <= 6; ++dots)
        table[QStringLiteral("images/sign/%1lev.png").arg(dots)] = {kCell1, [dots](QPainter& p) { drawLevel(p, dots); }};
    // The fold bar of the hidden shared devices (size type 4) shows activity
    // as the pictures do.
    table[QStringLiteral("images/sign/detect_bar.png")] = {kFoldBar, [](QPainter& p) { drawDetect(p, kFoldBar); }};
    // These three signs draw at fixed places near the bottom and right of a 120-pixel picture, so
    // they exist only at size type 0.
    table[QStringLiteral("images/sign/attention.png")] = {kCell1, drawAttention};
    table[QStringLiteral("images/sign/unplugged.png")] = {kCell1, drawUnplugged};
    table[QStringLiteral("images/sign/audio_level.png")] = {kCell1, drawAudioLevel};

    // The lit and the unused display output, both at size type 2.
    table[QStringLiteral("images/monitor/monitor_4cell.png")] = {kCell4, [](QPainter& p) { drawDisplayOutput(p, true); }};
    table[QStringLiteral("images/monitor/monitor_4cell_notused.png")] = {
        kCell4, [](QPainter& p) { drawDisplayOutput(p, false); }};
    // The keyboard is the only device picture of size type 1.
    table[QStringLiteral("images/keyboard/keyboard.png")] = {kCell3, drawKeyboard};
    table[QStringLiteral("images/mouse/mouse.png")] = {kCell1, drawMouse};
    table[QStringLiteral("images/speaker/speaker.png")] = {kCell1, drawSpeaker};
    table[QStringLiteral("images/mic/mic.png")] = {kCell1, drawMic};
    table[QStringLiteral("images/usb/usb_hub.png")] = {kCell1, drawUsbHub};
    table[QStringLiteral("images/usb/usb3_hab.png")] = {kCell1, drawUsb3Hub};
    // The two video hub pictures differ only in the generation passed to drawVideoHub.
    table[QStringLiteral("images/usb_hub_with_video_gen2.png")] = {kCell1, [](QPainter& p) { drawVideoHub(p, 2); }};
    table[QStringLiteral("images/usb_hub_with_video_gen3.png")] = {kCell1, [](QPainter& p) { drawVideoHub(p, 3); }};
    table[QStringLiteral("images/joystick/joystick.png")] = {kCell1, drawJoystick};
    table[QStringLiteral("images/gamepad/gamepad.png")] = {kCell1, drawGamepad};
    table[QStringLiteral("images/usb_any/usb_any.png")] = {kCell1, drawUsbAny};
    table[QStringLiteral("images/wacom/wacom.png")] = {kCell1, drawPenTablet};
    table[QStringLiteral("images/touchpad/touchpad.png")] = {kCell1, drawTouchpad};
    table[QStringLiteral("images/touchscreen/touchscreen.png")] = {kCell1, drawTouchscreen};
    table[QStringLiteral("images/scanner/scanner.png")] = {kCell1, drawScanner};

    // The state icons and the expander triangles are drawn for 64 x 64 pixels.
    table[QStringLiteral("images/TERMINAL_STATE_OK")] = {icon, drawStateOk};
    table[QStringLiteral("images/TERMINAL_STATE_PARTIALLY_USABLE")] = {icon, drawStatePartial};
    table[QStringLiteral("images/TERMINAL_STATE_NOTUSABLE")] = {icon, drawStateNotUsable};
    table[QStringLiteral("images/TERMINAL_STATE_OFF")] = {icon, drawStateOff};
    table[QStringLiteral("images/ui/triangl_open.png")] = {icon, [](QPainter& p) { drawTriangle(p, true); }};
    table[QStringLiteral("images/ui/triangl_close.png")] = {icon, [](QPainter& p) { drawTriangle(p, false); }};
}
