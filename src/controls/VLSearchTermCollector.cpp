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
    // Rebuilt in place: Qt 6.4's move assignment of a QVarLengthArray loses a heap buffer it already holds.
    const QVarLengthArray<Slot, InitialSlotCount> kept = m_slots;
    m_slots.clear();
    m_slots.resize(2 * kept.size());
    const size_t mask = size_t(m_slots.size()) - 1;
    for (const Slot &slot : kept) {
        if (slot.position == 0)
            continue;
        size_t index = slot.hash & mask;
        while (m_slots[qsizetype(index)].position != 0)
            index = (index + 1) & mask;
        m_slots[qsizetype(index)] = slot;
    }
}
