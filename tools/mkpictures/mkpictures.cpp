// mkpictures: draws the module pictures of ModuleAttrList and writes them as
// JPEG files (klv_ke20l.jpg, ...) into the folder given as argument.
//
//   QT_QPA_PLATFORM=offscreen mkpictures img/
//
// Each picture shows a grey DIN-rail housing with its two terminal rows, the
// status LEDs, the interface socket of the model (RJ45 for Ethernet, a 9-pin
// D-sub for RS232, USB-B for USB), a relay or semiconductor symbol for the
// output kind, and the model name.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

#include "core/module_attr.h"
#include "ui/jpeg_image.h"

namespace {

// Every picture is 320 × 240 pixels; kQuality is passed to EncodeJpeg for each file.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kQuality = 90;

const QColor kHousing(0xC9, 0xCC, 0xCF);
const QColor kHousingEdge(0x7A, 0x7E, 0x83);
const QColor kFront(0xE6, 0xE8, 0xEA);
const QColor kMetal(0xA8, 0xAC, 0xB0);
const QColor kSocket(0x30, 0x33, 0x38);

// Splits the row into count equal cells, each inset 2 px, with a round screw head and a slot line
// across it. For a 164 px row and 9 cells: step ≈ 18.2, cell ≈ 14.2 × 20, screw radius ≈ 14.2 ×
// 0.32 ≈ 4.5.
void DrawTerminalRow(QPainter& p, const QRectF& row, int count) {
    p.setPen(QPen(kHousingEdge, 1));
    p.setBrush(QColor(0x9A, 0x9E, 0xA3));
    p.drawRect(row);
    // count must be positive; both callers pass 9.
    const qreal step = row.width() / count;
    for (int i = 0; i < count; ++i) {
        const QRectF cell(row.left() + i * step + 2, row.top() + 2, step - 4, row.height() - 4);
        p.setBrush(QColor(0xDD, 0xDF, 0xE1));
        p.drawRect(cell);
        const QPointF c = cell.center();
        const qreal r = std::min(cell.width(), cell.height()) * 0.32;
        p.setBrush(kMetal);
        p.drawEllipse(c, r, r);
        p.drawLine(QPointF(c.x() - r * 0.7, c.y()), QPointF(c.x() + r * 0.7, c.y()));
    }
}

void DrawRj45(QPainter& p, const QRectF& r) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kMetal);
    p.drawRect(r);
    // The opening keeps 4 px on top and sides but 10 px at the bottom, leaving room for the latch
    // notch drawn below it.
    const QRectF hole = r.adjusted(4, 4, -4, -10);
    p.setBrush(kSocket);
    p.drawRect(hole);
    p.drawRect(QRectF(hole.center().x() - 6, hole.bottom(), 12, 6)); // latch notch
    p.setPen(QPen(QColor(0xD4, 0xAF, 0x37), 1.5));
    for (int i = 0; i < 8; ++i) {
        // Eight contacts spread evenly from left + 4 to right − 4 of the opening, in steps of
        // (width − 8) / 7.
        const qreal x = hole.left() + 4 + i * (hole.width() - 8) / 7;
        p.drawLine(QPointF(x, hole.top() + 2), QPointF(x, hole.top() + 7));
    }
}

void DrawDsub9(QPainter& p, const QRectF& r) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kMetal);
    p.drawRoundedRect(r, 3, 3);
    QPainterPath shell;
    // The shell narrows by 5 px on each side from top to bottom, giving the trapezoid of a D-sub.
    const QRectF in = r.adjusted(6, 5, -6, -5);
    shell.moveTo(in.topLeft());
    shell.lineTo(in.topRight());
    shell.lineTo(in.right() - 5, in.bottom());
    shell.lineTo(in.left() + 5, in.bottom());
    shell.closeSubpath();
    p.setBrush(kSocket);
    p.drawPath(shell);
    p.setBrush(QColor(0xD4, 0xAF, 0x37));
    p.setPen(Qt::NoPen);
    // Five pins at 32 % of the height and four at 72 %, each row spread evenly; the lower row
    // starts 10 px in rather than 6, and spans a narrower width.
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(
            QPointF(in.left() + 6 + i * (in.width() - 12) / 4, in.top() + in.height() * 0.32), 1.8,
            1.8);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(
            QPointF(in.left() + 10 + i * (in.width() - 20) / 3, in.top() + in.height() * 0.72), 1.8,
            1.8);
}

