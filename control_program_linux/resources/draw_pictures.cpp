// Draws the control program's pictures at build time, so the program ships
// only pictures of its own. Each name on the command line is a resource path
// below the output folder:
//
//   draw_pictures OUTDIR images/ui/apply.png images/appLogo.png ...
//
// Icons are drawn on a 64 x 64 canvas in one flat style (a few saturated
// colours, thick rounded strokes), so they stay legible at the 20 x 20 pixels
// the buttons show them at.

#include "foundation/widgets/StoredPixels.h"
#include "picture_kit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// A monitor: frame, screen and stand, inside the rectangle.
void monitor(QPainter& p, const QRectF& r, const QColor& frame) {
    // The stand takes the lowest 22% of the height and the frame takes the rest. For
    // drawWorkplaces' first monitor, a height of 34 gives a stand of 7.48 and a body of 26.52.
    const double standH = r.height() * 0.22;
    const QRectF body(r.left(), r.top(), r.width(), r.height() - standH);
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    p.drawRoundedRect(body, r.width() * 0.08, r.width() * 0.08);
    // The screen is inset on every side by 9% of the width, so the frame shows as an even border
    // around the gradient glass.
    const double m = r.width() * 0.09;
    QLinearGradient glass(body.topLeft(), body.bottomRight());
    glass.setColorAt(0, kScreen.lighter(115));
    glass.setColorAt(1, kScreen.darker(115));
    p.setBrush(glass);
    p.drawRect(body.adjusted(m, m, -m, -m));
    p.setBrush(frame);
    const double neckW = r.width() * 0.14;
    // The neck starts at the body's bottom edge and fills the upper 60% of the stand. The foot,
    // drawn next, fills the lower 40% and is half the rectangle's width, centred, so the two meet
    // without a gap.
    p.drawRect(QRectF(r.center().x() - neckW / 2, body.bottom(), neckW, standH * 0.6));
    p.drawRoundedRect(QRectF(r.center().x() - r.width() * 0.25, r.bottom() - standH * 0.4, r.width() * 0.5,
                             standH * 0.4),
                      2, 2);
}

// The head is a circle of radius 0.22·size centred on head. The shoulder rectangle starts
// 0.28·size below that centre, so a gap of 0.06·size is left between head and body.
void person(QPainter& p, const QPointF& head, double size, const QColor& colour) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(head, size * 0.22, size * 0.22);
    QPainterPath body;
    const QRectF shoulders(head.x() - size * 0.42, head.y() + size * 0.28, size * 0.84, size * 0.8);
    body.moveTo(shoulders.left(), shoulders.bottom());
    body.arcTo(shoulders, 180, -180);
    body.closeSubpath();
    p.drawPath(body);
}

// The angle is in degrees on the y-down canvas, so 0 points right and 90 points down. back lies
// size behind the tip along that direction, and side is the perpendicular of length 0.6·size. In
// drawExit, tip (60,32) at 0° with size 18 gives back (42,32) and base corners (42,42.8) and
// (42,21.2).
void arrowHead(QPainter& p, const QPointF& tip, double angleDeg, double size, const QColor& colour) {
    const double a = angleDeg * M_PI / 180;
    const QPointF back(tip.x() - size * std::cos(a), tip.y() - size * std::sin(a));
    const QPointF side(-std::sin(a) * size * 0.6, std::cos(a) * size * 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({tip, back + side, back - side}));
}

void drawWorkplaces(QPainter& p) {
    // The dark blue monitor is drawn second, so it overlaps the grey one and sits in front of it.
    monitor(p, QRectF(2, 10, 34, 34), kGrey);
    monitor(p, QRectF(28, 22, 34, 34), kDarkBlue);
}

void drawReboot(QPainter& p) {
    p.setPen(stroke(kBlue, 7));
    p.setBrush(Qt::NoBrush);
    // Counter-clockwise from 120 to 60 degrees, leaving a gap at the top
    // for the head, which points on along the turn.
    p.drawArc(QRectF(11, 11, 42, 42), 120 * 16, 300 * 16);
    // The head sits at the arc's 60° end, which is about (42.5,13.8) on the circle of radius 21
    // around (32,32). The head points at 210°, left and up, so the head's back lands at (48.6,18)
    // and its tip at (33,9) carries the turn across the gap.
    arrowHead(p, QPointF(33, 9), 210, 18, kBlue);
}

