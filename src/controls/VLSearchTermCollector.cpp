#include "VLSearchTermCollector.h"

#include <QHashFunctions>

VLSearchTermCollector::VLSearchTermCollector()
    : m_slots(InitialSlotCount)
    , m_seed(QHashSeed::globalSeed())
{
    // As many as the table takes before it grows: most sections hold fewer.
    m_terms.reserve(InitialSlotCount / 2);
}

void VLSearchTermCollector::add(const QString &term)
{
    if (term.isEmpty())
        return;
    const size_t hash = qHash(term, m_seed);
    const size_t mask = size_t(m_slots.size()) - 1;
    for (size_t index = hash & mask;; index = (index + 1) & mask) {
        Slot &slot = m_slots[qsizetype(index)];
        if (slot.position == 0) {
            m_terms.append(term);
            slot = {hash, m_terms.size()};
            if (2 * m_terms.size() > m_slots.size())
                growSlots();
            return;
        }
        if (slot.hash == hash && m_terms.at(slot.position - 1) == term)
            return;
    }
}

void VLSearchTermCollector::growSlots()
{
    QVarLengthArray<Slot, InitialSlotCount> grown(2 * m_slots.size());
    const size_t mask = size_t(grown.size()) - 1;
    for (const Slot &slot : std::as_const(m_slots)) {
        if (slot.position == 0)
            continue;
        size_t index = slot.hash & mask;
        while (grown[qsizetype(index)].position != 0)
            index = (index + 1) & mask;
        grown[qsizetype(index)] = slot;
    }
    m_slots = std::move(grown);
}
