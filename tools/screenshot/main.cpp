// nestora-screenshot PATH: grabs the whole screen of $DISPLAY into a PNG at PATH.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

// Exit code 2 for wrong usage, 1 when there is no screen or the grab or save fails, 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: nestora-screenshot PATH\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "nestora-screenshot: no screen\n");
        return 1;
    }
    // Window id 0 grabs the root window, that is the whole screen.
    QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "nestora-screenshot: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
