// The application's platform services: thumbnails off the main thread and cached, reveal in
// the file manager with its fallback, and the clipboard.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>

#include "AppTestMain.h"
#include "DesignSystem/Components/Thumbnail.h"
#include "Platform/FileReveal.h"
#include "Platform/TextClipboard.h"
#include "Platform/ThumbnailService.h"

using namespace pelx;

namespace {

/// A decoder that records the threads it ran on and answers a picture of `side` pixels wide
/// whose colour says which call made it.
struct RecordingDecoder {
    std::mutex lock;
    std::vector<QThread*> threads;
    std::atomic<int> calls{0};

    ThumbnailService::Decoder function() {
        return [this](const std::string&, int side) {
            {
                const std::lock_guard guard(lock);
                threads.push_back(QThread::currentThread());
            }
            QImage image(side, side / 2, QImage::Format_RGB888);
            image.fill(QColor(++calls, 0, 0));
            return image;
        };
    }
};

QImage awaitThumbnail(ThumbnailService& service, const std::string& path, int side) {
    QImage answer;
    bool answered = false;
    QObject context;
    service.request(path, side, &context, [&](QImage image) {
        QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
        answer = std::move(image);
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 10000)) qFatal("no thumbnail answer");
    return answer;
}

void setModificationTime(const QString& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

} // namespace

class PlatformServicesTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;

    std::string writeFile(const QString& name) {
        QFile file(folder_.filePath(name));
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write a test file");
        file.write("content");
        return folder_.filePath(name).toStdString();
    }

private slots:
    void thumbnailsAreMadeOffTheMainThreadAndCached() {
        RecordingDecoder decoder;
        ThumbnailService service(decoder.function(), 2);
        const std::string path = writeFile("a.jpg");
        setModificationTime(QString::fromStdString(path), 1'000'000);

        const QImage first = awaitThumbnail(service, path, 120);
        QCOMPARE(first.size(), QSize(120, 60));
        QCOMPARE(awaitThumbnail(service, path, 120), first);
        QCOMPARE(decoder.calls.load(), 1); // same path, side and date: cached
        awaitThumbnail(service, path, 80);
        QCOMPARE(decoder.calls.load(), 2); // another side is another picture

        setModificationTime(QString::fromStdString(path), 2'000'000);
        const QImage changed = awaitThumbnail(service, path, 120);
        QCOMPARE(decoder.calls.load(), 3); // a changed file is made again
        QVERIFY(changed != first);

        for (QThread* thread : decoder.threads) QVERIFY(thread != QCoreApplication::instance()->thread());
    }

    void aGoneContextGetsNoAnswer() {
        RecordingDecoder decoder;
        ThumbnailService service(decoder.function(), 1);
        const std::string path = writeFile("b.png");
        bool called = false;
        {
            QObject context;
            service.request(path, 64, &context, [&](QImage) { called = true; });
        }
        // A later request on the one pool thread ends after the first; once it is answered, any
        // answer of the first has had its turn too.
        awaitThumbnail(service, path, 65);
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    void theCoreDecoderMakesUprightBoundedThumbnails() {
        QImage picture(400, 200, QImage::Format_RGB888);
        picture.fill(QColor(200, 30, 30));
        const QString file = folder_.filePath("wide.png");
        QVERIFY(picture.save(file));
        ThumbnailService service;
        const QImage thumbnail = awaitThumbnail(service, file.toStdString(), 100);
        QCOMPARE(thumbnail.size(), QSize(100, 50));
        QVERIFY(std::abs(thumbnail.pixelColor(50, 25).red() - 200) <= 2);
        QVERIFY(awaitThumbnail(service, writeFile("text.txt"), 100).isNull());
        QVERIFY(awaitThumbnail(service, folder_.filePath("missing.png").toStdString(), 100).isNull());
    }

    void thumbnailViewKeepsThePictureUntilTheNextAnswer() {
        RecordingDecoder decoder;
        ThumbnailService service(decoder.function(), 1);
        const std::string first = writeFile("one.jpg");
        const std::string second = writeFile("two.jpg");
        Thumbnail view(first, 150, service);
        QSignalSpy loaded(&view, &Thumbnail::loaded);
        QVERIFY(view.image().isNull());
        view.show();
        QVERIFY(loaded.wait(10000));
        const QImage shown = view.image();
        QVERIFY(!shown.isNull());
        view.setPath(second);
        QCOMPARE(view.image(), shown); // still the previous picture
        QVERIFY(loaded.wait(10000));
        QVERIFY(view.image() != shown);
        QCOMPARE(Thumbnail::iconSide(150), 64);
        QCOMPARE(Thumbnail::iconSide(40), 40);
    }

    void revealAsksTheFileManagerAndFallsBackToTheFolders() {
        const std::string odd = std::string("/home/u/caf\xE9 menu.txt"); // not UTF-8
        QCOMPARE(FileReveal::fileUri(odd), QStringLiteral("file:///home/u/caf%E9%20menu.txt"));

        for (const bool accepted : {true, false}) {
            QStringList sent;
            std::vector<QUrl> opened;
            FileReveal reveal(
                [&](const QStringList& uris, std::function<void(bool)> done) {
                    sent = uris;
                    done(accepted);
                },
                [&](const QUrl& url) { opened.push_back(url); });
            reveal.reveal({"/srv/a/one.txt", "/srv/a/two.txt", odd});
            QCOMPARE(sent, (QStringList{"file:///srv/a/one.txt", "file:///srv/a/two.txt",
                                        "file:///home/u/caf%E9%20menu.txt"}));
            if (accepted) {
                QVERIFY(opened.empty());
            } else {
                QCOMPARE(opened.size(), size_t(2)); // each parent folder once
                QCOMPARE(opened.at(0).toEncoded(), QByteArray("file:///home/u"));
                QCOMPARE(opened.at(1).toEncoded(), QByteArray("file:///srv/a"));
            }
        }
    }

    void revealWithoutASessionBusFallsBack() {
        bool answered = false;
        FileReveal::showItemsOverBus({QStringLiteral("file:///tmp")}, [&](bool accepted) {
            QVERIFY(!accepted);
            answered = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return answered; }, 10000));
    }

    void copyPuttsTheFullTextOnTheClipboard() {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        TextClipboard::copy("/home/u/Documents/report.pdf");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/home/u/Documents/report.pdf"));
    }
};

PELX_APP_TEST_MAIN(PlatformServicesTest)
#include "PlatformServicesTest.moc"
