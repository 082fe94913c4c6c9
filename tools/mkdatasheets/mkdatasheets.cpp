// mkdatasheets FOLDER: writes the data sheet of each model of the
// description tab into FOLDER, in German ("ks20r_td.pdf") and in English
// ("ks20r_td_en.pdf"): the module picture, connections, ratings and
// dimensions, on one A4 page each.
//
// The same sources give the same bytes: the fonts are written in the same
// order every run, and the creation date is SOURCE_DATE_EPOCH (seconds since
// 1970, 0 without it) in place of the time of the run.
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/module_attr.h"
#include "ui/module_pictures.h"

namespace {

// The words of one data sheet in one language; DrawSheet takes every text it prints from here. The
// arrays are read by position: Interfaces by the index DrawSheet picks from the connector (0, 1,
// 2), and Sections in drawing order (connections, ratings, dimensions, notes).
struct TSheetText {
    klv::TSheetLanguage Language;
    const char* Title;         // "Datenblatt"
    const char* Semi;          // semiconductor outputs
    const char* Relay;         // relay outputs
    const char* Interfaces[3]; // RJ45, D-sub, USB-B socket
    const char* Sections[4];   // connections, ratings, dimensions, notes
    std::vector<std::pair<const char*, const char*>> Common;  // ratings for both kinds
    // In the ratings table the Common rows come first, then either SemiOut or RelayOut, chosen by
    // the model's output kind.
    std::vector<std::pair<const char*, const char*>> SemiOut; // semiconductor ratings
    std::vector<std::pair<const char*, const char*>> RelayOut;
    // A value may hold %1, which WithCount replaces by the terminal count when the row is drawn.
    std::vector<std::pair<const char*, const char*>> Dimensions;
    // Inputs, outputs, supply (each with the range of its terminals as %1
    // and %2), interface.
    const char* Connections[4];
    // Note is drawn word-wrapped under the last heading; Footer is drawn at the bottom of the
    // page, whatever the content above it.
    const char* Note;
    const char* Footer;
};

// The strings hold non-ASCII characters such as …, ° and ×; they reach Qt only through U, which
// reads them as UTF-8.
const TSheetText kGerman = {
    klv::TSheetLanguage::German,
    "Datenblatt",
    "8 Halbleiter-Ausgänge",
    "8 Relais-Ausgänge",
    {"Ethernet (RJ45, 10/100 MBit/s, UDP)", "RS232 (9-polig Sub-D, 9600 Baud)",
     "USB-B (virtueller COM-Port, 9600 Baud)"},
    {"Anschlüsse", "Kenndaten", "Abmessungen", "Hinweise"},
    {{"Versorgungsspannung", "24 V DC (19,2 … 28,8 V)"},
     {"Stromaufnahme", "max. 120 mA (ohne Last)"},
     {"Eingänge E0 … E7", "24 V DC, 5 mA, Pegel 1 ab 15 V"},
     {"Zeitfunktionen", "9 je Ausgang, 100 ms … 100 h"},
     {"Watchdog", "1 … 255 s, Ausgänge wählbar"},
     {"Betriebstemperatur", "0 … 55 °C"},
     {"Schutzart", "IP20"}},
    {{"Ausgänge A0 … A7", "24 V DC, 0,5 A je Ausgang, kurzschlussfest"},
     {"Summenstrom", "max. 4 A"}},
    {{"Ausgänge A0 … A7", "Schließer, 250 V AC / 5 A, 30 V DC / 5 A"},
     {"Schaltspiele", "mechanisch 10 Mio., elektrisch 100 000 bei 5 A"}},
    {{"Gehäuse", "Hutschiene 35 mm (EN 60715)"},
     {"Breite × Höhe × Tiefe", "105 × 90 × 58 mm"},
     {"Klemmen", "%1 Schraubklemmen, 0,2 … 2,5 mm²"},
     {"Gewicht", "ca. 250 g"}},
    {"Klemmen %1 … %2: Eingänge E0 … E7 (je 2 Klemmen, + und −)",
     "Klemmen %1 … %2: Ausgänge A0 … A7 (je 2 Klemmen)",
     "Klemmen %1 … %2: Versorgung Logik (Ub) und Last (Us), je + und −",
     "Schnittstelle an der Frontseite:"},
    "Einstellung aller Funktionen mit dem KLV Konfigurator über die Schnittstelle des Moduls.",
    "KLV Steuerungstechnik GmbH · Technische Änderungen vorbehalten",
};

// Each entry stands in the same position as in kGerman, so the same index or row order picks the
// matching text in either language.
const TSheetText kEnglish = {
    klv::TSheetLanguage::English,
    "Data sheet",
    "8 semiconductor outputs",
    "8 relay outputs",
    {"Ethernet (RJ45, 10/100 Mbit/s, UDP)", "RS232 (9-pin D-sub, 9600 baud)",
     "USB-B (virtual COM port, 9600 baud)"},
    {"Connections", "Ratings", "Dimensions", "Notes"},
    {{"Supply voltage", "24 V DC (19.2 … 28.8 V)"},
     {"Current consumption", "max. 120 mA (without load)"},
     {"Inputs E0 … E7", "24 V DC, 5 mA, high from 15 V"},
     {"Time functions", "9 per output, 100 ms … 100 h"},
     {"Watchdog", "1 … 255 s, outputs selectable"},
     {"Operating temperature", "0 … 55 °C"},
     {"Protection", "IP20"}},
    {{"Outputs A0 … A7", "24 V DC, 0.5 A each, short-circuit proof"},
     {"Total current", "max. 4 A"}},
    {{"Outputs A0 … A7", "normally open, 250 V AC / 5 A, 30 V DC / 5 A"},
     {"Switching cycles", "mechanical 10 million, electrical 100,000 at 5 A"}},
    {{"Housing", "35 mm DIN rail (EN 60715)"},
     {"Width × height × depth", "105 × 90 × 58 mm"},
     {"Terminals", "%1 screw terminals, 0.2 … 2.5 mm²"},
     {"Weight", "approx. 250 g"}},
    {"Terminals %1 … %2: inputs E0 … E7 (2 terminals each, + and −)",
     "Terminals %1 … %2: outputs A0 … A7 (2 terminals each)",
     "Terminals %1 … %2: supply of the logic (Ub) and the load (Us), + and − each",
     "Interface on the front:"},
    "All functions are set with the KLV Configurator over the module's interface.",
    "KLV Steuerungstechnik GmbH · Subject to technical change",
};

QString U(const char* s) {
    return QString::fromUtf8(s);
}

// The terminals of the module as the wiring tab draws them: the first and
// the last number (counted from 1) of the group whose names start with
// letter ('I' inputs, 'O' outputs, 'U' supply).
std::pair<int, int> TerminalRange(char kind, char letter) {
    const klv::TTerminalTexts names = klv::TerminalNames(kind);
    int first = 0;
    int last = 0;
    // Walks all terminals and keeps the first and last match. For example, if exactly the names at
    // indices 2 to 17 start with 'I', the result is {3, 18}; with no match it stays {0, 0}.
    for (int i = 0; i < klv::kTerminalCount; ++i)
        if (!names[static_cast<std::size_t>(i)].empty() &&
            names[static_cast<std::size_t>(i)][0] == letter) {
            // 0 cannot be a terminal number here, because numbers count from 1, so it marks "none
            // found yet".
            if (first == 0)
                first = i + 1;
            last = i + 1;
        }
    return {first, last};
}

QString WithCount(const char* text) {
    const QString s = U(text);
    // Texts without %1 are returned as they are instead of going through arg.
    return s.contains(QStringLiteral("%1")) ? s.arg(klv::kTerminalCount) : s;
}

// Qt's PDF writer stamps the time of the run into the document information
// ("/CreationDate (D:20261213063936Z)", or with "+01'00'" in place of "Z").
// Replaces it by `time` in the same form and length, so that the offsets of
// the cross-reference table stay right. False when the date is not there as
// expected.
bool PinCreationDate(QByteArray& pdf, const QDateTime& time) {
    const QByteArray key = "/CreationDate (D:";
    const qsizetype start = pdf.indexOf(key);
    // Exactly one occurrence is needed: none, or a second "/CreationDate (D:", gives false, so an
    // ambiguous match is never rewritten.
    if (start < 0 || pdf.indexOf(key, start + 1) >= 0)
        return false;
    const qsizetype from = start + key.size();
    const qsizetype end = pdf.indexOf(')', from);
    if (end < 0)
        return false;
    // Always 14 digits in UTC; for example epoch 0 gives "19700101000000".
    const QByteArray stamp = time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    QByteArray pinned;
    // The old date runs from after "D:" to the ')': 15 characters when it ends in Z (14 + 1), 21
    // with an offset (14 + 7). The offset form is rewritten as "+00'00'", so the length never
    // changes.
    if (end - from == stamp.size() + 1 && pdf.at(end - 1) == 'Z')
        pinned = stamp + 'Z';
    else if (end - from == stamp.size() + 7)
        pinned = stamp + "+00'00'";
    else
        return false;
    // pinned has the same length as the old text in both accepted cases, so this overwrites it in
    // place and no byte after it moves.
    pdf.replace(from, pinned.size(), pinned);
    return true;
}

QDateTime SourceTime() {
    // Without the variable the time is 0, 1970-01-01 00:00 UTC; text that strtoll cannot read as a
    // number also gives 0.
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    return QDateTime::fromSecsSinceEpoch(epoch ? std::strtoll(epoch, nullptr, 10) : 0, Qt::UTC);
}

// Lays out one A4 page from top to bottom with a running y in device pixels. Returns false if the
// painter does not start on the writer, otherwise the result of finishing the page.
bool DrawSheet(QIODevice* out, const klv::TModuleAttributes& attr, const TSheetText& t) {
    // relay decides both the heading text and which rating rows join the table.
    const bool relay = klv::OutputKindOf(attr.OutputKind).Outputs == klv::TOutputs::Relay;
    const klv::TConnector socket = klv::InterfaceKindOf(attr.InterfaceKind).Connector;
    QPdfWriter pdf(out);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // At 300 dpi one millimetre is 300 / 25.4 ≈ 11.81 pixels. All sizes below are given in mm and
    // truncated to int; for example int(13 * mm) = 153.
    pdf.setResolution(300);
    pdf.setPageMargins(QMarginsF(18, 15, 18, 15), QPageLayout::Millimeter);
    pdf.setTitle(U(t.Title) + QLatin1Char(' ') + QString::fromStdString(attr.ModelName));
    pdf.setCreator(QStringLiteral("mkdatasheets"));
    QPainter p(&pdf);
    if (!p.isActive())
        return false;
    // All layout spans x from 0 to this viewport width.
    const int width = p.viewport().width();
    const double mm = 300 / 25.4;
    int y = 0;

    QFont title(QStringLiteral("DejaVu Sans"), 20, QFont::Bold);
    QFont head(QStringLiteral("DejaVu Sans"), 12, QFont::Bold);
    QFont body(QStringLiteral("DejaVu Sans"), 9);
    const QColor blue(0x1f, 0x3f, 0x7f);

    p.setPen(blue);
    p.setFont(title);
    p.drawText(QRect(0, y, width, int(12 * mm)), Qt::AlignLeft | Qt::AlignVCenter,
               U(t.Title) + QStringLiteral("  ") + QString::fromStdString(attr.ModelName));
    y += int(13 * mm);
    p.fillRect(QRect(0, y, width, int(0.6 * mm)), blue);
    y += int(4 * mm);

    p.setPen(Qt::black);
    p.setFont(head);
    const QString kindText = U(relay ? t.Relay : t.Semi);
    // Any connector other than RJ45 and the 9-pin D-sub picks index 2, the USB-B text.
    const int ifIndex = socket == klv::TConnector::Rj45    ? 0
                        : socket == klv::TConnector::DSub9 ? 1
                                                           : 2;
    p.drawText(QRect(0, y, width, int(7 * mm)), Qt::AlignLeft,
               QStringLiteral("KLV I/O · 8 E / ") + kindText);
    y += int(9 * mm);

    // Without a loadable picture the whole block, connection lines included, is left out, and the
    // ratings table follows the heading directly.
    const klv::TJpegResult picture = klv::ModulePicture(attr.PictureFile);
    if (picture.Ok()) {
        const QImage img = picture.Image;
        const int w = int(80 * mm);
        // Keeps the picture's aspect ratio at 80 mm width. For example a 320 × 240 image gives w =
        // 944 and h = 944 * 240 / 320 = 708.
        const int h = w * img.height() / img.width();
        p.drawImage(QRect(0, y, w, h), img);
        // Beside the picture: the connections.
        int cy = y;
        p.setFont(head);
        p.setPen(blue);
        p.drawText(QRect(w + int(8 * mm), cy, width - w, int(7 * mm)), Qt::AlignLeft,
                   U(t.Sections[0]));
        cy += int(8 * mm);
        p.setPen(Qt::black);
        p.setFont(body);
        constexpr char kGroups[] = {'I', 'O', 'U'};
        // Four lines: for the first three, the group letter I, O or U fills in the first and last
        // terminal; the fourth gets the interface name appended.
        for (int i = 0; i < 4; ++i) {
            QString line = U(t.Connections[i]);
            if (i < 3) {
                const auto [first, last] = TerminalRange(attr.OutputKind, kGroups[i]);
                line = line.arg(first).arg(last);
            } else {
                line += QLatin1Char(' ') + U(t.Interfaces[ifIndex]);
            }
            const QRect r(w + int(8 * mm), cy, width - w - int(8 * mm), int(12 * mm));
            QRect used;
            // used receives the rectangle the wrapped text really took, so a line that wraps
            // pushes the next one further down.
            p.drawText(r, Qt::AlignLeft | Qt::TextWordWrap, line, &used);
            cy += used.height() + int(2 * mm);
        }
        // Continues below whichever is taller, the picture or the connection column, plus 6 mm.
        y += std::max(h, cy - y) + int(6 * mm);
    }

    // Draws a heading and a grid of rows 6 mm high, name in the left third and value in the rest,
    // then leaves 5 mm. It moves the shared y, so calls stack down the page in call order.
    auto table = [&](const char* section,
                     const std::vector<std::pair<const char*, const char*>>& rows) {
        p.setFont(head);
        p.setPen(blue);
        p.drawText(QRect(0, y, width, int(7 * mm)), Qt::AlignLeft, U(section));
        y += int(8 * mm);
        p.setFont(body);
        const int rowH = int(6 * mm);
        for (const auto& [name, value] : rows) {
            p.setPen(QColor(0x9a, 0xa7, 0xc0));
            p.drawRect(QRect(0, y, width / 3, rowH));
            p.drawRect(QRect(width / 3, y, width - width / 3, rowH));
            p.setPen(Qt::black);
            p.drawText(QRect(int(1.5 * mm), y, width / 3, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                       U(name));
            p.drawText(QRect(width / 3 + int(1.5 * mm), y, width, rowH),
                       Qt::AlignLeft | Qt::AlignVCenter, WithCount(value));
            y += rowH;
        }
        y += int(5 * mm);
    };
    // A copy, so the shared language tables stay unchanged when the output rows are appended.
    std::vector<std::pair<const char*, const char*>> ratings = t.Common;
    for (const auto& row : relay ? t.RelayOut : t.SemiOut)
        ratings.push_back(row);
    table(t.Sections[1], ratings);
    table(t.Sections[2], t.Dimensions);

    p.setFont(head);
    p.setPen(blue);
    p.drawText(QRect(0, y, width, int(7 * mm)), Qt::AlignLeft, U(t.Sections[3]));
    y += int(8 * mm);
    p.setFont(body);
    p.setPen(Qt::black);
    p.drawText(QRect(0, y, width, int(12 * mm)), Qt::AlignLeft | Qt::TextWordWrap, U(t.Note));

    p.setPen(Qt::darkGray);
    // Placed by the viewport height rather than by y, so the footer sits at the bottom however
    // long the content is.
    p.drawText(QRect(0, p.viewport().height() - int(6 * mm), width, int(6 * mm)),
               Qt::AlignLeft | Qt::AlignVCenter, U(t.Footer));
    return p.end();
}

bool WriteSheet(const QString& path, const klv::TModuleAttributes& attr, const TSheetText& t) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!DrawSheet(&buffer, attr, t))
            return false;
    }
    // The date is replaced in the finished bytes, because the writer stamps the time of the run. A
    // missing date fails the sheet, so no file leaves with the run's own time in it.
    if (!PinCreationDate(bytes, SourceTime())) {
        std::fprintf(stderr, "mkdatasheets: no creation date found in %s\n", qPrintable(path));
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier sheet in place.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// Exits with 2 on wrong usage, 1 when the folder or a sheet cannot be written, and 0 when every
// sheet was written.
int main(int argc, char** argv) {
    // The PDF writer keeps the fonts in a hash and writes them in its order:
    // a seed of its own for each run would change the order, and the bytes,
    // from run to run.
    QHashSeed::setDeterministicGlobalSeed();
    // Fonts and painting on the PDF writer need a QGuiApplication, so it is created before
    // anything is drawn.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: mkdatasheets FOLDER\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "mkdatasheets: cannot create %s\n", argv[1]);
        return 1;
    }
    // The models of the description tab.
    for (const char kind : klv::kDescriptionTabKinds) {
        for (const klv::TModuleAttributes* attr : klv::DescriptionTabModels(kind))
            for (const TSheetText* t : {&kGerman, &kEnglish}) {
                const QString path = QDir(folder).filePath(
                    QString::fromStdString(klv::DataSheetFile(*attr, t->Language)));
                // The first failure ends the run; sheets already written stay in the folder.
                if (!WriteSheet(path, *attr, *t)) {
                    std::fprintf(stderr, "mkdatasheets: cannot write %s\n", qPrintable(path));
                    return 1;
                }
            }
    }
    return 0;
}
