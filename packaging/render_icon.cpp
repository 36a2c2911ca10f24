// Renders the program's SVG icon into a square PNG of the given size, so the
// icon theme gets its bitmap sizes from the one drawing.
//
//   render_icon <input.svg> <size> <output.png>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_icon <input.svg> <size> <output.png>\n");
    return 2;
  }
  // Nothing is shown; the offscreen platform keeps the build free of a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QSvgRenderer renderer{QString::fromLocal8Bit(argv[1])};
  bool size_ok = false;
  const int size = QString::fromLocal8Bit(argv[2]).toInt(&size_ok);
  if (!renderer.isValid() || !size_ok || size <= 0) {
    std::fprintf(stderr, "render_icon: cannot render %s at size %s\n", argv[1], argv[2]);
    return 1;
  }

  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "render_icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
