#pragma once

#include <QObject>

class QWidget;

namespace pelx {

/// Loads the picture decoder (libvips and its libraries) on the global thread pool once `window`
/// has painted for the first time. The first screen with thumbnails then finds it loaded: the
/// loader's lock, held while the library is opened, would otherwise stall the main thread's own
/// plugin and thread start-up for about a tenth of a second. Start-up itself does not wait for
/// it. Main thread; the preloader belongs to the window.
class DecoderPreload final : public QObject {
public:
    explicit DecoderPreload(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace pelx