void drawRun(QPainter& p) {
    // The gradient runs top to bottom over the triangle's height, from y 8 to 56, so the fill is
    // lighter at the top edge.
    QLinearGradient fill(0, 8, 0, 56);
    fill.setColorAt(0, kGreen.lighter(125));
    fill.setColorAt(1, kGreen.darker(110));
    p.setPen(stroke(kGreen.darker(130), 3));
    p.setBrush(fill);
    p.drawPolygon(QPolygonF({QPointF(16, 8), QPointF(56, 32), QPointF(16, 56)}));
}

// A round badge with a word or a sign in white.
void badge(QPainter& p, const QColor& colour, const QString& text, int pixelSize) {
    // The gradient's centre is set above and left of the disc's centre (32,32), which places the
    // light spot toward the upper left.
    QRadialGradient fill(QPointF(26, 24), 34);
    fill.setColorAt(0, colour.lighter(128));
    fill.setColorAt(1, colour.darker(110));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(2, 2, 60, 60));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text rectangle is the whole canvas shifted down by one pixel, so the centred word sits
    // slightly low in the disc. Each caller picks its own pixel size: 21 for the three-letter word
    // and 42 for the single sign.
    p.drawText(QRectF(0, 1, 64, 64), Qt::AlignCenter, text);
}

// Both the colour and the text size of this badge are fixed here; the badge function itself knows
// nothing of SOS.
void drawSos(QPainter& p) { badge(p, kRed, QStringLiteral("SOS"), 21); }

void drawApply(QPainter& p) {
    p.setPen(stroke(kGreen.darker(105), 10));
    p.setBrush(Qt::NoBrush);
    // The check mark is one polyline through three points, so the thick pen joins its two strokes
    // at (26,50).
    p.drawPolyline(QPolygonF({QPointF(10, 34), QPointF(26, 50), QPointF(54, 14)}));
}

void drawExit(QPainter& p) {
    // A door frame left open, and the way out.
    p.setPen(stroke(kGrey, 5));
    p.setBrush(Qt::NoBrush);
    // The frame runs from (30,14) round to (30,50) and stays open on the right, between y 14 and
    // 50. The arrow passes through that opening.
    p.drawPolyline(QPolygonF({QPointF(30, 14), QPointF(30, 6), QPointF(6, 6), QPointF(6, 58), QPointF(30, 58),
                              QPointF(30, 50)}));
    p.setPen(stroke(kRed, 7));
    // The shaft ends at x 46, past the head's back at x 42, so its end is hidden under the head.
    p.drawLine(QPointF(20, 32), QPointF(46, 32));
    arrowHead(p, QPointF(60, 32), 0, 18, kRed);
}

