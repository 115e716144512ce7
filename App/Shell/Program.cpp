/*
 * Both constructors end in `wire`, which ties arriving quit signals to the window's `quitNow` and
 * therefore needs the scene to be built already.
 */
#include "Shell/Program.h"

#include <QApplication>

#include "Platform/DecoderPreload.h"

namespace pelx {

Program::Program() { wire(); }

Program::Program(LaunchOptions launch, ModelServices services)
    : scene(std::move(launch), std::move(services)) {
    wire();
}

void Program::wire() {
    QObject::connect(&quitSignals, &QuitSignals::arrived, &scene.window, &RootWindow::quitNow);
    new DecoderPreload(scene.window);
}

int Program::run() {
    scene.window.show();
    return QApplication::exec();
}

} // namespace pelx
