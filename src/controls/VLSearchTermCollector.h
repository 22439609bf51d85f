#pragma once

#include <QStringList>
#include <QVarLengthArray>

// Gathers the words a search looks at: each non-empty text once, in the order first met.
class VLSearchTermCollector
{
public:
    VLSearchTermCollector();

    // Keeps the text, sharing its characters, unless it is empty or already kept.
    void add(const QString &term);
    // The texts kept so far, in order.
    QStringList terms() const { return m_terms; }

private:
    // An open-addressing table over the kept texts, so that a repeat is found without copying any text:
    // each slot holds a text's hash and its position in m_terms plus one, 0 for a free slot. At most half
    // of the slots are taken.
    struct Slot {
        size_t hash = 0;
        qsizetype position = 0;
    };
    static constexpr qsizetype InitialSlotCount = 64;

    void growSlots();

    QStringList m_terms;
    QVarLengthArray<Slot, InitialSlotCount> m_slots;
    size_t m_seed;
};