void drawGlobe(QPainter& p, const QRectF& r, const QColor& colour) {
    p.setPen(stroke(colour, 4));
    p.setBrush(colour.lighter(185));
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    // The inner ellipse is 2/5 of the globe's width and centred on it, and it stands for a pair of
    // meridians. With the two centre lines it gives the globe its grid, all in the same pen.
    p.drawEllipse(QRectF(r.center().x() - r.width() / 5, r.top(), r.width() * 2 / 5, r.height()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
}

void drawProxy(QPainter& p) {
    // The globe is drawn first so the orange relay, drawn after it, covers its lower left part.
    drawGlobe(p, QRectF(18, 4, 42, 42), kBlue);
    // The relay in front of the globe.
    p.setPen(stroke(kGrey.darker(120), 3));
    p.setBrush(kOrange);
    p.drawRoundedRect(QRectF(4, 36, 30, 22), 4, 4);
    p.setPen(stroke(Qt::white, 3));
    // The white line stops at x 28 and the head's back is at 22, so the head, tip at x 30, covers
    // the line's end.
    p.drawLine(QPointF(10, 47), QPointF(28, 47));
    arrowHead(p, QPointF(30, 47), 0, 8, Qt::white);
}

void drawDevice(QPainter& p) {
    // A chip with its pins.
    p.setPen(stroke(kGrey, 4));
    // There are four pins per side, at 17, 27, 37 and 47. Each pin reaches to 14, two units past
    // the chip's edge at 12. The pins are drawn before the chip, so the body hides their inner
    // ends.
    for (int i = 0; i < 4; ++i) {
        const double at = 17 + i * 10;
        p.drawLine(QPointF(at, 4), QPointF(at, 14));
        p.drawLine(QPointF(at, 50), QPointF(at, 60));
        p.drawLine(QPointF(4, at), QPointF(14, at));
        p.drawLine(QPointF(50, at), QPointF(60, at));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kDarkBlue);
    p.drawRoundedRect(QRectF(12, 12, 40, 40), 5, 5);
    p.setBrush(kScreen);
    p.drawEllipse(QRectF(18, 18, 8, 8));
}

void drawNetwork(QPainter& p) {
    // The three nodes sit at the corners of a triangle. The edges are drawn before the nodes, so
    // the nodes cover the line ends.
    const QPointF top(32, 12), left(12, 50), right(52, 50);
    p.setPen(stroke(kGrey, 4));
    p.drawLine(top, left);
    p.drawLine(top, right);
    p.drawLine(left, right);
    p.setPen(stroke(kDarkBlue, 3));
    p.setBrush(kBlue);
    for (const QPointF& node : {top, left, right})
        p.drawEllipse(node, 9, 9);
}

void drawHelp(QPainter& p) { badge(p, kBlue, QStringLiteral("?"), 42); }

void drawIndicate(QPainter& p) {
    // A light that signals: bulb and rays.
    p.setPen(stroke(kOrange, 4));
    // The five rays point at 200°, 235°, 270°, 305° and 340°. On the y-down canvas 270° is
    // straight up, so the fan covers the top of the bulb. Each ray runs from radius 22 to 29
    // around the bulb's centre (32,28).
    for (int i = 0; i < 5; ++i) {
        const double a = (200 + i * 35) * M_PI / 180;
        p.drawLine(QPointF(32 + 22 * std::cos(a), 28 + 22 * std::sin(a)),
                   QPointF(32 + 29 * std::cos(a), 28 + 29 * std::sin(a)));
    }
    // The glow's centre is set four units up and left of the bulb's centre, so the bright spot
    // falls to the upper left.
    QRadialGradient glow(QPointF(28, 24), 18);
    glow.setColorAt(0, QColor(255, 240, 150));
    glow.setColorAt(1, QColor(250, 200, 40));
    p.setPen(stroke(kOrange.darker(120), 3));
    p.setBrush(glow);
    p.drawEllipse(QPointF(32, 28), 15, 15);
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    // The base starts at y 44, just below the bulb's bottom at 43.
    p.drawRoundedRect(QRectF(24, 44, 16, 12), 3, 3);
}

void drawConnect(QPainter& p) {
    // Two links of a chain.
    p.setBrush(Qt::NoBrush);
    // The transform is not saved or restored, so it stays on the painter. Nothing may be drawn
    // with this painter after this call unless it resets the transform; main ends the painter
    // right after the call.
    p.translate(32, 32);
    p.rotate(-45);
    p.setPen(stroke(kBlue, 7));
    // In the rotated frame the first link spans x -28 to 4 and the second spans -4 to 28. They
    // overlap by 8 around the centre, and the -45° turn lays the chain from lower left to upper
    // right.
    p.drawRoundedRect(QRectF(-28, -10, 32, 20), 10, 10);
    p.setPen(stroke(kDarkBlue, 7));
    p.drawRoundedRect(QRectF(-4, -10, 32, 20), 10, 10);
}

void drawShared(QPainter& p) {
    // The hub is on the left and the two ends share x 48. The spokes are drawn before the discs so
    // the discs cover the line ends.
    const QPointF hub(18, 32), a(48, 14), b(48, 50);
    p.setPen(stroke(kGrey, 5));
    p.drawLine(hub, a);
    p.drawLine(hub, b);
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(hub, 11, 11);
    p.setBrush(kBlue);
    p.drawEllipse(a, 10, 10);
    p.drawEllipse(b, 10, 10);
}

void drawPointer(QPainter& p) {
    // The outline goes down the left edge, then out along the tail, then back to the point at
    // (50,38). A dark pen on white fill keeps the cursor visible on light and dark backgrounds
    // alike.
    const QPolygonF arrow({QPointF(14, 4), QPointF(14, 52), QPointF(26, 41), QPointF(35, 60), QPointF(43, 56),
                           QPointF(34, 38), QPointF(50, 38)});
    p.setPen(stroke(Qt::black, 3));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
}

void drawVideoOut(QPainter& p) {
    // The monitor takes the upper left 44×44. The orange shaft runs from x 30 to 50 and the head's
    // back is at 62−14 = 48, so the head covers the shaft's end.
    monitor(p, QRectF(2, 4, 44, 44), kDarkBlue);
    p.setPen(stroke(kOrange, 6));
    p.drawLine(QPointF(30, 48), QPointF(50, 48));
    arrowHead(p, QPointF(62, 48), 0, 14, kOrange);
}

// The plug of a video cable: the shell with its red, green and blue pins,
// and the cable leaving it.
void drawRgbCable(QPainter& p) {
    // The cable is drawn first and starts at (32,38) on the shell's bottom edge, so the shell
    // drawn after it hides the join.
    QPainterPath cable;
    cable.moveTo(32, 38);
    cable.cubicTo(32, 54, 12, 48, 10, 62);
    p.setBrush(Qt::NoBrush);
    p.setPen(stroke(kGrey, 7));
    p.drawPath(cable);
    p.setPen(stroke(kDarkBlue, 3));
    p.setBrush(kLightGrey);
    p.drawPolygon(QPolygonF({QPointF(4, 8), QPointF(60, 8), QPointF(53, 38), QPointF(11, 38)}));
    p.setPen(Qt::NoPen);
    const QColor pins[] = {kRed, kGreen, kBlue};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(pins[i]);
        // The pins sit at x 18, 32 and 46, 14 apart, across the shell's width.
        p.drawEllipse(QPointF(18 + i * 14, 22), 6, 6);
    }
}

void drawUsers(QPainter& p) {
    // The grey person is drawn first and slightly higher, so the blue one overlaps it in front.
    person(p, QPointF(42, 16), 34, kGrey);
    person(p, QPointF(24, 24), 38, kBlue);
}

void drawUser(QPainter& p) { person(p, QPointF(32, 18), 44, kBlue); }

// A sheet of paper with a folded corner.
void sheet(QPainter& p) {
    // The page's right edge is cut from (36,4) to (50,18), and the folded corner is the triangle
    // filling that cut.
    QPainterPath page;
    page.moveTo(10, 4);
    page.lineTo(36, 4);
    page.lineTo(50, 18);
    page.lineTo(50, 60);
    page.lineTo(10, 60);
    page.closeSubpath();
    p.setPen(stroke(kGrey, 3));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.setBrush(kLightGrey);
    p.drawPolygon(QPolygonF({QPointF(36, 4), QPointF(36, 18), QPointF(50, 18)}));
    p.setPen(stroke(kLightGrey.darker(115), 3));
    // These are three pale text lines at y 28, 36 and 44. drawReport draws its own blue lines over
    // the same rows.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(17, 28 + i * 8), QPointF(36, 28 + i * 8));
}

// A sign in a small round badge at the lower right corner.
void cornerSign(QPainter& p, const QColor& colour, bool plus) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The disc is centred at (46,46) with radius 16, so it reaches the canvas edge at 62 and
    // covers the sheet's lower right.
    p.drawEllipse(QPointF(46, 46), 16, 16);
    p.setPen(stroke(Qt::white, 6));
    p.drawLine(QPointF(37, 46), QPointF(55, 46));
    // The horizontal bar alone gives a minus. With plus set, a vertical bar of the same length 18
    // is added.
    if (plus)
        p.drawLine(QPointF(46, 37), QPointF(46, 55));
}

