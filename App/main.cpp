#include <QApplication>

#include "Platform/DecoderPreload.h"
#include "Platform/QuitSignals.h"
#include "Shell/MainScene.h"

int main(int argc, char** argv) {
    using namespace pelx;
    QApplication application(argc, argv);
    // A logout or `kill` ends the program as File > Quit does, so the model's end still runs.
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::arrived, &application, &QCoreApplication::quit);
    MainScene scene;
    new DecoderPreload(scene.window);
    scene.window.show();
    return QApplication::exec();
}
