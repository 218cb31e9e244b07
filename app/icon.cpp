// The window's own icon, drawn here so that no image file has to travel with the program:
// a database drum with an arrow that leads to a second one.
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

/* Draws one drum (a cylinder seen from the side) into the rectangle r. */
static void DrawDrum(QPainter& p, QRectF r, QColor body) {
    const qreal lid = r.height() * 0.22;
    QPainterPath side;
    side.moveTo(r.left(), r.top() + lid / 2);
    side.lineTo(r.left(), r.bottom() - lid / 2);
    side.arcTo(QRectF(r.left(), r.bottom() - lid, r.width(), lid), 180, 180);
    side.lineTo(r.right(), r.top() + lid / 2);
    side.closeSubpath();
    p.setBrush(body);
    p.drawPath(side);
    p.setBrush(body.lighter(140));
    p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
}

/* Answers the icon in the sizes a window manager asks for. */
QIcon WindowIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 64.0, size / 64.0);
        p.setPen(QPen(QColor(40, 40, 40), 2));
        DrawDrum(p, QRectF(3, 6, 24, 34), QColor(70, 130, 70));     // the old SQLite file
        DrawDrum(p, QRectF(37, 24, 24, 34), QColor(60, 90, 170));   // the SQL Server database
        p.setPen(QPen(QColor(200, 60, 30), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(18, 50), QPointF(30, 50));
        p.setBrush(QColor(200, 60, 30));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(28, 43), QPointF(36, 50), QPointF(28, 57)}));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
