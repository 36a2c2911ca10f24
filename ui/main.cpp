/*
 * Shows one window, made after and destroyed before the QApplication it needs.
 */
#include <QApplication>

#include "ui/main_form.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  TMain_Form form;
  form.show();
  return application.exec();
}
