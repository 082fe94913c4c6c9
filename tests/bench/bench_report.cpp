// Figures for the configuration report: building the four pages (layout,
// texts and drawing into QPicture pages, the fonts measured), the same on
// the recording canvas without Qt, and writing the PDF file through a
// printer in PDF mode. Goals: under 100 ms to build, under 500 ms to write.
//
//   bench_report [--runs N] [--pdf OUT.pdf] [--lang de|en]
//
// --pdf keeps the sample report's PDF file (the README's pictures are made
// from it with pdftoppm); --lang prints it through that catalogue instead of
// the bare message ids.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPicture>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "report/qt_report_canvas.h"
#include "report/qt_report_document.h"
#include "support/recording_canvas.h"
#include "support/report_sample.h"
#include "ui/qt_language.h"

using namespace klv;

namespace {

struct Figures {
    double median = 0, min = 0, max = 0;
};

Figures Summary(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

void Print(const char* what, const Figures& f, double goal) {
    std::printf("%-44s median %8.2f ms  min %8.2f  max %8.2f  (goal < %.0f ms)\n", what, f.median,
                f.min, f.max, goal);
}

template <class F> std::vector<double> Time(int runs, F&& f) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int runs = 21;
    QString keepPdf;
    std::string language;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--pdf") && i + 1 < argc)
            keepPdf = QString::fromLocal8Bit(argv[++i]);
        else if (!std::strcmp(argv[i], "--lang") && i + 1 < argc)
            language = argv[++i];
    }
    const TReportInput in = test::SampleReportInput();
    const IdentityTranslator tr;
    const TReportLayout layout = MakeReportLayout();

    // The first build pays for loading the fonts and decoding the picture;
    // it is shown on its own.
    auto buildPictures = [&] {
        std::vector<QPicture> pages(kReportPageCount);
        for (int page = 1; page <= kReportPageCount; ++page) {
            QPainter painter(&pages[static_cast<std::size_t>(page - 1)]);
            QtReportCanvas canvas(painter);
            DrawReportPage(canvas, layout, in, tr, page);
        }
        return pages;
    };
    const double first = Time(1, buildPictures).front();
    std::printf("report: sample configuration, %d runs\n", runs);
    std::printf("%-44s %8.2f ms\n", "first build (fonts loaded, picture decoded)", first);
    Print("four pages built (QPainter on QPicture)", Summary(Time(runs, buildPictures)), 100);
    Print("four pages built (recording canvas, no Qt)",
          Summary(Time(runs,
                       [&] {
                           for (int page = 1; page <= kReportPageCount; ++page) {
                               test::RecordingCanvas canvas;
                               DrawReportPage(canvas, layout, in, tr, page);
                           }
                       })),
          100);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    bool ok = true;
    Print("PDF file written (four pages, QPrinter)",
          Summary(Time(runs, [&] { ok = WriteReportPdf(path, in, tr) && ok; })), 500);
    std::printf("%-44s %8lld bytes\n", "PDF size", static_cast<long long>(QFileInfo(path).size()));
    if (!ok) {
        std::fprintf(stderr, "bench_report: the PDF file could not be written\n");
        return 1;
    }
    QtLanguage catalogue;
    if (!language.empty() && !catalogue.SelectLanguage(language)) {
        std::fprintf(stderr, "bench_report: no catalogue for %s\n", language.c_str());
        return 1;
    }
    const ITranslator& keepTr = language.empty() ? static_cast<const ITranslator&>(tr) : catalogue;
    if (!keepPdf.isEmpty() && !WriteReportPdf(keepPdf, in, keepTr)) {
        std::fprintf(stderr, "bench_report: cannot write %s\n", keepPdf.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
