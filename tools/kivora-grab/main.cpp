// Saves a picture of the whole screen of the current display as PNG; used by
// tools/screenshot.sh to photograph the studio under a virtual X server.
//
//     kivora-grab OUTPUT.png
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: kivora-grab OUTPUT.png\n";
        return 2;
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        err << "kivora-grab: no screen\n";
        return 1;
    }
    const QPixmap picture = screen->grabWindow(0);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        err << "kivora-grab: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
