// The quote view on "Dall'inizio" for a stock with 21,900 rows: from the tab's change to the
// painted window, against a raw read of the same rows and columns by the view's own statement
// through SQLite's C interface; and the resident memory of switching between two such stocks
// 200 times.
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "DbTransaction.h"
#include "FQuoteView.h"
#include "ProcessMemory.h"
#include "ProgramData.h"
#include "QuoteTableModel.h"
#include "RawSqlite.h"
#include "SqlUtil.h"
#include "StageFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kRows = 21900;
constexpr int kAllRowsTab = 3;
const QString kCountry = QStringLiteral("Italia");

void fillQuoteFile(int stock)
{
    TQuotazioni file;
    file.OpenQuoteFile(QuoteFilePath(kCountry, stock));
    DbTransaction t(file.database());
    QDate day(1966, 1, 3);
    for (int i = 0; i < kRows; ++i, day = day.addDays(1)) {
        const double p = 10 + (i % 500) / 10.0 + stock;
        RunSql(file.database(),
               QStringLiteral("INSERT INTO Valute (id_azione, Nazione, Massimo, Minimo, Apertura, "
                              "Chiusura, Data, Volume, Split, Imposto) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
               {stock, kCountry, p + 1, p - 1, i % 2 ? p + 0.3 : p - 0.3, p, SqlDate(day),
                1000000.0 + 1000 * (i % 97), i < kRows / 2 ? -50.0 : 0.0});
    }
    t.commit();
}

// Counts the paints of a widget: a measured reload must end with the grid painted.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : QObject(widget)
    {
        widget->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Two held stocks of 21,900 rows each and the quote view in a window of the main window's size.
struct Fixture
{
    QTemporaryDir dir;
    std::unique_ptr<TProgetto> progetto;
    TQuotazioni quotazioni;
    // deleted by main before the application, or here when the fixture goes first
    QPointer<QWidget> window = new QWidget;
    TQuoteView *view = nullptr;
    PaintCounter *gridPaints = nullptr;
    int replots = 0;

    Fixture()
    {
        SetProgramFolder(dir.path());
        for (const char *file :
             {"Seed/Quotazioni.tvr", "Seed/Portafoglio.por", "Linguaggi/Italiano.lng"})
            CopyFromStage(QString::fromLatin1(file));
        QDir().mkpath(ArchivioFolder());
        QFile::copy(SeedPortfolioPath(), PortfolioFilePath(QStringLiteral("1.por")));
        progetto = std::make_unique<TProgetto>();
        progetto->OpenPortfolio(QStringLiteral("1.por"));
        ImpostazioniRow settings = ImpostazioniRow::Defaults();
        settings.ColAzioniUp = 32768;
        settings.ColAzioniDown = 255;
        progetto->SaveSettings(settings);
        QDir().mkpath(QuoteFolder(kCountry));
        for (int stock : {1, 2}) {
            fillQuoteFile(stock);
            PortafoglioRow row;
            row.Nazione = kCountry;
            row.id_Azione = stock;
            row.Acquistate = true;
            row.Quantita = 100;
            row.ValutaAcquisto = 40;
            row.MaxPerd = 10;
            row.MaxGua = 20;
            row.Massimo = 70;
            progetto->AppendPortafoglio(row);
        }

        view = new TQuoteView(*progetto, quotazioni, {}, new QAction(window), window);
        view->applyTexts();
        auto *layout = new QVBoxLayout(window);
        layout->addWidget(view);
        // the right side of the main window
        window->resize(830, 650);
        window->show();
        QObject::connect(view->chart(), &QCustomPlot::afterReplot, view, [this] { ++replots; });
        gridPaints = new PaintCounter(view->grid()->viewport());
        select(1, kAllRowsTab);
    }

    ~Fixture() { delete window; }

    // as a click in the stock tree does, then whatever the click left queued, painting included
    void select(int stock, int tab)
    {
        quotazioni.OpenQuoteFile(QuoteFilePath(kCountry, stock));
        view->setSelection(TreeSelection{kCountry, stock, QStringLiteral("BENCH %1").arg(stock)});
        view->setTab(tab);
        view->TCMainChange();
        QApplication::processEvents();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The statement the view runs for the tab, its values written in (the stock has exactly the
// tab's rows, so the view's second read, of undated rows, never runs), through SQLite's own C
// interface: the floor no read of these rows can go below.
const char *const kViewStatement
    = "SELECT id, id_azione, Nazione, Massimo, Minimo, Apertura, Chiusura, Data, Ora, Volume, "
      "Split, Imposto FROM Valute WHERE id_azione=1 AND Nazione='Italia' AND Data IS NOT NULL "
      "ORDER BY Data DESC LIMIT 21900";

void BM_RawRead(benchmark::State &state)
{
    Fixture &f = fixture();
    f.select(1, kAllRowsTab);
    RawSqliteRead raw(QuoteFilePath(kCountry, 1), kViewStatement);
    for (auto _ : state) {
        double sum = 0;
        if (raw.run(&sum) != kRows)
            state.SkipWithError("row count");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RawRead)->Unit(benchmark::kMillisecond);

void BM_NewestAllRows(benchmark::State &state)
{
    Fixture &f = fixture();
    f.select(1, kAllRowsTab);
    for (auto _ : state) {
        const QList<QuoteRow> rows = f.quotazioni.Newest(kRows, 1, kCountry);
        if (rows.size() != kRows)
            state.SkipWithError("row count");
    }
}
BENCHMARK(BM_NewestAllRows)->Unit(benchmark::kMillisecond);

// The tab's change as a click makes it: the rows read, grid, chart and alert lines filled, and
// the window painted, the grid and the chart replotted included.
void BM_AllRowsTabToPaintedWindow(benchmark::State &state)
{
    Fixture &f = fixture();
    f.select(1, kAllRowsTab);
    const int before = f.replots;
    const int paintsBefore = f.gridPaints->paints;
    for (auto _ : state) {
        f.view->TCMainChange();
        QApplication::processEvents();
    }
    if (f.view->chart()->candleCount() != kRows || f.view->model()->rowCount() != kRows)
        state.SkipWithError("rows");
    const double gridPaints = double(f.gridPaints->paints - paintsBefore) / state.iterations();
    if (gridPaints < 1)
        state.SkipWithError("the grid was not painted at every reload");
    state.counters["replots"] = double(f.replots - before) / state.iterations();
    state.counters["grid_paints"] = gridPaints;
}
BENCHMARK(BM_AllRowsTabToPaintedWindow)->Unit(benchmark::kMillisecond);

// one replot of the chart with every row in it: the chart's share of the reload above
void BM_ReplotAllRows(benchmark::State &state)
{
    Fixture &f = fixture();
    f.select(1, kAllRowsTab);
    for (auto _ : state)
        f.view->chart()->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_ReplotAllRows)->Unit(benchmark::kMillisecond);

// Resident memory, memory in use and the chart's objects over 200 switches between two stocks,
// and over 200 more: memory the allocator keeps for later shows in the first round only.
void BM_SwitchTwoStocks200Times(benchmark::State &state)
{
    Fixture &f = fixture();
    const int tab = static_cast<int>(state.range(0));
    // the first switches fill the caches every later switch reuses
    for (int i = 0; i < 4; ++i)
        f.select(1 + i % 2, tab);
    const double before = residentKiB();
    const double heapBefore = heapInUseKiB();
    const auto objects = f.view->findChildren<QObject *>().size();
    const int items = f.view->chart()->itemCount();
    const int plottables = f.view->chart()->plottableCount();
    std::vector<double> resident{before}, heap{heapBefore};
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i)
            f.select(1 + i % 2, tab);
        resident.push_back(residentKiB());
        heap.push_back(heapInUseKiB());
    }
    state.counters["rss_before_KiB"] = before;
    state.counters["rss_growth_first_KiB"] = resident[1] - resident[0];
    state.counters["rss_growth_last_KiB"] = resident.back() - resident[resident.size() - 2];
    state.counters["heap_growth_first_KiB"] = heap[1] - heap[0];
    state.counters["heap_growth_last_KiB"] = heap.back() - heap[heap.size() - 2];
    state.counters["objects_growth"] = double(f.view->findChildren<QObject *>().size() - objects);
    state.counters["items_growth"] = f.view->chart()->itemCount() - items;
    state.counters["plottables_growth"] = f.view->chart()->plottableCount() - plottables;
}
BENCHMARK(BM_SwitchTwoStocks200Times)
    ->Arg(2)
    ->Arg(kAllRowsTab)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

} // namespace
