// The World's own helpers.
#pragma once
class World;

void _WorldUpdateCorpses(World* world); // updates corpses and exits; deletes the finished ones
void _WorldClearCorpses(World* world);  // deletes every corpse and exit
void _WorldReadFrameInput(); // WorldReadInput, its held actions kept for the next frame's presses
void _WorldResetInput();     // nothing held, pressed or released, nor held the frame before
