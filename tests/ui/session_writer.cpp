// A helper of session_test: saves two sessions in turn into the file named by its argument,
// as fast as it can, writing "saved" after the first save, until it is killed. The test kills
// it at random moments and finds one whole session or the other, never a mix.
#include <QCoreApplication>
#include <cstdio>

#include "session_writer_states.h"
#include "ui/session_file.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) return 2;
  const kvtf::SessionFile file(QString::fromLocal8Bit(argv[1]));
  const QByteArray texts[] = {QByteArray::fromStdString(kvtf::write_session(kvtf::writer_state(0))),
                              QByteArray::fromStdString(kvtf::write_session(kvtf::writer_state(1)))};
  for (unsigned n = 0;; ++n) {
    if (!file.save_text(texts[n % 2])) return 1;
    if (n == 0) {
      std::printf("saved\n");
      std::fflush(stdout);
    }
  }
}
