// Stands for a file manager: a press in its window begins to drag a file.

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QRasterWindow>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

void report(const char* line) {
    std::puts(line);
    // Output into a pipe is buffered in blocks, so without the flush a test waiting for this line
    // would not see it while the program runs.
    std::fflush(stdout);
}

class DragSource final : public QRasterWindow {
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile("/figures/a plot.png")});
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        connect(drag, &QDrag::actionChanged, [](Qt::DropAction action) {
            if (action == Qt::CopyAction)
                report("welcome");
        });
        // `exec` runs its own event loop and returns only when the drag ends, so the timer is
        // queued before it and fires inside that loop.
        QTimer::singleShot(0, [] { report("dragging"); });
        drag->exec(Qt::CopyAction | Qt::MoveAction);
    }
};

}  // namespace

int main(int count, char** arguments) {
    QGuiApplication application(count, arguments);
    DragSource window;
    window.setTitle("Drag source");
    window.setGeometry(800, 100, 100, 100);
    window.show();
    return QGuiApplication::exec();
}
