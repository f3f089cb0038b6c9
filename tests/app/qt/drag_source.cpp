// A drag source for the dialog's end-to-end test: a small window that, when
// the mouse is pressed on it, drags the file named on its command line,
// offering text/uri-list and plain text as file managers do. It prints the
// drag's result and keeps running: the target fetches the data after the
// drag has ended on this side, so the source must stay until the test
// stops it.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>

#include "app/file_uri_list.h"

namespace {

class DragSource : public QWidget {
 public:
  explicit DragSource(QByteArray path) : m_path(std::move(path)) {
    setWindowTitle(QStringLiteral("kelvane-drag-source"));
    setFixedSize(80, 80);
    move(0, 0);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/uri-list"),
                  QByteArray::fromStdString(kelvane::testing::FileUriList(m_path.toStdString())));
    mime->setData(QStringLiteral("text/plain;charset=utf-8"), m_path);
    mime->setData(QStringLiteral("text/plain"), m_path);
    // On the heap and owned by the window: the toolkit keeps serving the
    // dropped data from it after exec() has returned here.
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::LinkAction);
    std::printf("drag result %d\n", static_cast<int>(result));
    std::fflush(stdout);
  }

 private:
  QByteArray m_path;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvane_drag_source FILE\n");
    return 2;
  }
  DragSource source{QByteArray(argv[1])};
  source.show();
  return QApplication::exec();
}