void DrawUsbB(QPainter& p, const QRectF& r) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kMetal);
    QPainterPath outer;
    // b is the bevel cut from both top corners, 22 % of the width; the 32 px wide socket drawn by
    // DrawModule gets b ≈ 7.
    const qreal b = r.width() * 0.22;
    outer.moveTo(r.left() + b, r.top());
    outer.lineTo(r.right() - b, r.top());
    outer.lineTo(r.right(), r.top() + b);
    outer.lineTo(r.right(), r.bottom());
    outer.lineTo(r.left(), r.bottom());
    outer.lineTo(r.left(), r.top() + b);
    outer.closeSubpath();
    p.drawPath(outer);
    p.setBrush(kSocket);
    // The dark opening starts b / 2 lower than its sides, following the bevelled top.
    p.drawRect(r.adjusted(4, 4 + b / 2, -4, -4));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.center().x() - r.width() * 0.18, r.center().y() - 2, r.width() * 0.36,
                      r.height() * 0.3));
}

// A coil box 14 × 22 px with a lead above and below, a dashed line from its right side, and at x +
// 30 a contact whose blade slants from y + 4 to y + 18, leaving the gap open.
void DrawRelaySymbol(QPainter& p, const QPointF& at) {
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(at.x(), at.y(), 14, 22)); // coil
    p.drawLine(QPointF(at.x() + 7, at.y() - 5), QPointF(at.x() + 7, at.y()));
    p.drawLine(QPointF(at.x() + 7, at.y() + 22), QPointF(at.x() + 7, at.y() + 27));
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawLine(QPointF(at.x() + 14, at.y() + 11), QPointF(at.x() + 26, at.y() + 11));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(at.x() + 30, at.y() - 5), QPointF(at.x() + 30, at.y() + 4)); // contact
    p.drawLine(QPointF(at.x() + 30, at.y() + 4), QPointF(at.x() + 24, at.y() + 18));
    p.drawLine(QPointF(at.x() + 30, at.y() + 18), QPointF(at.x() + 30, at.y() + 27));
}

