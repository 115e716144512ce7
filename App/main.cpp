#include <QApplication>

#include "Platform/DecoderPreload.h"
#include "Platform/QuitSignals.h"
#include "Shell/MainScene.h"

int main(int argc, char** argv) {
    using namespace pelx;
    QApplication application(argc, argv);
    // Made first, so a signal that comes while the window is built waits for the event loop.
    QuitSignals quitSignals;
    MainScene scene;
    // A logout or `kill` ends the program as "Stop and quit" does, without asking, so the
    // model's end still runs and keeps the report of a cleanup it stops.
    QObject::connect(&quitSignals, &QuitSignals::arrived, &scene.window, &RootWindow::quitNow);
    new DecoderPreload(scene.window);
    scene.window.show();
    return QApplication::exec();
}
