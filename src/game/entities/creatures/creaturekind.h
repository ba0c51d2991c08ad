// What the files of creature kinds share, the Kiv-Kivs' and the enemies': the
// end of a kind's state, whether it is the current creature, and its looping
// sounds and beams. Their definition files are read through creaturedef.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/entities/creatures/creature.h"
#include "sys/files/files.h"

// A family's kind table holds a row per kind in its enum's order, the kind's `name` in each:
// the row of a kind's number, null outside the table, and the number of a name in any case, -1
// for none.
template <class Row, size_t N> const Row* KindTableRow(const Row (&table)[N], int kind)
{
    return kind >= 0 && (size_t)kind < N ? &table[kind] : nullptr;
}
template <class Row, size_t N> int KindTableFind(const Row (&table)[N], const char* name)
{
    if (!name) return -1;
    for (size_t i = 0; i < N; ++i)
        if (SysStrICmp(name, table[i].name) == 0) return (int)i;
    return -1;
}

bool KindStateEnded(const Creature* c); // its animation is on its last frame; false without one
// The ms its current state takes to play through once, at the speed it plays at: 0 for a still
// state, -1 when it never ends (no model, no states, stopped).
double KindStateLength(const Creature* c);
bool KindIsCurrent(const Entity* e);   // the World's current creature
void KindStopSound(uint32_t* channel); // a playing channel stops; the channel is cleared
void KindEndBeam(ObjectID* beam, uint32_t* channel); // a beam still there ends; its sound too
