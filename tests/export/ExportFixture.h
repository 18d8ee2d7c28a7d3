#pragma once

#include "DMArchivio.h"
#include "DMProgetto.h"
#include "DMQuotazioni.h"
#include "Progress.h"
#include "TestRoot.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <array>

// A program root with an open portfolio, the registry and the quote module, as the main
// window holds them.
struct ExportFixture
{
    TestRoot root;
    TProgetto progetto;
    TArchivio archivio;
    TQuotazioni quotes;

    ExportFixture();

    int addIndex(const QString &country, const QString &name);
    int addStock(const QString &country, const QString &name, const QString &symbol, int indexId);
    // a portfolio row following the stock
    void follow(const QString &country, int stockId);
    // writes the stock's quote file with the rows, from the template
    void addQuotes(const QString &country, int stockId, const QList<QuoteRow> &rows);
    // an empty folder under the root
    QString folder(const QString &name) const;
};

QuoteRow Quote(const QDate &day, double open, double high, double low, double close, double volume,
    double split = 0);

// What an export told its progress window.
class RecordingProgress : public NullProgress
{
public:
    void setCaption(const QString &text) override { caption = text; }
    void setOuterRange(int maximum) override { outerRange = maximum; }
    void stepOuter() override { ++outerSteps; }
    void stepInner() override { ++innerSteps; }
    void show() override { ++shown; }
    void keepAlive() override { ++keptAlive; }

    QString caption;
    int outerRange = -1;
    int outerSteps = 0;
    int innerSteps = 0;
    int shown = 0;
    int keptAlive = 0;
};

// A MetaStock folder read back from the byte layout of its files, independently of the writer.
struct MetastockStock
{
    int fileNumber = 0;
    int fieldCount = 0;
    QByteArray name; // without the filling
    QByteArray symbol; // without the filling
    float firstDate = 0;
    float lastDate = 0;
    QList<std::array<float, 7>> records; // the record's fields in file order
};

float MbfToFloat(const char *bytes);
// Reads MASTER, checks EMASTER against it and reads every data file; test failures on any
// inconsistency.
QList<MetastockStock> ReadMetastockFolder(const QString &folder);