void drawAddFile(QPainter& p) {
    // The sheet must be drawn before the corner sign, because the sign's disc is meant to lie on
    // top of it.
    sheet(p);
    cornerSign(p, kGreen, true);
}

void drawMinusFile(QPainter& p) {
    sheet(p);
    cornerSign(p, kRed, false);
}

void drawSave(QPainter& p) {
    // A diskette: body, shutter and label.
    p.setPen(Qt::NoPen);
    p.setBrush(kDarkBlue);
    // The outline leaves out the upper right corner, cutting it from (50,6) to (58,14).
    p.drawPolygon(QPolygonF({QPointF(6, 6), QPointF(50, 6), QPointF(58, 14), QPointF(58, 58), QPointF(6, 58)}));
    p.setBrush(kLightGrey);
    p.drawRect(QRectF(16, 6, 28, 18));
    p.setBrush(kDarkBlue);
    // A dark slot is drawn inside the grey shutter.
    p.drawRect(QRectF(34, 9, 6, 12));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(14, 34, 36, 24), 3, 3);
}

void drawClose(QPainter& p) {
    p.setPen(stroke(kRed, 11));
    p.drawLine(QPointF(14, 14), QPointF(50, 50));
    p.drawLine(QPointF(50, 14), QPointF(14, 50));
}

