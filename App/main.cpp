/*
 * Runs the program inside a QApplication that outlives it, returning its result.
 */
#include <QApplication>

#include "Shell/Program.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    pelx::Program program;
    return program.run();
}
