#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <benchmark/benchmark.h>

// for the benchmarks of windows: widgets need a QApplication, and no display is needed
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // windows a benchmark keeps for all its runs go while the application is still there;
    // a window with a parent goes with it
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->parentWidget())
            windows << w;
    }
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    return 0;
}
