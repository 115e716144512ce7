#pragma once

#include <QObject>

class QSocketNotifier;

namespace pelx {

/// Turns SIGTERM and SIGHUP (a logout, `kill`) into the ordinary end of the program: the signal
/// handler only writes a byte to a socket pair, and `arrived` is emitted from the event loop,
/// where quitting is safe, so the model's end still stops its work and keeps its reports. One
/// instance per process, made on the main thread after the application object.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

signals:
    void arrived();

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace pelx