void drawEmail(QPainter& p) {
    // An envelope on its way.
    p.setPen(stroke(kOrange.darker(140), 3));
    p.setBrush(QColor(250, 214, 110));
    p.drawRoundedRect(QRectF(4, 14, 50, 34), 4, 4);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(6, 16), QPointF(29, 34), QPointF(52, 16)}));
    p.setPen(stroke(kGreen, 6));
    p.drawLine(QPointF(36, 52), QPointF(50, 52));
    arrowHead(p, QPointF(62, 52), 0, 14, kGreen);
}

void drawReport(QPainter& p) {
    sheet(p);
    p.setPen(stroke(kBlue, 4));
    // The blue lines start at the same y as the sheet's grey lines and reach x 42, past their end
    // at 36, so they cover them. The fourth line, at y 52, stops at x 30 to look like a short last
    // line.
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(17, 28 + i * 8), QPointF(i == 3 ? 30 : 42, 28 + i * 8));
}

void drawPaste(QPainter& p) {
    // A clipboard with a sheet on it.
    p.setPen(stroke(QColor(120, 80, 40), 3));
    // The board is drawn first, then the sheet, then the clip. The clip straddles the board's top
    // edge at y 10 and is drawn last so it lies over both.
    p.setBrush(QColor(196, 140, 80));
    p.drawRoundedRect(QRectF(10, 10, 44, 50), 4, 4);
    p.setPen(stroke(kGrey, 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(17, 18, 30, 36));
    p.setPen(stroke(kGrey.darker(120), 3));
    p.setBrush(kLightGrey);
    p.drawRoundedRect(QRectF(22, 4, 20, 10), 3, 3);
    p.setPen(stroke(kBlue, 3));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(23, 28 + i * 8), QPointF(41, 28 + i * 8));
}

// The mark of a choice that needs the administrator: a shield.
void drawAdmin(QPainter& p) {
    // The full shield is filled blue first. The right half is then painted gold over it.
    QPainterPath shield;
    shield.moveTo(32, 4);
    shield.lineTo(55, 12);
    shield.cubicTo(55, 36, 46, 50, 32, 60);
    shield.cubicTo(18, 50, 9, 36, 9, 12);
    shield.closeSubpath();
    p.setPen(stroke(kDarkBlue, 3));
    p.setBrush(kBlue);
    p.drawPath(shield);
    QPainterPath half;
    // The half starts at (32,5), one unit inside the outline, and its left edge is the centre line
    // x 32. This keeps the blue pen's border visible around the gold half.
    half.moveTo(32, 5);
    half.lineTo(54, 13);
    half.cubicTo(54, 36, 45, 49, 32, 58);
    half.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 204, 60));
    p.drawPath(half);
}

void drawIp(QPainter& p) {
    drawGlobe(p, QRectF(4, 4, 44, 44), kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    // The orange tag overlaps the globe's lower right. The text uses the same rectangle as the
    // tag, so "IP" is centred in it.
    p.drawRoundedRect(QRectF(24, 34, 38, 26), 5, 5);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(24, 34, 38, 26), Qt::AlignCenter, QStringLiteral("IP"));
}

