#pragma once

#include "DMArchivio.h"

#include <QDate>
#include <QList>
#include <QString>

// The stamps a download leaves in the registry (each stock's last history day and its change)
// gathered in memory and written in one transaction at the download's end: the registry is
// synced to disk once per download instead of once or twice per stock. A stopped or failed
// download writes what it gathered; only a crash loses them, and the next download fetches those
// stocks again. A write that must be there before the download goes on (a new quote file's reset
// of its stock) is not a stamp and goes to the registry at once.
class RegistryStamps
{
public:
    void setUltimoStorico(const QString &country, int stockId, const QDate &day);
    void setVariazione(const QString &country, int stockId, double variazione);

    bool empty() const { return m_stamps.isEmpty(); }
    // Writes the stamps, in the order they came, all or none; what is written is forgotten.
    // Throws StoreError.
    void write(TArchivio &registry);

private:
    struct Stamp
    {
        QString country;
        int stockId = 0;
        bool history = false; // else the change
        QDate day;
        double variazione = 0;
    };
    QList<Stamp> m_stamps;
};
