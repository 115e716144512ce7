#pragma once

#include "Platform/QuitSignals.h"
#include "Shell/MainScene.h"

namespace pelx {

/// What `main` builds once the application object exists, and runs: the quit signals first, so
/// a signal that comes while the window is built waits for the event loop; the scene; then a
/// logout or `kill` ends the program as "Stop and quit" does, without asking, so the model's end
/// still runs and keeps the report of a cleanup it stops. Tests build the same with their own
/// launch options and services. One per process at a time (the quit signals). Main thread.
struct Program {
    Program();
    Program(LaunchOptions launch, ModelServices services);

    /// Shows the window and runs the event loop; gives its exit code.
    int run();

    QuitSignals quitSignals;
    MainScene scene;

private:
    void wire();
};

} // namespace pelx