// The Workplaces tab with its option sliders.
void drawTabSettings(QPainter& p) {
    p.setPen(stroke(kDarkBlue, 3));
    p.setBrush(kLightGrey);
    // The tab is drawn before the panel. The panel starts at y 16 and covers the tab's lower part,
    // so only the tab's top shows, attached to the panel.
    p.drawRoundedRect(QRectF(6, 6, 24, 14), 3, 3);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6, 16, 52, 42), 4, 4);
    for (int i = 0; i < 3; ++i) {
        const double y = 27 + i * 11;
        // The knobs step 14 to the right on each row, at 18, 32 and 46, so the three sliders show
        // different values. The middle one is orange to stand out.
        const double knob = 18 + i * 14;
        p.setPen(stroke(kGrey, 3));
        p.drawLine(QPointF(14, y), QPointF(50, y));
        p.setPen(Qt::NoPen);
        p.setBrush(i == 1 ? kOrange : kBlue);
        p.drawEllipse(QPointF(knob, y), 5, 5);
    }
}

// The About page's picture: the product's name beside one computer that
// serves three workplaces.
// A chevron pointing up or down, for the view's scroll buttons.
void drawScroll(QPainter& p, bool up) {
    // The up chevron has its tip at 16 and its ends at 44; the down chevron mirrors this with tip
    // 48 and ends 20. Both are 28 units high, so the pair lines up when shown together.
    const double tip = up ? 16 : 48;
    const double base = up ? 44 : 20;
    p.setPen(stroke(kDarkBlue, 9));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(12, base), QPointF(32, tip), QPointF(52, base)}));
}

void drawMenuBurger(QPainter& p) {
    p.setPen(stroke(kGrey, 8));
    for (const double y : {16.0, 32.0, 48.0})
        p.drawLine(QPointF(10, y), QPointF(54, y));
}

void drawFillingForm(QPainter& p) {
    // A sheet with lines, and the pencil that fills it in.
    p.setPen(stroke(kGrey, 3));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6, 4, 38, 54), 4, 4);
    p.setPen(stroke(kLightGrey.darker(120), 3));
    for (const double y : {16.0, 26.0, 36.0})
        p.drawLine(QPointF(13, y), QPointF(37, y));
    // save and restore keep the pencil's transform from leaking into anything drawn later with
    // this painter.
    p.save();
    p.translate(44, 36);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawRect(QRectF(-5, -26, 10, 30));
    p.setBrush(kDarkBlue);
    // Rotating by 45° on the y-down canvas turns the local +y axis toward the lower left. The
    // tip's point (0,14) therefore lands near (34.1,45.9), on the sheet whose right edge is at x
    // 44.
    p.drawPolygon(QPolygonF({QPointF(-5, 4), QPointF(5, 4), QPointF(0, 14)}));
    p.restore();
}