// A circle of radius 14 centred 16 px right of and 11 px below at, with a base bar, two legs from
// it, and a filled arrow at the end of the lower leg.
void DrawTransistorSymbol(QPainter& p, const QPointF& at) {
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(Qt::NoBrush);
    const QPointF c(at.x() + 16, at.y() + 11);
    p.drawEllipse(c, 14, 14);
    p.drawLine(QPointF(c.x() - 4, c.y() - 8), QPointF(c.x() - 4, c.y() + 8)); // base bar
    p.drawLine(QPointF(c.x() - 14, c.y()), QPointF(c.x() - 4, c.y()));
    p.drawLine(QPointF(c.x() - 4, c.y() - 4), QPointF(c.x() + 6, c.y() - 12));
    p.drawLine(QPointF(c.x() - 4, c.y() + 4), QPointF(c.x() + 6, c.y() + 12));
    p.setBrush(Qt::black);
    QPainterPath arrow;
    arrow.moveTo(c.x() + 6, c.y() + 12);
    arrow.lineTo(c.x() + 0, c.y() + 10);
    arrow.lineTo(c.x() + 3, c.y() + 6);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

// Paints back to front, each part over the previous one: rail, housing, terminal rows, front
// plate, name, LEDs, socket, output symbol and caption.
QImage DrawModule(const klv::TModuleAttributes& attr) {
    const QString model = QString::fromStdString(attr.ModelName);
    const klv::TConnector socketKind = klv::InterfaceKindOf(attr.InterfaceKind).Connector;
    const bool relay = klv::OutputKindOf(attr.OutputKind).Outputs == klv::TOutputs::Relay;

    // RGB32 has no alpha channel; the image is filled white first because a new QImage's pixels
    // are not initialised.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // DIN rail behind the housing
    p.setPen(Qt::NoPen);
    p.setBrush(kMetal);
    p.drawRect(QRectF(10, 108, kWidth - 20, 22));
    p.setBrush(QColor(0x8E, 0x92, 0x96));
    p.drawRect(QRectF(10, 112, kWidth - 20, 3));
    p.drawRect(QRectF(10, 123, kWidth - 20, 3));

    // 180 × 208 px at x = 70 leaves 70 px of rail showing on each side; vertically it spans y 16
    // to 224.
    const QRectF housing(70, 16, 180, 208);
    p.setPen(QPen(kHousingEdge, 2));
    p.setBrush(kHousing);
    p.drawRoundedRect(housing, 6, 6);
    // Nine terminals per row: the top row sits 6 px below the housing's top edge, the bottom row
    // 30 px above its bottom edge.
    DrawTerminalRow(p, QRectF(housing.left() + 8, housing.top() + 6, housing.width() - 16, 24), 9);
    DrawTerminalRow(p, QRectF(housing.left() + 8, housing.bottom() - 30, housing.width() - 16, 24),
                    9);

    // The front plate lies between the rows: x 84 to 236, y 54 to 186, so 152 × 132 px.
    const QRectF front(housing.left() + 14, housing.top() + 38, housing.width() - 28,
                       housing.height() - 76);
    p.setPen(QPen(kHousingEdge, 1));
    p.setBrush(kFront);
    p.drawRoundedRect(front, 4, 4);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(20);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x1A, 0x3A, 0x6B));
    p.drawText(QRectF(front.left(), front.top() + 4, front.width(), 26), Qt::AlignCenter, model);

    // input and output LEDs
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(9);
    p.setFont(small);
    // Row 0 holds the eight input LEDs (E) at y = 94, row 1 the eight output LEDs (A) at y = 110,
    // spaced 15 px from 24 px in.
    for (int row = 0; row < 2; ++row) {
        const qreal y = front.top() + 40 + row * 16;
        p.setPen(Qt::black);
        p.drawText(QRectF(front.left() + 6, y - 6, 14, 12), Qt::AlignLeft | Qt::AlignVCenter,
                   row == 0 ? QStringLiteral("E") : QStringLiteral("A"));
        for (int i = 0; i < 8; ++i) {
            p.setPen(QPen(QColor(0x20, 0x50, 0x20), 0.8));
            p.setBrush(row == 0 ? QColor(0x3C, 0xC8, 0x3C) : QColor(0xF0, 0xC0, 0x20));
            p.drawEllipse(QPointF(front.left() + 24 + i * 15, y), 3.5, 3.5);
        }
    }

    // socket and output symbol
    const QRectF socket(front.left() + 10, front.bottom() - 42, 44, 36);
    if (socketKind == klv::TConnector::Rj45)
        DrawRj45(p, socket);
    else if (socketKind == klv::TConnector::DSub9)
        DrawDsub9(p, socket.adjusted(0, 6, 6, -4));
    else
        DrawUsbB(p, QRectF(socket.left() + 6, socket.top(), 32, 34));
    // The symbol's origin is 52 px left of the plate's right edge and 36 px above its bottom, at
    // (184, 150).
    const QPointF symbolAt(front.right() - 52, front.bottom() - 36);
    if (relay)
        DrawRelaySymbol(p, symbolAt);
    else
        DrawTransistorSymbol(p, symbolAt);

    p.setFont(small);
    p.setPen(QColor(0x44, 0x44, 0x44));
    // The same three-way choice as for the socket, so caption and drawing agree for every
    // connector kind.
    const QString link = socketKind == klv::TConnector::Rj45    ? QStringLiteral("Ethernet")
                         : socketKind == klv::TConnector::DSub9 ? QStringLiteral("RS232")
                                                                : QStringLiteral("USB");
    // A 12 px line from y = 122 to 134, just above the socket at 144; the output words are German
    // for every model.
    p.drawText(QRectF(front.left(), front.bottom() - 8 - 44 - 12, front.width(), 12),
               Qt::AlignCenter,
               link + QStringLiteral(" · ") +
                   (relay ? QStringLiteral("Relais") : QStringLiteral("Halbleiter")));
    // The painter is ended before the image is returned, so all drawing is finished in it.
    p.end();
    return image;
}

} // namespace

// Exits with 2 on wrong usage, 1 when the folder or a picture cannot be written, and 0 when all
// were written.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkpictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the folder, parents included, only when it is missing.
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "mkpictures: cannot create %s\n", argv[1]);
        return 1;
    }
    // One file per list entry, named by its PictureFile; the first failure stops the run and
    // leaves earlier files in place.
    for (const auto& attr : klv::ModuleAttrList()) {
        QString error;
        const QByteArray jpeg = klv::EncodeJpeg(DrawModule(attr), kQuality, &error);
        const QString path = out.filePath(QString::fromStdString(attr.PictureFile));
        QFile file(path);
        // An empty encoding counts as a failure; error then holds EncodeJpeg's text, and it stays
        // empty when only opening or writing the file failed.
        if (jpeg.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size()) {
            std::fprintf(stderr, "mkpictures: cannot write %s %s\n", qPrintable(path),
                         qPrintable(error));
            return 1;
        }
        // Each written path is reported with its size in bytes on standard output.
        std::printf("%s (%lld bytes)\n", qPrintable(path), static_cast<long long>(jpeg.size()));
    }
    return 0;
}
