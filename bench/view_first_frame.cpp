// From choosing an entry of the examples window to the first frame of its
// scene in the 3D view, for every example and sample: CPU time of the
// window's thread (the target: under 150 ms each), against the same choice
// with the text page shown, which builds and shows the text but draws
// nothing. Also the whole process's CPU time (Mesa's llvmpipe draws on
// threads of its own) and the wall time. Run it on an X display:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bin/kel_view_first_frame [ROUNDS]

#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "f_Main/KelApplication.h"
#include "f_Main/KelMemo.h"
#include "f_Main/SceneView.h"
#include "f_Main/f_Main.h"

namespace {

double Milliseconds(clockid_t clock)
{
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void Choose(TForm2& form, int id)
{
  for (QTreeWidgetItemIterator it(form.TreeView1); *it; ++it)
    if (TForm2::ExampleId(*it) == id) form.TreeView1->setCurrentItem(*it);
}

struct Times {
  double Thread = 0, Process = 0, Wall = 0;
};

double Median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Chooses the entry and waits until the view has read the scene and, when
// it is shown, drawn it.
Times Measure(TForm2& form, int id, bool drawn)
{
  // From another entry, its frame already drawn.
  Choose(form, id - 1 == 100 ? 0 : 1);
  QTest::qWait(30);
  const int frames = form.SceneView->FramesRendered();
  QElapsedTimer wall;
  wall.start();
  const double thread = Milliseconds(CLOCK_THREAD_CPUTIME_ID), process = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
  Choose(form, id);
  while (form.SceneView->Reading() || (drawn && form.SceneView->FramesRendered() == frames))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return {Milliseconds(CLOCK_THREAD_CPUTIME_ID) - thread, Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - process,
          static_cast<double>(wall.nsecsElapsed()) / 1e6};
}

}  // namespace

int main(int argc, char** argv)
{
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  TKelApplication application(argc, argv);
  TForm2 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  form.Pages->setCurrentWidget(form.SceneView);
  QTest::qWait(100);
  if (form.SceneView->OpenGLFailed()) {
    std::fprintf(stderr, "no OpenGL: %s\n", qPrintable(form.SceneView->Note()));
    return 1;
  }
  std::printf("Choosing an entry to its first frame, median of %d rounds, ms\n", rounds);
  std::printf("%-4s %9s %9s %7s %10s %8s %9s\n", "id", "3D:thread", "text:thrd", "ratio", "3D:process", "3D:wall",
              "bytes");
  for (const int id : {2, 12, 22, 32, 42, 101, 102, 103}) {
    std::vector<double> thread, process, wall, textThread;
    for (int round = 0; round < rounds; ++round) {
      form.Pages->setCurrentWidget(form.SceneView);
      const Times view = Measure(form, id, true);
      thread.push_back(view.Thread);
      process.push_back(view.Process);
      wall.push_back(view.Wall);
      form.Pages->setCurrentIndex(0);
      textThread.push_back(Measure(form, id, false).Thread);
    }
    form.Pages->setCurrentWidget(form.SceneView);
    const double text = Median(textThread);
    std::printf("%-4d %9.1f %9.1f %7.2f %10.1f %8.1f %9zu\n", id, Median(thread), text,
                text > 0 ? Median(thread) / text : 0.0, Median(process), Median(wall), form.Memo1->Bytes().size());
  }
  return 0;
}
