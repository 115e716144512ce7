// Build-time helper: renders the application's SVG icon into the PNG sizes a desktop's icon
// theme needs, as <out>/<N>x<N>/apps/<name>.png.
//   render-icon ICON.svg OUT NAME SIZE...
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Parses the SVG once and redraws it from its vector form for each size argument, stopping at the
// first failure: exit code 2 means bad arguments, 1 an unreadable icon or a failed write, and
// sizes already written stay on disk.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: render-icon ICON.svg OUT NAME SIZE...\n");
        return 2;
    }
    // Has to come before the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "render-icon: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        const int side = QByteArray(argv[i]).toInt();
        // toInt gives 0 for text that is not a number, so "abc", "0" and "-5" all stop here.
        if (side <= 0) return 2;
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show through wherever the icon
        // draws nothing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        // One arg(side) fills both %2 marks: OUT "icons" and side 48 give icons/48x48/apps.
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(side);
        if (!QDir().mkpath(folder) || !image.save(folder + QLatin1Char('/') +
                                                  QString::fromLocal8Bit(argv[3]) + QStringLiteral(".png"))) {
            std::fprintf(stderr, "render-icon: cannot write into %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
