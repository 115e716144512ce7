#include "Platform/DecoderPreload.h"

#include <QEvent>
#include <QThreadPool>
#include <QWidget>

#include "Platform/Images/ImageCodecModule.h"

namespace pelx {

DecoderPreload::DecoderPreload(QWidget& window) : QObject(&window) { window.installEventFilter(this); }

bool DecoderPreload::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // The application waits for the global pool before it exits, so the load never races
        // the process's end.
        QThreadPool::globalInstance()->start([] { (void)ImageCodecModule::shared(); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pelx