void drawLogo(QPainter& p, const QSize& size) {
    const QRectF all(QPointF(0, 0), size);
    QLinearGradient sky(all.topLeft(), all.bottomLeft());
    sky.setColorAt(0, QColor(244, 248, 253));
    sky.setColorAt(1, QColor(212, 228, 245));
    p.setPen(QPen(QColor(170, 196, 224), 2));
    p.setBrush(sky);
    // The border is inset by 1 so the 2-pixel pen lies entirely inside the 400×180 canvas.
    p.drawRoundedRect(all.adjusted(1, 1, -1, -1), 14, 14);

    // The computer, and a cable to each workplace.
    const QRectF tower(28, 62, 34, 72);
    const QPointF seats[] = {QPointF(110, 44), QPointF(110, 96), QPointF(110, 148)};
    p.setPen(stroke(kGrey, 3));
    for (const QPointF& seat : seats) {
        // Each cable runs from the middle of the tower's right side, (62,98), to x 102, which is
        // the left edge of that seat's monitor. The cables are drawn before the tower and monitors
        // so both cover the cable ends.
        QPainterPath cable(QPointF(tower.right(), tower.center().y()));
        cable.cubicTo(QPointF(tower.right() + 22, tower.center().y()), QPointF(seat.x() - 28, seat.y()),
                      QPointF(seat.x() - 8, seat.y()));
        p.setBrush(Qt::NoBrush);
        p.drawPath(cable);
    }
    QLinearGradient case_(tower.topLeft(), tower.topRight());
    case_.setColorAt(0, kDarkBlue.lighter(130));
    case_.setColorAt(1, kDarkBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(case_);
    p.drawRoundedRect(tower, 5, 5);
    p.setBrush(kScreen);
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(tower.left() + 7, tower.top() + 10 + i * 8, tower.width() - 14, 3));
    p.setBrush(kGreen.lighter(130));
    p.drawEllipse(QPointF(tower.center().x(), tower.bottom() - 12), 4, 4);
    for (const QPointF& seat : seats)
        monitor(p, QRectF(seat.x() - 8, seat.y() - 20, 44, 40), kGrey.darker(110));

    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(54);
    name.setBold(true);
    name.setLetterSpacing(QFont::PercentageSpacing, 104);
    p.setFont(name);
    // The ink gradient is vertical and spans y 40 to 110, roughly the name's box, which runs from
    // 34 to 106. The letters therefore shade from blue to dark blue top to bottom.
    QLinearGradient ink(QPointF(0, 40), QPointF(0, 110));
    ink.setColorAt(0, kBlue);
    ink.setColorAt(1, kDarkBlue);
    p.setPen(QPen(QBrush(ink), 1));
    p.drawText(QRectF(170, 34, 220, 72), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ORVEL"));
    QFont tagline(QStringLiteral("DejaVu Sans"));
    tagline.setPixelSize(27);
    p.setFont(tagline);
    p.setPen(kGrey.darker(120));
    p.drawText(QRectF(173, 104, 220, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Multiseat"));
    p.setPen(QPen(kOrange, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(175, 146), QPointF(300, 146));
}

PictureTable uiPictures() {
    // Every entry except the logo uses this 64×64 canvas.
    static const QSize icon(64, 64);
    // Each key is a resource path below OUTDIR, exactly as given on the command line. main looks
    // names up by exact match, so any rename has to be made both here and by the callers.
    return {
        {QStringLiteral("images/ui/workplaces.png"), {icon, drawWorkplaces}},
        {QStringLiteral("images/ui/reboot.png"), {icon, drawReboot}},
        {QStringLiteral("images/ui/run.png"), {icon, drawRun}},
        {QStringLiteral("images/ui/sos.png"), {icon, drawSos}},
        {QStringLiteral("images/ui/apply.png"), {icon, drawApply}},
        {QStringLiteral("images/ui/exit.png"), {icon, drawExit}},
        {QStringLiteral("images/ui/proxy.png"), {icon, drawProxy}},
        {QStringLiteral("images/ui/device.png"), {icon, drawDevice}},
        {QStringLiteral("images/ui/network.png"), {icon, drawNetwork}},
        {QStringLiteral("images/ui/help.png"), {icon, drawHelp}},
        {QStringLiteral("images/ui/din.png"), {icon, drawIndicate}},
        {QStringLiteral("images/ui/connect.png"), {icon, drawConnect}},
        {QStringLiteral("images/ui/shared.png"), {icon, drawShared}},
        {QStringLiteral("images/ui/arrow.png"), {icon, drawPointer}},
        {QStringLiteral("images/ui/video_out.png"), {icon, drawVideoOut}},
        {QStringLiteral("images/rgbcable.png"), {icon, drawRgbCable}},
        {QStringLiteral("images/ui/users.png"), {icon, drawUsers}},
        {QStringLiteral("images/ui/user.png"), {icon, drawUser}},
        {QStringLiteral("images/ui/add_file.png"), {icon, drawAddFile}},
        {QStringLiteral("images/ui/minus_file.png"), {icon, drawMinusFile}},
        {QStringLiteral("images/ui/save.png"), {icon, drawSave}},
        {QStringLiteral("images/ui/close.png"), {icon, drawClose}},
        {QStringLiteral("images/ui/ip.png"), {icon, drawIp}},
        {QStringLiteral("images/ui/email2.png"), {icon, drawEmail}},
        {QStringLiteral("images/ui/report.png"), {icon, drawReport}},
        {QStringLiteral("images/ui/paste.png"), {icon, drawPaste}},
        {QStringLiteral("images/admin/admin04.png"), {icon, drawAdmin}},
        {QStringLiteral("images/ui/tab_settings.png"), {icon, drawTabSettings}},
        {QStringLiteral("images/ui/scroll_up.png"), {icon, [](QPainter& p) { drawScroll(p, true); }}},
        {QStringLiteral("images/ui/scroll_down.png"), {icon, [](QPainter& p) { drawScroll(p, false); }}},
        {QStringLiteral("images/ui/menu_burger.png"), {icon, drawMenuBurger}},
        {QStringLiteral("images/ui/filling_form.png"), {icon, drawFillingForm}},
        {QStringLiteral("images/appLogo.png"), {QSize(400, 180), [](QPainter& p) { drawLogo(p, QSize(400, 180)); }}},
    };
}

const PictureTable& pictures() {
    // The table is built once, on the first call, and reused on every lookup in main's loop.
    // addDevicePictures adds its entries to those from uiPictures.
    static const PictureTable table = [] {
        PictureTable all = uiPictures();
        addDevicePictures(all);
        return all;
    }();
    return table;
}

// Decoding the PNGs was most of what the pictures cost the program at start,
// so each picture is also stored as the pixels a raster pixmap keeps; the
// resource compiler packs them smaller than the PNGs.
bool writePixels(const QImage& image, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The header holds the width, the height and the bytes per row, which is width·4 because
    // Format_ARGB32_Premultiplied stores four bytes per pixel. For a 64×64 icon the header is
    // followed by 64 rows of 256 bytes. Both the header and the pixels are written in the
    // program's own memory layout.
    const StoredPixelsHeader header{kStoredPixelsMagic, quint32(image.width()), quint32(image.height()),
                                    quint32(image.width()) * 4};
    file.write(reinterpret_cast<const char*>(&header), sizeof header);
    // The rows are written one at a time, each exactly bytesPerLine long, taken from the image's
    // scan lines.
    for (int y = 0; y < image.height(); ++y)
        file.write(reinterpret_cast<const char*>(image.constScanLine(y)), header.bytesPerLine);
    // The individual writes are not checked. A failed write still shows up here through the
    // device's error state after the flush.
    return file.flush() && file.error() == QFileDevice::NoError;
}

}  // namespace

int main(int argc, char** argv) {
    // Text needs fonts, and fonts need a GUI application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QGuiApplication is created before the argument check, so Qt's own options are removed
    // from argc and argv before they are counted.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR PICTURE...\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int i = 2; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        const auto it = pictures().find(name);
        if (it == pictures().end()) {
            std::fprintf(stderr, "no drawing for %s\n", argv[i]);
            return 1;
        }
        QImage image(it->second.size, QImage::Format_ARGB32_Premultiplied);
        // A freshly made ARGB32 image holds undefined pixels, so it is cleared to transparent
        // before painting. Without this, whatever is left outside the drawn shapes would show up
        // in the picture.
        image.fill(Qt::transparent);
        {
            // The painter lives only in this block, so painting ends before the image is saved.
            // The block also disposes of any transform a drawing left on the painter.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            it->second.draw(painter);
        }
        const QString path = out.filePath(name);
        // Each picture is written twice: once as a PNG at OUTDIR/name, and once as raw pixels
        // under OUTDIR/pixels with the same name. For example, images/ui/apply.png also goes to
        // OUTDIR/pixels/images/ui/apply.png, keeping its .png ending even though it holds raw
        // pixels.
        const QString pixels = out.filePath(QStringLiteral("pixels/") + name);
        // The first failure stops the run with exit code 1. Files written for earlier names stay
        // in place.
        if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        if (!QDir().mkpath(QFileInfo(pixels).path()) || !writePixels(image, pixels)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(pixels));
            return 1;
        }
    }
    return 0;
}
