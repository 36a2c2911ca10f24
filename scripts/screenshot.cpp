// Draws the window with a small program loaded, a breakpoint set and two
// steps taken, so that the gutter, the next line, the changed register and
// the last step show; saves it as a PNG: screenshot <file.png>. Runs on Qt's
// offscreen platform.
#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <cstdio>

#include "ui/main_form.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
    return 2;
  }
  QApplication application(argc, argv);
  TMain_Form form;
  form.findChild<QPlainTextEdit*>(QStringLiteral("TextRE"))
      ->setPlainText(QStringLiteral("; Adds two numbers\n"
                                    "LOAD M($002)\n"
                                    "ADD M($003)\n"
                                    "STOR M($004)\n"
                                    "HALT\n"
                                    "$0000000019\n"
                                    "$0000000011\n"
                                    "$0000000000"));
  form.show();
  form.ToggleBreakpoint(5);  // HALT
  form.findChild<QAction*>(QStringLiteral("LoadButton"))->trigger();
  for (int i = 0; i < 2; ++i) form.findChild<QAction*>(QStringLiteral("StepButton"))->trigger();
  QApplication::processEvents();
  if (!form.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
