// What the files of creature kinds share, the Kiv-Kivs' and the enemies': the
// end of a kind's state, whether it is the current creature, and its looping
// sounds and beams. Their definition files are read through creaturedef.h.
#pragma once
#include <cstdint>

#include "game/entities/creature.h"

bool KindStateEnded(const Creature* c); // its animation is on its last frame; false without one
bool KindIsCurrent(const Entity* e);    // the World's current creature
void KindStopSound(uint32_t* channel);  // a playing channel stops; the channel is cleared
void KindEndBeam(ObjectID* beam, uint32_t* channel); // a beam still there ends; its sound too
