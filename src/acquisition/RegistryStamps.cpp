#include "RegistryStamps.h"

#include "DbTransaction.h"

void RegistryStamps::setUltimoStorico(const QString &country, int stockId, const QDate &day)
{
    m_stamps.append({country, stockId, true, day, 0});
}

void RegistryStamps::setVariazione(const QString &country, int stockId, double variazione)
{
    m_stamps.append({country, stockId, false, QDate(), variazione});
}

void RegistryStamps::write(TArchivio &registry)
{
    if (m_stamps.isEmpty())
        return;
    DbTransaction transaction(registry.database());
    QString bound;
    for (const Stamp &stamp : std::as_const(m_stamps)) {
        if (stamp.country != bound) {
            registry.BindCountry(stamp.country);
            bound = stamp.country;
        }
        if (stamp.history)
            registry.SetUltimoStorico(stamp.stockId, stamp.day);
        else
            registry.SetVariazione(stamp.stockId, stamp.variazione);
    }
    transaction.commit();
    m_stamps.clear();
}
