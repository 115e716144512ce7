// The application's platform services: thumbnails off the main thread and cached, reveal in
// the file manager with its fallback, and the clipboard.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#include "AppTestMain.h"
#include "DesignSystem/Components/Thumbnail.h"
#include "Platform/DialogWorkspace.h"
#include "Platform/FileReveal.h"
#include "Platform/InstalledCatalogs.h"
#include "Platform/TextClipboard.h"
#include "Platform/ThumbnailService.h"
#include "Shell/AppIdentity.h"

using namespace pelx;

namespace {

/// A decoder that records the threads it ran on and answers a picture of `side` pixels wide
/// whose colour says which call made it.
struct RecordingDecoder {
    // Guards the thread list, which pool threads may append to at the same time.
    std::mutex lock;
    std::vector<QThread*> threads;
    // Atomic because it is raised outside the lock and read from the main thread.
    std::atomic<int> calls{0};

    // The returned function keeps a pointer to this recorder, so the recorder must outlive the
    // service that calls it. The tests declare it first for that reason.
    ThumbnailService::Decoder function() {
        return [this](const std::string&, int side) {
            {
                const std::lock_guard guard(lock);
                threads.push_back(QThread::currentThread());
            }
            QImage image(side, side / 2, QImage::Format_RGB888);
            // The call number becomes the red level, so the first picture has red 1 and the second
            // red 2. Comparing two pictures thus tells whether the decoder ran again.
            image.fill(QColor(++calls, 0, 0));
            return image;
        };
    }
};

// Runs the event loop until the answer arrives. The callback writes to locals by reference, so a
// timeout must end the process and not return. A null image counts as an answer too, which is why
// a separate flag is kept.
QImage awaitThumbnail(ThumbnailService& service, const std::string& path, int side) {
    QImage answer;
    bool answered = false;
    QObject context;
    service.request(path, side, &context, [&](QImage image) {
        // A failed comparison only leaves the callback. The flag then stays false, and the wait
        // ends in qFatal after ten seconds.
        QCOMPARE(QThread::currentThread(), QCoreApplication::instance()->thread());
        answer = std::move(image);
        answered = true;
    });
    if (!QTest::qWaitFor([&] { return answered; }, 10000)) qFatal("no thumbnail answer");
    return answer;
}

// Sets whole seconds explicitly, because two writes in quick succession could otherwise carry the
// same date.
void setModificationTime(const QString& path, time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

} // namespace

// The temporary folder lasts as long as the test object, so files stay from one test to the next.
// Each test therefore uses file names of its own, and "missing.png" must never be written by any
// of them.
class PlatformServicesTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;

    // The content is plain text whatever the name says. That does not matter to the recording
    // decoder, which never opens the file, and it gives the real decoder something it cannot read.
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
        // Compares pixels: a second decoding would have come back with red 2 and not red 1.
        QCOMPARE(awaitThumbnail(service, path, 120), first);
        QCOMPARE(decoder.calls.load(), 1); // same path, side and date: cached
        awaitThumbnail(service, path, 80);
        QCOMPARE(decoder.calls.load(), 2); // another side is another picture

        setModificationTime(QString::fromStdString(path), 2'000'000);
        const QImage changed = awaitThumbnail(service, path, 120);
        QCOMPARE(decoder.calls.load(), 3); // a changed file is made again
        QVERIFY(changed != first);

        // Read without the lock, since every request has been answered and no decoder call is
        // still running.
        for (QThread* thread : decoder.threads) QVERIFY(thread != QCoreApplication::instance()->thread());
    }

    void aGoneContextGetsNoAnswer() {
        RecordingDecoder decoder;
        ThumbnailService service(decoder.function(), 1);
        const std::string path = writeFile("b.png");
        bool called = false;
        {
            // The requester is deleted right after asking, before the main thread runs its event
            // loop again, so the answer cannot have been delivered yet. The flag lives outside
            // this block because the callback refers to it.
            QObject context;
            service.request(path, 64, &context, [&](QImage) { called = true; });
        }
        // A later request on the one pool thread ends after the first; once it is answered, any
        // answer of the first has had its turn too.
        awaitThumbnail(service, path, 65);
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    /// Whether the requester still exists is decided where it is deleted, on the main thread:
    /// the answer reaches the main thread first, whatever thread the requester lives in.
    void answersAreDecidedOnTheMainThread() {
        RecordingDecoder decoder;
        ThumbnailService service(decoder.function(), 1);
        QThread elsewhere;
        elsewhere.start();
        QObject context;
        // Gives the requester a running thread of its own. If answers were delivered in the
        // requester's thread, the callback would run there and the comparison below would fail.
        context.moveToThread(&elsewhere);
        QThread* answeredOn = nullptr;
        service.request(writeFile("c.png"), 64, &context,
                        [&](QImage) { answeredOn = QThread::currentThread(); });
        QVERIFY(QTest::qWaitFor([&] { return answeredOn != nullptr; }, 10000));
        QCOMPARE(answeredOn, QCoreApplication::instance()->thread());
        // A QThread must have finished before it is destroyed, so the thread is stopped and waited
        // for here.
        elsewhere.quit();
        elsewhere.wait();
    }

    void theCoreDecoderMakesUprightBoundedThumbnails() {
        QImage picture(400, 200, QImage::Format_RGB888);
        picture.fill(QColor(200, 30, 30));
        const QString file = folder_.filePath("wide.png");
        QVERIFY(picture.save(file));
        // Built without a decoder argument, so the service's own decoder is tested here.
        ThumbnailService service;
        const QImage thumbnail = awaitThumbnail(service, file.toStdString(), 100);
        // The longer side is brought to 100 and the shape is kept: 400 by 200 becomes 100 by 50.
        QCOMPARE(thumbnail.size(), QSize(100, 50));
        // Scaling and encoding may shift a colour slightly, so red from 198 to 202 passes.
        QVERIFY(std::abs(thumbnail.pixelColor(50, 25).red() - 200) <= 2);
        // A file that is no picture, like a missing one, must be answered with a null image.
        // Without any answer the helper would end the run.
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
        // The spy's wait only sees signals sent while it runs, so the answer must come through the
        // event loop and not from within show().
        QVERIFY(loaded.wait(10000));
        const QImage shown = view.image();
        QVERIFY(!shown.isNull());
        view.setPath(second);
        QCOMPARE(view.image(), shown); // still the previous picture
        QVERIFY(loaded.wait(10000));
        QVERIFY(view.image() != shown);
        // The icon side follows the thumbnail's side but is held at 64 for the large one.
        QCOMPARE(Thumbnail::iconSide(150), 64);
        QCOMPARE(Thumbnail::iconSide(40), 40);
    }

    void revealAsksTheFileManagerAndFallsBackToTheFolders() {
        // A lone E9 byte must reach the URI as %E9. Going through text first would lose it, and
        // the file manager would be given another name.
        const std::string odd = std::string("/home/u/caf\xE9 menu.txt"); // not UTF-8
        QCOMPARE(FileReveal::fileUri(odd), QStringLiteral("file:///home/u/caf%E9%20menu.txt"));

        // Whether the file manager answers, and which folders the default handler refuses.
        const struct {
            bool accepted;
            // Holds encoded URLs, as the opener sees them, while the expected reports in the next
            // field are plain folder paths.
            std::set<QByteArray> refused;
            std::vector<std::string> unshown;
        } cases[] = {
            {true, {}, {}},
            {false, {}, {}},
            {false, {"file:///srv/a"}, {"/srv/a"}},
        };
        for (const auto& c : cases) {
            QStringList sent;
            std::vector<QUrl> opened;
            std::vector<std::string> unshown;
            // The three callbacks take the place of the file manager, the folder opener and the
            // report of a folder that could not be shown. All of them answer before returning, so
            // the results can be checked straight after reveal().
            FileReveal reveal(
                [&](const QStringList& uris, std::function<void(bool)> done) {
                    sent = uris;
                    done(c.accepted);
                },
                [&](const QUrl& url) {
                    // Noted before answering, so a refused folder still counts as tried: the third
                    // case opens two folders and reports only "/srv/a".
                    opened.push_back(url);
                    return !c.refused.contains(url.toEncoded());
                },
                [&](const std::string& folder) { unshown.push_back(folder); });
            reveal.reveal({"/srv/a/one.txt", "/srv/a/two.txt", odd});
            QCOMPARE(sent, (QStringList{"file:///srv/a/one.txt", "file:///srv/a/two.txt",
                                        "file:///home/u/caf%E9%20menu.txt"}));
            if (c.accepted) {
                QVERIFY(opened.empty());
            } else {
                QCOMPARE(opened.size(), size_t(2)); // each parent folder once
                // Three files lie in two folders, and the folders come in sorted order: "/home/u"
                // is first although its file was asked for last.
                QCOMPARE(opened.at(0).toEncoded(), QByteArray("file:///home/u"));
                QCOMPARE(opened.at(1).toEncoded(), QByteArray("file:///srv/a"));
            }
            QCOMPARE(unshown, c.unshown);
        }
    }

    void revealWithoutASessionBusFallsBack() {
        bool answered = false;
        // Uses the real bus call and relies on the test environment having no session bus. The
        // callback must still come, with false; otherwise the wait below fails.
        FileReveal::showItemsOverBus({QStringLiteral("file:///tmp")}, [&](bool accepted) {
            QVERIFY(!accepted);
            answered = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return answered; }, 10000));
    }

    void choosersStartAtHomeThenWhereTheLastChoiceWas() {
        const QString home = QDir::homePath();
        // A file dialog starts in the current folder by default, so the test could not tell the
        // two apart if home were that folder.
        QVERIFY(home != QDir::currentPath());
        QVERIFY(QDir(home).mkpath("Projects/site"));
        DialogWorkspace workspace;
        // Answers the next chooser once it runs: notes the folder it opened in, then picks `pick`
        // or, when `pick` is empty, dismisses it.
        QString openedIn;
        // Must be called before the chooser, which blocks in its own event loop; the timer fires
        // inside that loop. The pick is captured by copy because the argument may be gone by then.
        const auto answer = [&openedIn](const QString& pick) {
            QTimer::singleShot(0, [&openedIn, pick] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog != nullptr);
                // Read before selectFile(), which can move the dialog to another folder.
                openedIn = dialog->directory().absolutePath();
                if (pick.isEmpty()) {
                    dialog->reject();
                    return;
                }
                dialog->selectFile(pick);
                QMetaObject::invokeMethod(dialog, "accept"); // protected in QFileDialog
            });
        };

        answer(home + "/Projects/site");
        QCOMPARE(workspace.chooseFolder("Scan", "Choose a folder"),
                 std::optional((home + "/Projects/site").toStdString()));
        QCOMPARE(openedIn, home);

        answer({});
        QCOMPARE(workspace.chooseSaveLocation("report.pdf"), std::nullopt);
        // Both kinds of chooser share the last place, which is the folder containing the choice:
        // picking "Projects/site" makes the next one open in "Projects".
        QCOMPARE(openedIn, home + "/Projects");

        // A dismissed chooser leaves the last place as it was.
        answer(home + "/Projects/site/report.pdf");
        QCOMPARE(workspace.chooseSaveLocation("report.pdf"),
                 std::optional((home + "/Projects/site/report.pdf").toStdString()));
        QCOMPARE(openedIn, home + "/Projects");
        answer({});
        QCOMPARE(workspace.chooseFolder("Scan", "Choose a folder"), std::nullopt);
        // The same rule for a saved file: "Projects/site/report.pdf" leads to "Projects/site".
        QCOMPARE(openedIn, home + "/Projects/site");
    }

    void theProgramCarriesItsIconAndDesktopId() {
        // Sets values for the whole application, so it has to run before the name and icon are
        // read.
        AppIdentity::apply();
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.pelx.PelxClean"));
        const QIcon icon = QApplication::windowIcon();
        for (const int side : {16, 64, 256}) {
            const QImage drawn = icon.pixmap(side, side).toImage();
            // QIcon may return a smaller pixmap than asked for but does not enlarge one, so the
            // icon must really provide 256 pixels.
            QCOMPARE(drawn.size(), QSize(side, side));
            QVERIFY(drawn.pixelColor(side / 2, side / 2).alpha() > 0); // drawn, not blank
        }
    }

    void anInstalledProgramReadsTheCatalogsInstalledBesideIt() {
        QTemporaryDir prefix;
        QVERIFY(QDir(prefix.path()).mkpath("bin"));
        const QString programFolder = prefix.path() + "/bin";
        // Without catalogs beside it (a program in the build tree) the build's own stay in use.
        QVERIFY(!InstalledCatalogs::folderBeside(programFolder));
        QVERIFY(QDir(prefix.path()).mkpath("share/locale/en/LC_MESSAGES"));
        // An empty file is enough, because the lookup goes by the catalog's presence and not its
        // content.
        QFile catalog(prefix.path() + "/share/locale/en/LC_MESSAGES/pelxclean.mo");
        QVERIFY(catalog.open(QIODevice::WriteOnly));
        catalog.close();
        // The answer is the folder above the language folders, found from "bin" through its
        // parent.
        QCOMPARE(InstalledCatalogs::folderBeside(programFolder),
                 std::optional((prefix.path() + "/share/locale").toStdString()));
    }

    /// The text is the path as a person reads it; the URL list names the very file, also when
    /// its name is not UTF-8 and the text had to be repaired.
    void copyPathPutsTheTextAndTheExactFileURLOnTheClipboard() {
        struct Case {
            std::string path;
            QString text;
            QByteArray uriList;
        };
        // The cases cover a plain path, characters that need escaping, where "%" becomes "%25",
        // and a lone E9 byte. The last shows as the replacement character in the text but stays
        // %E9 in the URL.
        const Case cases[] = {
            {"/home/u/Documents/report.pdf", "/home/u/Documents/report.pdf",
             "file:///home/u/Documents/report.pdf\r\n"},
            {"/home/u/My Files/100%/été.txt", "/home/u/My Files/100%/été.txt",
             "file:///home/u/My%20Files/100%25/%C3%A9t%C3%A9.txt\r\n"},
            {"/home/u/caf\xe9.txt", QString::fromUtf8("/home/u/caf\xef\xbf\xbd.txt"),
             "file:///home/u/caf%E9.txt\r\n"},
        };
        for (const Case& c : cases) {
            // Puts another text there first, so a copy that did nothing could not pass on what the
            // previous case left.
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
            TextClipboard::copyPath(c.path);
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            QCOMPARE(data->text(), c.text);
            QCOMPARE(data->data(QStringLiteral("text/uri-list")), c.uriList);
            const QByteArray decoded = QByteArray::fromPercentEncoding(c.uriList.chopped(2).mid(7));
            QCOMPARE(decoded.toStdString(), c.path);
        }
    }
};

PELX_APP_TEST_MAIN(PlatformServicesTest)
#include "PlatformServicesTest.moc"
